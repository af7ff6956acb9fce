// The role and operator dialogs with two operators on one record and the
// server going away under an open dialog: opened from their lists as a person
// opens them, ticked and typed into, saved, then the database read. What the
// other operator saved meanwhile is merged (rights and roles as sets), a name
// both changed goes through the conflict dialog and its choice is stored, and
// a dialog kept open through the other's saves, a cleared password and a
// server restart still saves only what its person changed.
#include "conflictsweep.h"
#include "pellardfixture.h"

#include "client/admin/rightchecklist.h"
#include "client/admin/tfrmoperinfo.h"
#include "client/admin/tfrmroleinfo.h"
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/testing/secondsession.h"
#include "platform/db/attachment.h"
#include "platform/db/resultset.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "server/core/tests/testserver.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace rolesoperators_test {

using conflictsweep::TypeInto;
using zelkor::client::RightCheckList;
using zelkor::client::TFrmOperInfo;
using zelkor::client::TFrmRoleInfo;
using zelkor::client::TFrmSaveConflict;
using zelkor::server::testing::TestServer;
using namespace zelkor::client::testing;

constexpr int kRole = 7;
constexpr int kZhang = TestServer::kZhangId;

void seed(ClientFixture &f)
{
    f.execOnAccount(QStringLiteral("INSERT INTO ROLEINFO (ROLEID, ROLENAME, NOTE) VALUES (%1, '销售员', '旧描述')").arg(kRole));
    f.execOnAccount(QStringLiteral("INSERT INTO ROLERIGHT (ROLEID, RIGHTCODE) VALUES (%1, '3001')").arg(kRole));
    f.execOnAccount(QStringLiteral("DELETE FROM OPERROLE WHERE OPERID = %1").arg(kZhang));
    f.execOnAccount(QStringLiteral("DELETE FROM OPERRIGHT WHERE OPERID = %1").arg(kZhang));
    f.execOnAccount(QStringLiteral("INSERT INTO OPERROLE (OPERID, ROLEID) VALUES (%1, %2)").arg(kZhang).arg(kRole));
    f.execOnAccount(QStringLiteral("INSERT INTO OPERRIGHT (OPERID, RIGHTCODE) VALUES (%1, '2001')").arg(kZhang));
}

// Rows of a query as "a|b" texts, read from the account's database directly.
QStringList rows(ClientFixture &f, const QString &sql)
{
    namespace db = zelkor::db;
    db::Attachment account = db::Attachment::open(f.accountParams());
    db::Transaction read = account.begin();
    db::Statement query = account.prepare(read, sql, QStringLiteral("the rows"));
    db::ResultSet each = query.openCursor(read);
    QStringList result;
    while (each.fetch()) {
        QStringList values;
        for (int c = 0; c < int(each.columns().size()); ++c)
            values << each.value(c).toString();
        result << values.join(QLatin1Char('|'));
    }
    each.close();
    return result;
}

// The list's line whose column holds the text, clicked as the person chooses it.
bool chooseLine(QWidget *list, int column, const QString &text)
{
    auto *lines = list->findChild<QTreeWidget *>();
    if (!lines)
        return false;
    for (int i = 0; i < lines->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = lines->topLevelItem(i);
        if (item->text(column) != text)
            continue;
        lines->scrollToItem(item);
        QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, lines->visualItemRect(item).center());
        return lines->currentItem() == item;
    }
    return false;
}

// Ticks (or unticks) the line of the code with the space bar, as a person
// does in a check list; whether it is ticked then.
bool tick(RightCheckList *list, const QString &code)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = list->topLevelItem(i);
        if (item->text(0) != code)
            continue;
        list->scrollToItem(item);
        // A click on the code (not its box) makes the line current; the space bar ticks it.
        const QPoint code(list->header()->sectionViewportPosition(0) + list->header()->sectionSize(0) - 4,
                          list->visualItemRect(item).center().y());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, code);
        QTest::keyClick(list, Qt::Key_Space);
        return item->checkState(0) == Qt::Checked;
    }
    return false;
}

// What the conflict dialog showed: its fields' captions; chooses the value and presses 保存.
QStringList choose(TFrmSaveConflict *dialog, const QString &field, bool stored)
{
    QStringList captions;
    for (int r = 0; r < dialog->gridConflict->rowCount(); ++r)
        captions << dialog->gridConflict->item(r, 0)->text();
    auto *radio = dialog->findChild<QRadioButton *>((stored ? QStringLiteral("stored_") : QStringLiteral("yours_")) + field);
    if (radio)
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
    Press(dialog->findChild<QPushButton *>(QStringLiteral("btnSave")));
    return captions;
}

bool failureSaid(const QStringList &texts)
{
    return std::any_of(texts.begin(), texts.end(), [](const QString &t) { return t.contains(QStringLiteral("失败")); });
}

// Both operators tick the same right of one role and rename it: the rights
// merge (the other's new right kept, the one the person unticked gone), and
// the conflict dialog names 角色名称; the value chosen is stored.
class RoleOfTwo : public ::testing::TestWithParam<bool>
{
};

TEST_P(RoleOfTwo, TheSameRightTickedByBothMergesAndTheChosenNameIsStored)
{
    const bool keepStored = GetParam();
    PellardFixture f(&seed);
    ASSERT_TRUE(f.ok());
    QWidget *list = f.OpenTab(QStringLiteral("TFRMROLELIST"));
    ASSERT_TRUE(list);
    ASSERT_TRUE(chooseLine(list, 1, QString::number(kRole)));
    QAction *modify = OwnAction(list, QStringLiteral("修改角色"));
    ASSERT_TRUE(modify);
    SecondSession other(f.client().port(), ClientFixture::accountName(), kZhang, QStringLiteral("secret"));
    ASSERT_TRUE(other.ok());

    int dialogs = 0;
    QStringList captions;
    ToldUser told(true, [&](QDialog *dialog) {
        if (auto *conflict = qobject_cast<TFrmSaveConflict *>(dialog)) {
            captions += choose(conflict, QStringLiteral("ROLENAME"), keepStored);
            return;
        }
        auto *role = qobject_cast<TFrmRoleInfo *>(dialog);
        if (!role || dialogs++ > 0) {
            dialog->reject();
            return;
        }
        // The other operator's dialog saved the same right, one more and another name meanwhile.
        other.Execute(QStringLiteral("INSERT INTO ROLERIGHT (ROLEID, RIGHTCODE) VALUES (%1, '9001')").arg(kRole));
        other.Execute(QStringLiteral("INSERT INTO ROLERIGHT (ROLEID, RIGHTCODE) VALUES (%1, '9002')").arg(kRole));
        other.Execute(QStringLiteral("UPDATE ROLEINFO SET ROLENAME = '区域经理' WHERE ROLEID = %1").arg(kRole));
        // The person ticks the same right, unticks one he read, and types another name.
        EXPECT_TRUE(tick(role->LVRight, QStringLiteral("9001")));
        EXPECT_FALSE(tick(role->LVRight, QStringLiteral("3001")));
        TypeInto(role->cxRoleName, QStringLiteral("大客户经理"), QString());
        Press(role->btnSave);
        EXPECT_EQ(role->cxRoleName->text(), keepStored ? QStringLiteral("区域经理") : QStringLiteral("大客户经理"))
            << "the dialog shows what was stored";
        EXPECT_EQ(role->LVRight->Ticked(), (QStringList{QStringLiteral("9001"), QStringLiteral("9002")}))
            << "the dialog ticks the rights as stored";
        Press(role->btnCancel);
    });
    Press(modify);
    const QStringList said = told.texts();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(captions, QStringList{QStringLiteral("角色名称")}) << said.join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(failureSaid(said)) << said.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("角色信息 数据保存完成！"))) << said.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(rows(f.client(), QStringLiteral("SELECT ROLENAME, NOTE FROM ROLEINFO WHERE ROLEID = %1").arg(kRole)),
              QStringList{(keepStored ? QStringLiteral("区域经理") : QStringLiteral("大客户经理")) + QStringLiteral("|旧描述")});
    EXPECT_EQ(rows(f.client(), QStringLiteral("SELECT RIGHTCODE FROM ROLERIGHT WHERE ROLEID = %1 ORDER BY RIGHTCODE").arg(kRole)),
              (QStringList{QStringLiteral("9001"), QStringLiteral("9002")}));
}

INSTANTIATE_TEST_SUITE_P(Choices, RoleOfTwo, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "KeepTheStoredName" : "KeepYourInput");
                         });

// The other operator saves a 描述 for the role the person has open; the
// person ticks a right and presses 保存, then (the other having changed the
// 描述 again) ticks another and presses 保存 once more: each save merges, and
// after each the dialog shows the role as stored, the other's 描述 included.
TEST(RoleOfTwoOperators, TheDialogShowsTheStoredRoleAfterEverySave)
{
    PellardFixture f(&seed);
    ASSERT_TRUE(f.ok());
    f.client().execOnAccount(QStringLiteral("UPDATE ROLEINFO SET NOTE = NULL WHERE ROLEID = %1").arg(kRole));
    QWidget *list = f.OpenTab(QStringLiteral("TFRMROLELIST"));
    ASSERT_TRUE(list);
    ASSERT_TRUE(chooseLine(list, 1, QString::number(kRole)));
    SecondSession other(f.client().port(), ClientFixture::accountName(), kZhang, QStringLiteral("secret"));
    ASSERT_TRUE(other.ok());

    QStringList notesShown;
    QStringList namesShown;
    ToldUser told(true, [&](QDialog *dialog) {
        auto *role = qobject_cast<TFrmRoleInfo *>(dialog);
        if (!role) {
            dialog->reject();
            return;
        }
        EXPECT_EQ(role->cxNote->text(), QString());
        other.Execute(QStringLiteral("UPDATE ROLEINFO SET NOTE = '甲备注' WHERE ROLEID = %1").arg(kRole));
        EXPECT_TRUE(tick(role->LVRight, QStringLiteral("9001")));
        Press(role->btnSave);
        notesShown << role->cxNote->text();
        namesShown << role->cxRoleName->text();
        other.Execute(QStringLiteral("UPDATE ROLEINFO SET NOTE = '乙备注' WHERE ROLEID = %1").arg(kRole));
        EXPECT_TRUE(tick(role->LVRight, QStringLiteral("9002")));
        Press(role->btnSave);
        notesShown << role->cxNote->text();
        namesShown << role->cxRoleName->text();
        Press(role->btnCancel);
    });
    Press(OwnAction(list, QStringLiteral("修改角色")));
    const QStringList said = told.texts();
    EXPECT_FALSE(failureSaid(said)) << said.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(said.count(QStringLiteral("角色信息 数据保存完成！")), 2) << said.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(rows(f.client(), QStringLiteral("SELECT ROLENAME, NOTE FROM ROLEINFO WHERE ROLEID = %1").arg(kRole)),
              QStringList{QStringLiteral("销售员|乙备注")});
    EXPECT_EQ(rows(f.client(), QStringLiteral("SELECT RIGHTCODE FROM ROLERIGHT WHERE ROLEID = %1 ORDER BY RIGHTCODE").arg(kRole)),
              (QStringList{QStringLiteral("3001"), QStringLiteral("9001"), QStringLiteral("9002")}));
    EXPECT_EQ(notesShown, (QStringList{QStringLiteral("甲备注"), QStringLiteral("乙备注")})) << "the 描述 as stored";
    EXPECT_EQ(namesShown, (QStringList{QStringLiteral("销售员"), QStringLiteral("销售员")}));
}

// The list's line of the column's text as "a|b|c"; empty when there is none.
QString line(QWidget *list, int column, const QString &text)
{
    auto *lines = list->findChild<QTreeWidget *>();
    for (int i = 0; lines && i < lines->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = lines->topLevelItem(i);
        if (item->text(column) != text)
            continue;
        QStringList texts;
        for (int c = 0; c < lines->columnCount(); ++c)
            texts << item->text(c);
        return texts.join(QLatin1Char('|'));
    }
    return QString();
}

// 修改角色, a new name typed and 保存: the role's line shows the stored row at
// once, while the dialog is still open and after it closes, the note the other
// operator saved meanwhile included; 添加角色 shows the new role's line too.
TEST(RoleList, ShowsTheStoredRoleAtOnceAfterItsDialogSaves)
{
    PellardFixture f(&seed);
    ASSERT_TRUE(f.ok());
    QWidget *list = f.OpenTab(QStringLiteral("TFRMROLELIST"));
    ASSERT_TRUE(list);
    ASSERT_TRUE(chooseLine(list, 1, QString::number(kRole)));
    SecondSession other(f.client().port(), ClientFixture::accountName(), kZhang, QStringLiteral("secret"));
    ASSERT_TRUE(other.ok());
    const QString expected = QString::fromUtf8("大客户经理|%1|新描述").arg(kRole);

    QString whileOpen;
    QString newId;
    ToldUser told(true, [&](QDialog *dialog) {
        auto *role = qobject_cast<TFrmRoleInfo *>(dialog);
        if (!role) {
            dialog->reject();
            return;
        }
        if (role->cxRoleName->text().isEmpty()) {
            // The new role: no id until it is saved.
            EXPECT_EQ(role->Lb_RoleID->text(), QString());
            TypeInto(role->cxRoleName, QStringLiteral("客服"), QString());
            Press(role->btnSave);
            newId = role->Lb_RoleID->text();
            whileOpen = line(list, 1, newId);
        } else {
            other.Execute(QStringLiteral("UPDATE ROLEINFO SET NOTE = '新描述' WHERE ROLEID = %1").arg(kRole));
            TypeInto(role->cxRoleName, QStringLiteral("大客户经理"), QString());
            Press(role->btnSave);
            whileOpen = line(list, 1, QString::number(kRole));
        }
        Press(role->btnCancel);
    });
    Press(OwnAction(list, QStringLiteral("修改角色")));
    EXPECT_TRUE(told.texts().contains(QStringLiteral("角色信息 数据保存完成！"))) << told.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(rows(f.client(), QStringLiteral("SELECT ROLENAME, ROLEID, NOTE FROM ROLEINFO WHERE ROLEID = %1").arg(kRole)),
              QStringList{expected});
    EXPECT_EQ(whileOpen, expected);
    EXPECT_EQ(line(list, 1, QString::number(kRole)), expected);

    Press(OwnAction(list, QStringLiteral("添加角色")));
    ASSERT_FALSE(newId.isEmpty());
    EXPECT_EQ(rows(f.client(), QStringLiteral("SELECT ROLENAME FROM ROLEINFO WHERE ROLEID = %1").arg(newId)),
              QStringList{QStringLiteral("客服")});
    EXPECT_EQ(whileOpen, QStringLiteral("客服|%1|").arg(newId));
    EXPECT_EQ(line(list, 1, newId), QStringLiteral("客服|%1|").arg(newId));
}

// A new operator's dialog shows no id until an employee is picked; 选择用户
// with a number that matches no employee says so and picks nobody; one that
// matches one takes him.
TEST(OperatorDialog, SelectUserWithATextMatchingNoEmployeeSaysSo)
{
    PellardFixture f(&seed);
    ASSERT_TRUE(f.ok());
    QWidget *list = f.OpenTab(QStringLiteral("TFRMOPERLIST"));
    ASSERT_TRUE(list);
    QString idShown = QStringLiteral("?");
    QString idAfterNoMatch = QStringLiteral("?");
    QStringList boxesAfterNoMatch;
    QString idAfterMatch;
    std::unique_ptr<ToldUser> told;
    told = std::make_unique<ToldUser>(false, [&](QDialog *dialog) {
        auto *oper = qobject_cast<TFrmOperInfo *>(dialog);
        if (!oper) {
            dialog->reject();
            return;
        }
        idShown = oper->Lb_OperID->text();
        TypeInto(oper->cxOperNo, QString(), QStringLiteral("NOSUCH9"));
        Press(oper->btnSelectUser);
        boxesAfterNoMatch = told->boxes();
        idAfterNoMatch = oper->Lb_OperID->text();
        TypeInto(oper->cxOperNo, QString(), QStringLiteral("E002"));
        Press(oper->btnSelectUser);
        idAfterMatch = oper->Lb_OperID->text();
        Press(oper->btnCancel);
    });
    Press(OwnAction(list, QStringLiteral("添加操作员")));
    EXPECT_EQ(idShown, QString()) << "a new operator has no id yet";
    EXPECT_EQ(boxesAfterNoMatch, QStringList{QStringLiteral("没有编号、姓名或助记码含有[NOSUCH9]的员工！")});
    EXPECT_EQ(idAfterNoMatch, QString());
    // 张三 (E002) already is an operator: refused by name, so his id is not taken either.
    EXPECT_EQ(told->boxes().value(1), QStringLiteral("员工[张三]已是操作员，不能重复添加！"));
    EXPECT_EQ(idAfterMatch, QString());
}

// An operator dialog kept open: saved, saved again through the conflict dialog
// after the other operator's save, then the other's 清空密码 and role taken
// away, then the server restarted; its 姓名 typed and 保存: the question, 是,
// and it stores the name alone, the cleared password and the other's roles kept.
TEST(OperatorKeptOpen, SavesThroughOthersSavesAClearedPasswordAndARestart)
{
    PellardFixture f(&seed);
    ASSERT_TRUE(f.ok());
    const QStringList rightsBefore =
        rows(f.client(), QStringLiteral("SELECT RIGHTCODE FROM OPERRIGHT WHERE OPERID = %1 ORDER BY 1").arg(kZhang));
    QWidget *list = f.OpenTab(QStringLiteral("TFRMOPERLIST"));
    ASSERT_TRUE(list);
    ASSERT_TRUE(chooseLine(list, 2, QString::number(kZhang)));
    QAction *modify = OwnAction(list, QStringLiteral("修改操作员"));
    ASSERT_TRUE(modify);
    auto other = std::make_unique<SecondSession>(f.client().port(), ClientFixture::accountName(), kZhang, QStringLiteral("secret"));
    ASSERT_TRUE(other->ok());

    int dialogs = 0;
    QStringList captions;
    QStringList savedSaid;
    std::unique_ptr<ToldUser> told;
    told = std::make_unique<ToldUser>(true, [&](QDialog *dialog) {
        if (auto *conflict = qobject_cast<TFrmSaveConflict *>(dialog)) {
            captions += choose(conflict, QStringLiteral("OPERPYM"), false);
            return;
        }
        auto *oper = qobject_cast<TFrmOperInfo *>(dialog);
        if (!oper || dialogs++ > 0) {
            dialog->reject();
            return;
        }
        TypeInto(oper->cxOperPYM, QString(), QStringLiteral("ZSA"));
        Press(oper->btnSave);
        other->Execute(QStringLiteral("UPDATE OPERINFO SET OPERPYM = 'ZHS' WHERE OPERID = %1").arg(kZhang));
        TypeInto(oper->cxOperPYM, QString(), QStringLiteral("ZSB"));
        Press(oper->btnSave);
        // The other's 清空密码, and a role taken from the operator in his dialog.
        other->Execute(QStringLiteral("UPDATE OPERINFO SET OPERPWD = '' WHERE OPERID = %1").arg(kZhang));
        other->Execute(QStringLiteral("DELETE FROM OPERROLE WHERE OPERID = %1 AND ROLEID = %2").arg(kZhang).arg(kRole));
        other.reset();
        f.RestartServer();
        TypeInto(oper->cxOperName, QStringLiteral("张三丰"), QString());
        Press(oper->btnSave);
        Press(oper->btnCancel);
    });
    told->AnswerLogInAgain(true);
    Press(modify);
    const QStringList said = told->texts();
    const QStringList questions = told->logInQuestions();
    told.reset();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(questions.size(), 1) << said.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(captions, QStringList{QStringLiteral("助记码")});
    EXPECT_FALSE(failureSaid(said)) << said.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(said.count(QStringLiteral("操作员 数据保存完成！")), 3) << said.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(rows(f.client(), QStringLiteral("SELECT OPERNAME, OPERPYM, '[' || COALESCE(OPERPWD, '') || ']' FROM OPERINFO "
                                              "WHERE OPERID = %1").arg(kZhang)),
              QStringList{QStringLiteral("张三丰|ZSB|[]")})
        << "the name typed, the choice made, the password cleared by the other";
    EXPECT_TRUE(rows(f.client(), QStringLiteral("SELECT ROLEID FROM OPERROLE WHERE OPERID = %1").arg(kZhang)).isEmpty())
        << "the role the other took away stays away: the dialog's person left it as he read it";
    EXPECT_EQ(rows(f.client(), QStringLiteral("SELECT RIGHTCODE FROM OPERRIGHT WHERE OPERID = %1 ORDER BY 1").arg(kZhang)),
              rightsBefore);
}

} // namespace rolesoperators_test
