// Operators and the password change against the real server.
#include "client/admin/adminwindows.h"
#include "client/admin/editgrid.h"
#include "client/admin/rightchecklist.h"
#include "client/admin/tests/admintesting.h"
#include "client/admin/tfrmchangepass.h"
#include "client/admin/tfrmoperinfo.h"
#include "client/admin/tfrmoperlist.h"
#include "client/admin/workitemspage.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modalboxanswerer.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/uitesting.h"
#include "common/scrambler.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace operators_test {

using admin_testing::Rows;
using zelkor::client::OperData;
using zelkor::client::TFrmChangePass;
using zelkor::client::TFrmOperInfo;
using zelkor::client::TFrmOperList;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalBoxAnswerer;
using zelkor::client::testing::ModalDriver;

// Walks the operator list, the operator dialog and the password dialog through whole tasks, then
// reads the tables back with Rows to compare what a box said with what was stored. A test sets up
// ClientFixture, logs in, seeds its rows and only then opens the list, because the list shows what
// the account held when it was read. Modal windows run inside the call that opens them, so a
// ModalDriver or ModalBoxAnswerer must already exist when an action is triggered; its recorded
// questions and warnings are checked afterwards. The value 10 serves as employee id and, after the
// save, as operator id.
constexpr int kWang = 10;

// The first save of a new operator: he has no password field, so the box says what he logs in with.
const QString kNewOperatorSaved = QStringLiteral("操作员 数据保存完成！\n\n新操作员的初始密码为“415306”，请告知本人。\n"
                                                 "登录后可在“系统管理”›“修改密码”中修改。");

// Makes the window by its registered name, so RegisterAdminWindows has to run before CreateTab.
// Ownership moves from the QWidget pointer to the typed one through release; qobject_cast itself
// owns nothing.
std::unique_ptr<TFrmOperList> openList()
{
    zelkor::client::RegisterAdminWindows();
    std::unique_ptr<QWidget> tab(zelkor::client::FormRegistry::CreateTab(QStringLiteral("TFrmOperList")));
    std::unique_ptr<TFrmOperList> list(qobject_cast<TFrmOperList *>(tab.release()));
    EXPECT_NE(list, nullptr);
    // The unique_ptr owns the window. With the attribute left on, the close() at the end of a test
    // would delete the window and the pointer would delete it a second time.
    list->setAttribute(Qt::WA_DeleteOnClose, false);
    list->show();
    return list;
}

TEST(OperList, AnOperatorMadeForAPickedEmployeeHoldsItsRolesAndRightsAfterLogin)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    // An employee without an OPERINFO row, which is what makes him eligible to become an operator.
    f.execOnAccount(QStringLiteral("INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERPYM, USERSTATE, USERTYPE) "
                                   "VALUES (%1, 'W005', '王五', 'WW', 1, 1)").arg(kWang));
    f.execOnAccount(QStringLiteral("INSERT INTO ROLEINFO (ROLEID, ROLENAME) VALUES (5, '计划员')"));
    // Right 3002 hangs on role 5 alone, while 2001 is ticked directly in the dialog. The login at
    // the end can therefore tell rights that came through a role from rights given to the operator
    // himself.
    f.execOnAccount(QStringLiteral("INSERT INTO ROLERIGHT (ROLEID, RIGHTCODE) VALUES (5, '3002')"));
    f.execOnAccount(QStringLiteral("INSERT INTO WORKINFO (WORKID, WORKNAME, WORKLEVEL) VALUES (11, '拜访客户', 1)"));
    auto list = openList();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("操作员权限管理"));
    // An item reads name, number, id, state and letters, so the id is field 2 counted from zero.
    // That is why the tests pick operators with SelectItem(2, id).
    EXPECT_TRUE(list->ItemTexts().contains(QStringLiteral("张三|E002|2|可用|ZS")));
    EXPECT_TRUE(list->ItemTexts().contains(QStringLiteral("李四|E003|3|禁用|LS")));

    // The callback runs while tbAdd's trigger is still on the stack, inside the modal dialog. Its
    // checks therefore happen before the line after the trigger.
    ModalDriver<TFrmOperInfo> driver([&](TFrmOperInfo *dialog) {
        EXPECT_EQ(dialog->Lb_OperID->text(), QString()) << "a new operator has no id yet";
        // This refusal produces the first of the three expected warnings, and TakeEmployee on the
        // next line the second, because 张三 is already an operator.
        EXPECT_FALSE(dialog->SaveClick());  // no employee yet
        EXPECT_FALSE(dialog->TakeEmployee(2, QStringLiteral("E002"), QStringLiteral("张三"), QStringLiteral("ZS")));
        // Work added before the employee is picked follows the operator's id.
        dialog->WorkPage->AddRow();
        // Column 1 of the row just added holds the work's name. The save turns it into an id: 拜访客户
        // is stored as WORKID 11.
        auto *model = dialog->WorkPage->Grid->gridModel();
        EXPECT_TRUE(model->setData(model->index(model->editingRow(), 1), QStringLiteral("拜访客户")));
        // Typed in lower case on purpose: w005 has to find the employee stored as W005.
        dialog->cxOperNo->setText(QStringLiteral("w005"));
        dialog->btnSelectUser->click();  // one match: taken without the picker
        EXPECT_EQ(dialog->Lb_OperID->text(), QString::number(kWang));
        EXPECT_EQ(dialog->cxOperName->text(), QStringLiteral("王五"));
        // Picking an employee does not enable the account; without the tick on the next line ISUSE
        // would not be the 1 checked below.
        EXPECT_FALSE(dialog->cxIsUse->isChecked());
        dialog->cxIsUse->setChecked(true);
        dialog->LVRoleInfo->SetTicked({QStringLiteral("5")});
        dialog->LVRightInfo->SetTicked({QStringLiteral("2001")});
        EXPECT_TRUE(dialog->SaveClick());
        // Saving leaves the dialog open, so it has to be closed here for the trigger to return.
        dialog->btnCancel->click();
    });
    list->tbAdd->trigger();
    ASSERT_EQ(driver.windows, 1);
    // The order follows the callback: save without an employee, employee already taken, save done.
    // Picking 王五 adds no box of its own.
    EXPECT_EQ(driver.warnings, (QStringList{"请先点击「选择用户」选择成为操作员的员工！", "员工[张三]已是操作员，不能重复添加！",
                                            kNewOperatorSaved}));
    // OPERPWD is selected last because Rows joins the fields with a bar and scrambled text might
    // contain one.
    const QStringList stored = Rows(QStringLiteral("SELECT OPERNO, OPERNAME, OPERPYM, ISUSE, OPERPWD FROM OPERINFO WHERE OPERID = %1").arg(kWang));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored.first().startsWith(QStringLiteral("W005|王五|WW|1|")));
    // With no end given, section returns everything from field 4 on. For W005|王五|WW|1|a|b that is
    // a|b, so a bar inside the password does not cut it short.
    EXPECT_EQ(zelkor::UnscrambleText(stored.first().section(QLatin1Char('|'), 4)), QStringLiteral("415306"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT ROLEID FROM OPERROLE WHERE OPERID = %1").arg(kWang)), QStringList{"5"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT RIGHTCODE FROM OPERRIGHT WHERE OPERID = %1").arg(kWang)), QStringList{"2001"});
    // There is no WHERE, so this also proves that no work row was left under another id: the row
    // added before the employee was known ended up under operator 10.
    EXPECT_EQ(Rows(QStringLiteral("SELECT OPERID, WORKID FROM OPERWORK")), QStringList{"10|11"});
    EXPECT_TRUE(list->ItemTexts().contains(QStringLiteral("王五|W005|10|可用|WW")));
    list->close();

    // A new login as the new operator loads his own rights: 3002 through role 5, 2001 from his own
    // row, and 1003 from neither.
    ASSERT_TRUE(f.LogIn(kWang, QStringLiteral("415306")));
    EXPECT_TRUE(OperData->HasRight(QStringLiteral("3002")));
    EXPECT_TRUE(OperData->HasRight(QStringLiteral("2001")));
    EXPECT_FALSE(OperData->HasRight(QStringLiteral("1003")));
}

// Made as an administrator makes one: the employee's number typed and
// "选择用户", 启用帐户 ticked, 保存 pressed twice, then the operator logs in
// with the password the first box named.
TEST(OperList, TheFirstSaveOfANewOperatorNamesHisPasswordAndWhereHeChangesIt)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    f.execOnAccount(QStringLiteral("INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERPYM, USERSTATE, USERTYPE) "
                                   "VALUES (%1, 'W005', '王五', 'WW', 1, 1)").arg(kWang));
    auto list = openList();
    {
        // The braces end this driver before the one for editing is made, so the two never answer
        // the same boxes.
        ModalDriver<TFrmOperInfo> driver([&](TFrmOperInfo *dialog) {
            dialog->cxOperNo->setFocus();
            QTest::keyClicks(dialog->cxOperNo, QStringLiteral("w005"));
            QTest::mouseClick(dialog->btnSelectUser, Qt::LeftButton);  // one match: taken without the picker
            // Clicks 6 pixels from the left edge, on the tick box itself. The centre of a wide
            // QCheckBox can lie beyond its text, where a click does not toggle it.
            QTest::mouseClick(dialog->cxIsUse, Qt::LeftButton, {}, QPoint(6, dialog->cxIsUse->height() / 2));
            QTest::mouseClick(dialog->btnSave, Qt::LeftButton);
            // The dialog must know by now that its operator exists. A second insert would fail or
            // name the password again, and the second box expected below does neither.
            QTest::mouseClick(dialog->btnSave, Qt::LeftButton);  // saving again updates him: nothing new to tell
            QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
        });
        list->tbAdd->trigger();
        ASSERT_EQ(driver.windows, 1);
        EXPECT_EQ(driver.warnings, (QStringList{kNewOperatorSaved, QStringLiteral("操作员 数据保存完成！")}))
            << zelkor::client::testing::TodaysErrorLog(f.home()).toStdString();
    }
    // One entry in the result means the two saves made one row, and the 1 shows that the click on
    // the tick box took effect.
    EXPECT_EQ(Rows(QStringLiteral("SELECT OPERNO, ISUSE FROM OPERINFO WHERE OPERID = %1").arg(kWang)), QStringList{"W005|1"});
    // Editing him later says nothing of passwords.
    ASSERT_TRUE(list->SelectItem(2, QString::number(kWang)));
    ModalDriver<TFrmOperInfo> editing([&](TFrmOperInfo *dialog) {
        QTest::mouseClick(dialog->btnSave, Qt::LeftButton);
        QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
    });
    list->tbModify->trigger();
    EXPECT_EQ(editing.warnings, QStringList{QStringLiteral("操作员 数据保存完成！")});
    list->close();
    // Three saves have run by now, two in the new dialog and one while editing, and the initial
    // password still logs him in: the later saves left it alone.
    EXPECT_TRUE(f.LogIn(kWang, QStringLiteral("415306")));
}

TEST(OperList, TheAdministratorCannotBeDeletedInAnyLetterCase)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    // Two more operators whose numbers differ from the administrator's in letter case at most.
    // Their ids and names are ordinary, so a refusal can rest on the number alone.
    f.execOnAccount(QStringLiteral("INSERT INTO OPERINFO (OPERID, OPERNO, OPERNAME, ISUSE) VALUES (21, 'admin', '甲', 1)"));
    f.execOnAccount(QStringLiteral("INSERT INTO OPERINFO (OPERID, OPERNO, OPERNAME, ISUSE) VALUES (22, 'Admin', '乙', 1)"));
    auto list = openList();
    for (const char *id : {"1", "21", "22"}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(list->SelectItem(2, QLatin1String(id)));
        // Without a callback the driver just collects the boxes and agrees to questions, as the
        // deletion of 张三 further down shows.
        ModalDriver<TFrmOperInfo> driver;
        list->tbDelete->trigger();
        EXPECT_EQ(driver.warnings, QStringList{"不能删除管理员账户[admin]！"});
        // The refusal has to come before the question; nobody is asked to confirm a deletion that
        // will not happen.
        EXPECT_TRUE(driver.questions.isEmpty());
    }
    EXPECT_EQ(Rows(QStringLiteral("SELECT OPERID FROM OPERINFO WHERE OPERID IN (1, 21, 22) ORDER BY OPERID")),
              (QStringList{"1", "21", "22"}));
    // The counterpart: an operator with another number is asked about and deleted, so the refusals
    // above are not simply a delete button that never works.
    ASSERT_TRUE(list->SelectItem(2, QStringLiteral("2")));
    {
        ModalDriver<TFrmOperInfo> driver;
        list->tbDelete->trigger();
        EXPECT_EQ(driver.questions, QStringList{"您确定要删除 操作员[张三] 吗？"});
        EXPECT_EQ(driver.warnings, QStringList{"操作员 数据删除完成！"});
    }
    EXPECT_TRUE(Rows(QStringLiteral("SELECT OPERID FROM OPERINFO WHERE OPERID = 2")).isEmpty());
    // An operator deleted by another client before 修改 is not edited.
    ASSERT_TRUE(list->SelectItem(2, QStringLiteral("21")));
    // Deleted behind the list's back after the row was selected. The list still shows 甲, so 修改 has
    // to find out from the database that he is gone.
    f.execOnAccount(QStringLiteral("DELETE FROM OPERINFO WHERE OPERID = 21"));
    {
        ModalDriver<TFrmOperInfo> driver;
        list->tbModify->trigger();
        // windows counts the operator dialogs opened; zero means the row was looked up before the
        // dialog was shown.
        EXPECT_EQ(driver.windows, 0);
        EXPECT_EQ(driver.warnings, QStringList{"操作员[甲]已不存在或无法读取，请刷新后重试！"});
    }
    list->close();
}

// The dialog on the logged-in operator, shown, with the three boxes typed.
bool changePassword(const QString &oldPwd, const QString &fresh, const QString &confirm, QStringList *messages,
                    bool *oldBoxEnabled = nullptr)
{
    TFrmChangePass dialog(OperData);
    dialog.show();
    // Read before anything is typed, so the caller learns how the dialog opened for the password
    // held at that moment.
    if (oldBoxEnabled)
        *oldBoxEnabled = dialog.edtPwd1->isEnabled();
    // For an operator without a password the box is disabled and carries an explanatory text,
    // which setText would overwrite.
    if (dialog.edtPwd1->isEnabled())
        dialog.edtPwd1->setText(oldPwd);
    dialog.edtPwd2->setText(fresh);
    dialog.edtPwd3->setText(confirm);
    // Has to be alive before OkClick, whose message box would otherwise wait for a person.
    ModalBoxAnswerer answerer;
    const bool changed = dialog.OkClick();
    *messages = answerer.texts();
    // The caller gets both the result and the boxes, so a test can check that they agree.
    return changed;
}

TEST(ChangePass, AClearedPasswordIsNotAskedForAndTypedPasswordsCompareWithoutOuterBlanks)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    auto list = openList();
    ASSERT_TRUE(list->SelectItem(2, QStringLiteral("2")));
    {
        ModalDriver<TFrmOperInfo> driver;
        list->tbClearPass->trigger();
        EXPECT_EQ(driver.questions, QStringList{"您确定要清空该操作员的密码吗？"});
        EXPECT_EQ(driver.warnings, QStringList{"操作员 张三 的密码已清空!"});
    }
    list->close();
    // Logging in again gives OperData the cleared password, which the dialog reads to decide
    // whether to ask for the old one.
    ASSERT_TRUE(f.LogIn(2, QString()));
    {
        TFrmChangePass dialog(OperData);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("修改张三（E002）的登陆密码"));
        EXPECT_EQ(dialog.lblOper->text(), QStringLiteral("操作员：张三"));
        EXPECT_FALSE(dialog.edtPwd1->isEnabled());
        // The disabled box shows a sentence instead of a password, so its echo mode is Normal; as
        // a password field it would show dots.
        EXPECT_EQ(dialog.edtPwd1->text(), TFrmChangePass::EmptyOldPasswordText());
        EXPECT_EQ(dialog.edtPwd1->echoMode(), QLineEdit::Normal);
    }
    QStringList messages;
    bool oldEnabled = true;
    // The outer blanks are dropped before the comparison, so both entries become "Ab c" with the
    // inner blank kept. The cases below are measured against that password.
    ASSERT_TRUE(changePassword({}, QStringLiteral("  Ab c  "), QStringLiteral("Ab c"), &messages, &oldEnabled));
    EXPECT_FALSE(oldEnabled);
    EXPECT_EQ(messages, QStringList{"密码修改成功！"});

    const QString wrongOld = QStringLiteral("您输入的旧密码不正确，系统不允许您修改密码！");
    const QString differ = QStringLiteral("您两次输入的新密码不一致，请再次确认！（注意：密码区分大小写）");
    // The first two cases give a matching new pair, so the old password alone can refuse them. The
    // last two give an acceptable old one, once with outer blanks, so the refusal must come from
    // the new pair.
    const struct {
        const char *what;
        QString old, fresh, confirm;
        QString message;
    } refused[] = {
        {"letter case of the old one counts", QStringLiteral("ab c"), QStringLiteral("x"), QStringLiteral("x"), wrongOld},
        {"inner blanks of the old one count", QStringLiteral("Abc"), QStringLiteral("x"), QStringLiteral("x"), wrongOld},
        {"inner blanks of the new one count", QStringLiteral(" Ab c "), QStringLiteral("x y"), QStringLiteral("xy"), differ},
        {"letter case of the new one counts", QStringLiteral("Ab c"), QStringLiteral("Xy"), QStringLiteral("xy"), differ},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        // A refused change must leave the password as it was, since the next case, and the
        // successful change after the loop, still start from "Ab c".
        EXPECT_FALSE(changePassword(c.old, c.fresh, c.confirm, &messages, &oldEnabled));
        EXPECT_TRUE(oldEnabled);
        EXPECT_EQ(messages, QStringList{c.message});
    }
    // An empty new password: the next change asks for no old one, and the login takes none.
    ASSERT_TRUE(changePassword(QStringLiteral(" Ab c "), QString(), QStringLiteral("  "), &messages));
    // One entry that is empty: the row is still there and its password is blank, though the
    // confirmation was typed as two blanks.
    EXPECT_EQ(Rows(QStringLiteral("SELECT OPERPWD FROM OPERINFO WHERE OPERID = 2")), QStringList{""});
    ASSERT_TRUE(changePassword({}, QStringLiteral("新1"), QStringLiteral("新1"), &messages, &oldEnabled));
    EXPECT_FALSE(oldEnabled);
    ASSERT_TRUE(f.LogIn(2, QStringLiteral("新1")));
}

// 删除操作员 takes his roles, rights and row in one transaction: an operator
// whose row cannot be deleted keeps his roles and rights too.
TEST(OperList, DeletingAnOperatorTakesHisRolesAndRightsWithHimOrNothing)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    // Operators 2 and 3 hold the same role and the same right, so the two deletions below differ
    // in nothing but the trigger.
    f.execOnAccount(QStringList{
        QStringLiteral("INSERT INTO ROLEINFO (ROLEID, ROLENAME) VALUES (5, '计划员')"),
        QStringLiteral("INSERT INTO OPERROLE (OPERID, ROLEID) VALUES (2, 5)"),
        QStringLiteral("INSERT INTO OPERROLE (OPERID, ROLEID) VALUES (3, 5)"),
        QStringLiteral("INSERT INTO OPERRIGHT (OPERID, RIGHTCODE) VALUES (2, '2001')"),
        QStringLiteral("INSERT INTO OPERRIGHT (OPERID, RIGHTCODE) VALUES (3, '2001')")});
    // The row of 李四 cannot be deleted: the engine refuses it at the last statement.
    f.execOnAccount(QStringLiteral("CREATE EXCEPTION E_KEEPOPER '不能删除'"));
    // The exception is created first because the trigger refers to it. It fires for OPERID 3
    // alone, which lets the deletion of operator 2 succeed under the same trigger.
    f.execOnAccount(QStringLiteral("CREATE TRIGGER T_KEEPOPER FOR OPERINFO BEFORE DELETE AS BEGIN "
                                   "IF (OLD.OPERID = 3) THEN EXCEPTION E_KEEPOPER; END"));
    auto list = openList();
    // Lists what the account holds for one operator, with a letter for the table in front: R for a
    // role, C for a right, O for his own row. Operator 3 gives R5, C2001, O3; a fully deleted
    // operator gives an empty list.
    const auto held = [](int id) {
        QStringList rows;
        for (const auto &[mark, sql] : {std::pair{"R", "SELECT ROLEID FROM OPERROLE WHERE OPERID = %1"},
                                        std::pair{"C", "SELECT RIGHTCODE FROM OPERRIGHT WHERE OPERID = %1"},
                                        std::pair{"O", "SELECT OPERID FROM OPERINFO WHERE OPERID = %1"}}) {
            for (const QString &row : Rows(QString::fromLatin1(sql).arg(id)))
                rows << QLatin1String(mark) + row;
        }
        return rows;
    };
    // Checked before the deletion, so that the same comparison afterwards means something was kept
    // and not that it was never there.
    ASSERT_EQ(held(3), (QStringList{"R5", "C2001", "O3"}));

    ASSERT_TRUE(list->SelectItem(2, QStringLiteral("3")));
    {
        ModalDriver<TFrmOperInfo> driver;
        list->tbDelete->trigger();
        EXPECT_EQ(driver.questions, QStringList{"您确定要删除 操作员[李四] 吗？"});
        ASSERT_EQ(driver.warnings.size(), 1);
        // Only the beginning is compared, as what follows depends on the error reported from
        // below.
        EXPECT_TRUE(driver.warnings.first().startsWith(QStringLiteral("操作员 数据删除失败！"))) << driver.warnings.first().toStdString();
    }
    // R5 and C2001 are the point here: their deletion has to be rolled back when the operator's
    // own row is refused.
    EXPECT_EQ(held(3), (QStringList{"R5", "C2001", "O3"}));

    ASSERT_TRUE(list->SelectItem(2, QStringLiteral("2")));
    {
        ModalDriver<TFrmOperInfo> driver;
        list->tbDelete->trigger();
        EXPECT_EQ(driver.warnings, QStringList{"操作员 数据删除完成！"});
    }
    EXPECT_TRUE(held(2).isEmpty());
    list->close();
}

// 清空密码 and 修改密码 store what they say, through the operator's compared
// write: on an operator another desk deleted meanwhile they say they failed
// and make no row.
TEST(OperList, PasswordWritesStoreWhatTheySayOrSayTheyFailed)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    // The quote in the password checks that the text survives the way into SQL and back.
    const QString scrambled = zelkor::ScrambleText(QStringLiteral("旧'1"), QString::fromLatin1(zelkor::kScrambleKey));
    // The scrambled text may contain a quote, which is doubled here because it is pasted into an
    // SQL literal.
    f.execOnAccount(QStringLiteral("UPDATE OPERINFO SET OPERPWD = '%1' WHERE OPERID IN (2, 3)")
                        .arg(QString(scrambled).replace(QLatin1Char('\''), QStringLiteral("''"))));
    auto list = openList();
    // Returns one entry for an existing row, even if its password is blank, and an empty list when
    // there is no row. The checks below rely on that difference.
    const auto password = [](int id) { return Rows(QStringLiteral("SELECT OPERPWD FROM OPERINFO WHERE OPERID = %1").arg(id)); };

    ASSERT_TRUE(list->SelectItem(2, QStringLiteral("2")));
    {
        ModalDriver<TFrmOperInfo> driver;
        list->tbClearPass->trigger();
        EXPECT_EQ(driver.warnings, QStringList{"操作员 张三 的密码已清空!"});
    }
    EXPECT_EQ(password(2), QStringList{""});
    // Both operators began with the same password, so this shows that clearing touched the
    // selected one alone.
    EXPECT_EQ(password(3), QStringList{scrambled});

    // 李四 is deleted at another desk while the list still shows him.
    ASSERT_TRUE(list->SelectItem(2, QStringLiteral("3")));
    // The selection is made first and the row removed afterwards, so the list acts on an operator
    // it still believes in.
    f.execOnAccount(QStringLiteral("DELETE FROM OPERINFO WHERE OPERID = 3"));
    {
        ModalDriver<TFrmOperInfo> driver;
        list->tbClearPass->trigger();
        ASSERT_EQ(driver.warnings.size(), 1);
        EXPECT_TRUE(driver.warnings.first().startsWith(QStringLiteral("清空密码失败！"))) << driver.warnings.first().toStdString();
    }
    // No entry at all: the failed write did not bring the row back with a blank password.
    EXPECT_TRUE(password(3).isEmpty());
    list->close();

    // 张三 changes his own password: what he typed is stored, scrambled.
    ASSERT_TRUE(f.LogIn(2, QString()));
    QStringList messages;
    ASSERT_TRUE(changePassword({}, QStringLiteral("新'2"), QStringLiteral("新'2"), &messages));
    EXPECT_EQ(messages, QStringList{"密码修改成功！"});
    ASSERT_EQ(password(2).size(), 1);
    EXPECT_EQ(zelkor::UnscrambleText(password(2).first()), QStringLiteral("新'2"));
    // The operator in memory must follow the stored value, because the next change in the same
    // session compares the old password with it.
    EXPECT_EQ(OperData->OperPWD, password(2).first());
    // His row deleted at another desk: the change says it failed and makes no row.
    f.execOnAccount(QStringLiteral("DELETE FROM OPERINFO WHERE OPERID = 2"));
    // The old password given is the right one, so the dialog gets past that check and fails at the
    // write, as the message shows.
    EXPECT_FALSE(changePassword(QStringLiteral("新'2"), QStringLiteral("x"), QStringLiteral("x"), &messages));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("密码修改失败！"))) << messages.first().toStdString();
    EXPECT_TRUE(password(2).isEmpty());
}

} // namespace operators_test
