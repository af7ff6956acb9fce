// The department list and dialog against the real server.
#include "client/admin/adminwindows.h"
#include "client/admin/tests/admintesting.h"
#include "client/admin/tfrmdeptinfo.h"
#include "client/admin/tfrmdeptlist.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/uitesting.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datatreelist.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

namespace departments_test {

using admin_testing::Rows;
using zelkor::client::TFrmDeptInfo;
using zelkor::client::TFrmDeptList;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalDriver;
using zelkor::client::testing::NoticeShown;
using zelkor::client::testing::TodaysErrorLog;
using zelkor::client::testing::TypeText;

// Replaces a box's text as the user types it.
void retype(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    // The selection makes the typed text take the old value's place; without it the new text would
    // be added to what the box already holds.
    edit->selectAll();
    TypeText(edit, text);
}

// Gives one string per department with its columns joined by "|", such as "华东区|hdq|HDQ|销售部". The
// left join keeps top-level departments, whose parent matches no row, and shows "-" for them. The
// order by DEPTID lets a test compare the whole list in the order in which the departments were
// made.
QStringList storedDepts()
{
    return Rows(QStringLiteral("SELECT D.DEPTNAME, D.DEPTNO, D.DEPTPYM, COALESCE(P.DEPTNAME, '-') FROM DEPTINFO D "
                               "LEFT JOIN DEPTINFO P ON P.DEPTID = D.DEPTPARENT ORDER BY D.DEPTID"));
}

// Looks up the id that a department got when it was saved. An unknown name gives 0, because
// value(0) of an empty list is an empty string and toInt turns that into 0.
int deptId(const QString &name)
{
    return Rows(QStringLiteral("SELECT DEPTID FROM DEPTINFO WHERE DEPTNAME = '%1'").arg(name)).value(0).toInt();
}

// Opens the department list on an empty DEPTINFO table and hands its ownership to the caller. The
// tests log in before calling it and declare the result after the fixture, so the window is
// destroyed while the fixture still exists.
std::unique_ptr<TFrmDeptList> openList(ClientFixture &f)
{
    // The employees are detached first, so that no USERINFO row is left naming a department that
    // the next statement removes.
    f.execOnAccount(QStringLiteral("UPDATE USERINFO SET USERDEPT = NULL"));
    f.execOnAccount(QStringLiteral("DELETE FROM DEPTINFO"));
    // The form is created by its class name, so the windows have to be registered before CreateTab
    // is asked for it.
    zelkor::client::RegisterAdminWindows();
    std::unique_ptr<QWidget> tab(zelkor::client::FormRegistry::CreateTab(QStringLiteral("TFrmDeptList")));
    // Ownership moves from the plain widget pointer to the typed one, so a single unique_ptr
    // deletes the window.
    std::unique_ptr<TFrmDeptList> list(qobject_cast<TFrmDeptList *>(tab.release()));
    EXPECT_NE(list, nullptr);
    // The tests call close() while the returned pointer still owns the window. With this attribute
    // on, closing would delete the window and the pointer would then delete it a second time.
    list->setAttribute(Qt::WA_DeleteOnClose, false);
    list->show();
    return list;
}

// Runs a list button whose dialog the handler drives; answers whether the dialog came.
bool withDialog(QAction *button, const std::function<void(TFrmDeptInfo *)> &handler, QStringList *warnings = nullptr)
{
    // The driver has to exist before the button is triggered, because the dialog is modal and the
    // handler runs while trigger() is still waiting for it. What a handler wants to keep from the
    // dialog must therefore be copied to variables outside it.
    ModalDriver<TFrmDeptInfo> driver([&](TFrmDeptInfo *dialog) {
        handler(dialog);
        // A handler may leave the dialog open, for instance after a refused save. Closing it here
        // ends the modal loop, so trigger() can return.
        if (dialog->isVisible())
            dialog->close();
    });
    button->trigger();
    if (warnings)
        *warnings = driver.warnings;
    // Exactly one dialog counts as success: none gives false, and so does a second one opened by
    // the same click.
    return driver.windows == 1;
}

// Builds one small tree step by step, with later steps relying on the rows and the current row
// left by earlier ones: 销售部 at the top and three departments under it, the last of which is then
// renamed and viewed.
TEST(DeptList, BuildsTheTreeWithSiblingsChildrenEditsAndViews)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    auto list = openList(f);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("部门信息维护"));
    EXPECT_EQ(list->Table()->rowCount(), 0);

    // On the empty list both add buttons add a top-level department.
    QString parentShown = QStringLiteral("?");
    ASSERT_TRUE(withDialog(list->tbAddSub, [&](TFrmDeptInfo *dialog) {
        EXPECT_EQ(dialog->Mode(), TFrmDeptInfo::ModeAdd);
        parentShown = dialog->cxPrtCode->text();
        TypeText(dialog->cxName, QStringLiteral("销售部"));
        // The code and the PYM both come from the first letters of the name's syllables: 销售部 gives
        // "xsb" in lower case for the code and "XSB" in upper case for the PYM.
        EXPECT_EQ(dialog->cxCode->text(), QStringLiteral("xsb"));
        EXPECT_EQ(dialog->cxPYM->text(), QStringLiteral("XSB"));
        dialog->tbSave->trigger();
    }));
    // The variable started as "?", so an empty text proves that the handler ran and read an empty
    // parent box.
    EXPECT_TRUE(parentShown.isEmpty());
    EXPECT_TRUE(NoticeShown(QStringLiteral("保存成功！")));
    // The next add works from the current row, so the new department is made current to become the
    // parent.
    ASSERT_TRUE(list->cxDBTreeList1->setCurrentKey(QString::number(deptId(QStringLiteral("销售部")))));

    // A child, then a sibling of the child with "继续新增" and a long name whose code is cut.
    const QString longName = QStringLiteral("华南地区第一销售大区直属重点客户服务与市场开拓管理中心");
    ASSERT_TRUE(withDialog(list->tbAddSub, [&](TFrmDeptInfo *dialog) {
        parentShown = dialog->cxPrtCode->text();
        TypeText(dialog->cxName, QStringLiteral("华东区"));
        // This saves 华东区 and keeps the dialog open on a new row with the same parent, so a single
        // dialog creates two departments.
        dialog->tbAddNew->trigger();
        EXPECT_TRUE(dialog->cxName->text().isEmpty()) << "a fresh row after the save";
        EXPECT_EQ(dialog->cxPrtCode->text(), QStringLiteral("xsb")) << "the parent's code";
        TypeText(dialog->cxName, longName);
        // The insert is checked as a whole, so "12ab" is refused entirely and the box stays empty
        // instead of keeping "12".
        dialog->cxMember->insert(QStringLiteral("12ab"));
        EXPECT_EQ(dialog->cxMember->text(), QString()) << "letters never reach the member count";
        dialog->tbSave->trigger();
    }));
    EXPECT_EQ(parentShown, QStringLiteral("xsb"));
    const QString longCode = zelkor::client::TFrmDeptInfo::CodeOfName(longName);
    // The name has 27 characters, so one letter for each would make 27; the code stops at 20.
    ASSERT_EQ(longCode.size(), 20);
    // With 华东区 current, the sibling button has to give the new department the same parent, 销售部,
    // and not 华东区 itself.
    ASSERT_TRUE(list->cxDBTreeList1->setCurrentKey(QString::number(deptId(QStringLiteral("华东区")))));
    ASSERT_TRUE(withDialog(list->tbAdd, [&](TFrmDeptInfo *dialog) {
        TypeText(dialog->cxName, QStringLiteral("华北区"));
        dialog->tbSave->trigger();
    }));
    EXPECT_EQ(storedDepts(), (QStringList{"销售部|xsb|XSB|-", "华东区|hdq|HDQ|销售部",
                                          longName + "|" + longCode.toLower() + "|" + longCode.toUpper() + "|销售部",
                                          "华北区|hbq|HBQ|销售部"}));
    // The subtree includes its own root: 销售部 and its three children make 4.
    EXPECT_EQ(list->cxDBTreeList1->subtreeKeys(QString::number(deptId(QStringLiteral("销售部")))).size(), 4);

    // Editing: a new name replaces a code typed by hand before it.
    ASSERT_TRUE(list->cxDBTreeList1->setCurrentKey(QString::number(deptId(QStringLiteral("华北区")))));
    ASSERT_TRUE(withDialog(list->tbEdit, [&](TFrmDeptInfo *dialog) {
        EXPECT_EQ(dialog->Mode(), TFrmDeptInfo::ModeEdit);
        EXPECT_EQ(dialog->cxName->text(), QStringLiteral("华北区"));
        retype(dialog->cxCode, QStringLiteral("hand"));
        retype(dialog->cxName, QStringLiteral("市场部"));
        EXPECT_EQ(dialog->cxCode->text(), QStringLiteral("scb"));
        dialog->tbPrior->trigger();  // unsaved: only the notice
        EXPECT_EQ(dialog->cxName->text(), QStringLiteral("市场部"));
        dialog->tbSave->trigger();
    }));
    EXPECT_TRUE(NoticeShown(QStringLiteral("当前部门数据还没有保存，请先保存当前部门信息后再查看上一条记录！")));
    // Both columns follow the new name, and the hand-typed "hand" is in neither of them.
    EXPECT_EQ(Rows(QStringLiteral("SELECT DEPTNO, DEPTPYM FROM DEPTINFO WHERE DEPTNAME = '市场部'")), QStringList{"scb|SCB"});

    // Viewing changes nothing and hides the saving buttons.
    ASSERT_TRUE(withDialog(list->tbView, [&](TFrmDeptInfo *dialog) {
        EXPECT_EQ(dialog->Mode(), TFrmDeptInfo::ModeView);
        EXPECT_FALSE(dialog->tbSave->isVisible());
        EXPECT_FALSE(dialog->tbAddNew->isVisible());
        EXPECT_TRUE(dialog->cxName->isReadOnly());
        // Nothing is unsaved in view mode, so this time the button does move: from 市场部, made last,
        // back to the long-named department made just before it.
        dialog->tbPrior->trigger();
        EXPECT_EQ(dialog->cxName->text(), longName);
    }));
    list->close();
    // The note is looked for after close(), since leaving the window is what it records.
    EXPECT_TRUE(admin_testing::LogNotes().contains(QStringLiteral("退出部门信息维护")));
}

// Goes through the reasons to refuse a deletion, from an empty list to children and employees, and
// then deletes the one department that has neither.
TEST(DeptList, DeletesOnlyLeavesThatNoEmployeeBelongsTo)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    auto list = openList(f);
    {
        // With no row to work on, both buttons must answer with a corner notice, and the driver
        // must count no dialog.
        ModalDriver<TFrmDeptInfo> driver;
        list->tbDelete->trigger();
        list->tbEdit->trigger();
        EXPECT_EQ(driver.windows, 0);
    }
    EXPECT_TRUE(NoticeShown(QStringLiteral("列表中无有效记录，无法执行删除操作！")));
    EXPECT_TRUE(NoticeShown(QStringLiteral("列表中无有效记录，无法执行修改操作！")));
    // The rows go straight into the database so that their ids are known: 31 has two children, 33
    // gets an employee below, and 32 stays a free leaf. The open list learns of them through the
    // refresh.
    f.execOnAccount(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME, DEPTPARENT) VALUES (31, 'a', '总部', 0)"));
    f.execOnAccount(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME, DEPTPARENT) VALUES (32, 'b', '一部', 31)"));
    f.execOnAccount(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME, DEPTPARENT) VALUES (33, 'c', '二部', 31)"));
    f.execOnAccount(QStringLiteral("UPDATE USERINFO SET USERDEPT = 33 WHERE USERID = 2"));
    list->tbRefresh->trigger();

    // Each case fills either notice or warning and leaves the other null, which decides the check
    // made in the loop.
    const struct {
        const char *key;
        const char *notice;   // a corner notice, or
        const char *warning;  // a warning box
    } refused[] = {
        {"31", "当前数据含有下级信息，请先进行删除子信息操作！", nullptr},
        {"33", nullptr, "当前部门下还有员工，请先调整员工所属部门后再删除！"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(list->cxDBTreeList1->setCurrentKey(QLatin1String(c.key)));
        // A new driver for each case starts with empty lists, so a box from the case before cannot
        // satisfy the check.
        ModalDriver<TFrmDeptInfo> driver;
        list->tbDelete->trigger();
        // The refusal comes before the confirmation: the user is not asked about a deletion that
        // cannot be done.
        EXPECT_TRUE(driver.questions.isEmpty());
        if (c.notice)
            EXPECT_TRUE(NoticeShown(QString::fromUtf8(c.notice)));
        else
            EXPECT_EQ(driver.warnings, QStringList{QString::fromUtf8(c.warning)});
    }
    ASSERT_TRUE(list->cxDBTreeList1->setCurrentKey(QStringLiteral("32")));
    {
        ModalDriver<TFrmDeptInfo> driver;
        list->tbDelete->trigger();
        EXPECT_EQ(driver.questions, QStringList{"您确定要删除当前记录吗？"});
    }
    EXPECT_TRUE(NoticeShown(QStringLiteral("删除成功！")));
    // The row has to be gone from the database and, without another refresh by the test, from the
    // list's own table as well.
    EXPECT_EQ(Rows(QStringLiteral("SELECT DEPTID FROM DEPTINFO ORDER BY DEPTID")), (QStringList{"31", "33"}));
    EXPECT_EQ(list->Table()->rowCount(), 2);
    list->close();
}

// A new department under 华东公司 (hdgs): the name gives the code, and a code
// typed into the box, however it is entered, replaces it instead of being
// added to it ("hdgs01").
TEST(DeptInfo, TheParentShowsItsCodeAndACodeTypedOnEntryReplacesTheNamesCode)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    auto list = openList(f);
    f.execOnAccount(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME, DEPTPARENT) VALUES (51, 'hdgs', '华东公司', 0)"));
    list->tbRefresh->trigger();
    const struct {
        const char *entry;
        const char *name;
        const char *code;
        std::function<void(TFrmDeptInfo *)> enterCode;
    } cases[] = {
        {"a click into the box", "销售部", "01",
         [](TFrmDeptInfo *d) { QTest::mouseClick(d->cxCode, Qt::LeftButton, {}, d->cxCode->rect().center()); }},
        {"Tab from the name", "市场部", "02", [](TFrmDeptInfo *d) { QTest::keyClick(d->cxName, Qt::Key_Tab); }},
        {"Enter in the name", "财务部", "03", [](TFrmDeptInfo *d) { QTest::keyClick(d->cxName, Qt::Key_Return); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        // Department 51 is selected again for each case, so the new department goes under it
        // whichever row the previous save left current.
        ASSERT_TRUE(list->cxDBTreeList1->setCurrentKey(QStringLiteral("51")));
        QString parentShown, codeBefore, focused;
        ASSERT_TRUE(withDialog(list->tbAddSub, [&](TFrmDeptInfo *dialog) {
            parentShown = dialog->cxPrtCode->text();
            TypeText(dialog->cxName, QString::fromUtf8(c.name));
            codeBefore = dialog->cxCode->text();
            c.enterCode(dialog);
            // The focus is read before typing and inside the handler, while the dialog is open. If
            // no widget has it, the empty name fails the later check instead of a null pointer
            // being used.
            focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            // The keys go to whatever has the focus and not to cxCode by name, so the case also
            // fails when the click, Tab or Enter led elsewhere.
            zelkor::client::testing::TypeKeysAtFocus(QLatin1String(c.code));
            dialog->tbSave->trigger();
        }));
        EXPECT_EQ(parentShown, QStringLiteral("hdgs"));
        EXPECT_EQ(codeBefore, TFrmDeptInfo::CodeOfName(QString::fromUtf8(c.name)).toLower());
        EXPECT_EQ(focused, QStringLiteral("cxCode"));
        // For 销售部 the code was "xsb" before the box was entered, and the stored row must be
        // "01|51"; a code added to the old one would give "xsb01|51".
        EXPECT_EQ(Rows(QStringLiteral("SELECT DEPTNO, DEPTPARENT FROM DEPTINFO WHERE DEPTNAME = '%1'").arg(QString::fromUtf8(c.name))),
                  QStringList{QLatin1String(c.code) + QStringLiteral("|51")});
    }
    list->close();
}

TEST(DeptInfo, AFailedSaveKeepsTheTypedValuesAndTheDialogOpen)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    auto list = openList(f);
    bool stayed = false;
    QString kept;
    QStringList warnings;
    ASSERT_TRUE(withDialog(list->tbAdd, [&](TFrmDeptInfo *dialog) {
        TypeText(dialog->cxName, QStringLiteral("研发部"));
        TypeText(dialog->cxManager, QStringLiteral("赵六"));
        // The server's ports close after the login and with the dialog already filled in, so it is
        // the save that meets the lost connection.
        f.server().core().stopPorts();
        dialog->tbSave->trigger();
        // Visibility and texts are read here because withDialog closes a dialog that is still open
        // once the handler returns.
        stayed = dialog->isVisible();
        kept = dialog->cxName->text() + QLatin1Char('|') + dialog->cxManager->text() + QLatin1Char('|') +
               dialog->cxCode->text();
    }, &warnings));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(kept, QStringLiteral("研发部|赵六|yfb"));
    EXPECT_TRUE(warnings.contains(QStringLiteral("保存失败！请检查后重试！"))) << warnings.join('\n').toStdString();
    list->close();
}

// A member count the field cannot hold is refused in Chinese; the data layer's words go to the log.
TEST(DeptInfo, ARefusedValueIsToldInChinese)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    auto list = openList(f);
    QStringList warnings;
    ASSERT_TRUE(withDialog(list->tbAdd, [&](TFrmDeptInfo *dialog) {
        dialog->cxMember->setFocus();
        // Eleven nines are all digits, so the box accepts them, unlike letters, but the number is
        // far beyond 2147483647, the largest 32-bit integer. The Return key then commits the text.
        QTest::keyClicks(dialog->cxMember, QStringLiteral("99999999999"));
        QTest::keyClick(dialog->cxMember, Qt::Key_Return);
    }, &warnings));
    // This stops the test when there is no warning, since front() must not be called on an empty
    // list.
    ASSERT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
    EXPECT_EQ(warnings.front(), QStringLiteral("输入的数据无效，请重新输入！"));
    EXPECT_FALSE(TodaysErrorLog(f.home()).isEmpty()) << "the data layer's words are logged";
    list->close();
}

TEST(DeptInfo, LeavingTheNoteGoesOnToTheNextNewDepartmentExceptInViewMode)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    auto list = openList(f);
    // Sends the note box the event it would get when the user tabs out of it, then lets any posted
    // work run, so the caller sees the dialog as it is afterwards.
    const auto leaveNote = [](TFrmDeptInfo *dialog) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(dialog->cxNOTE, &out);
        QCoreApplication::processEvents();
    };
    QString nameAfter = QStringLiteral("?");
    ASSERT_TRUE(withDialog(list->tbAdd, [&](TFrmDeptInfo *dialog) {
        TypeText(dialog->cxName, QStringLiteral("财务部"));
        leaveNote(dialog);
        nameAfter = dialog->cxName->text();
    }));
    EXPECT_TRUE(nameAfter.isEmpty()) << "a fresh row after the save";
    // The fresh row shown after the save is still empty and must not have been stored when the
    // dialog closed.
    EXPECT_EQ(Rows(QStringLiteral("SELECT DEPTNAME FROM DEPTINFO")), QStringList{"财务部"});
    ASSERT_TRUE(withDialog(list->tbView, [&](TFrmDeptInfo *dialog) {
        leaveNote(dialog);
        nameAfter = dialog->cxName->text();
    }));
    // In view mode the same event neither saves nor moves on: the name stays, and the list still
    // has one row.
    EXPECT_EQ(nameAfter, QStringLiteral("财务部"));
    EXPECT_EQ(list->Table()->rowCount(), 1);
    list->close();
}

TEST(DeptInfo, SavingADepartmentThatAnotherClientDeletedSaysItFailed)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    auto list = openList(f);
    f.execOnAccount(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME, DEPTPARENT) VALUES (41, 'a', '总部', 0)"));
    list->tbRefresh->trigger();
    ASSERT_TRUE(list->cxDBTreeList1->setCurrentKey(QStringLiteral("41")));
    bool stayed = false;
    QStringList warnings;
    ASSERT_TRUE(withDialog(list->tbEdit, [&](TFrmDeptInfo *dialog) {
        // The row disappears while the dialog is already editing it, so the save has no record
        // left to update. The new name gives the dialog a change to save.
        f.execOnAccount(QStringLiteral("DELETE FROM DEPTINFO WHERE DEPTID = 41"));
        retype(dialog->cxName, QStringLiteral("总公司"));
        dialog->tbSave->trigger();
        stayed = dialog->isVisible();
    }, &warnings));
    EXPECT_TRUE(stayed);
    // The box says why; the dialog, which adds departments by 增加同级/增加下级
    // only, does not offer to save it as a new one.
    EXPECT_TRUE(warnings.contains(QStringLiteral("该部门已被他人删除，无法保存！"))) << warnings.join('\n').toStdString();
    // The table must stay empty, which shows that the failed save did not insert the department
    // again.
    EXPECT_TRUE(Rows(QStringLiteral("SELECT DEPTID FROM DEPTINFO")).isEmpty());
    list->close();
}

} // namespace departments_test
