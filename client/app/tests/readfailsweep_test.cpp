// Every window that reads stored data to edit it, opened while the server is
// away and told 否: it holds nothing it never read, and once the client is
// logged in again its 保存 writes nothing it never read (the stored rows stay
// as they were, and no success is reported).
#include "pellardfixture.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/forms/tzkrdatainfo.h"
#include "client/framework/mainwindow/tfrmmainform.h"
#include "client/framework/testing/pickertesting.h"
#include "client/framework/testing/uitesting.h"
#include "common/guardedapplication.h"
#include "platform/db/attachment.h"
#include "platform/db/resultset.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <iostream>

namespace readfailsweep_test {

using zelkor::client::DM;
using zelkor::client::TZKRDataInfo;
using namespace zelkor::client::testing;
using zelkor::PlainCaption;

void seed(ClientFixture &f)
{
    f.execOnAccount(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (10, 'D10', '销售部')"));
    f.execOnAccount(QStringLiteral("UPDATE USERINFO SET USERDEPT = 10 WHERE USERID IN (1, 2)"));
    f.execOnAccount(QStringLiteral("INSERT INTO ROLEINFO (ROLEID, ROLENAME) VALUES (7, '销售员')"));
    f.execOnAccount(QStringLiteral("INSERT INTO DATADICTINFO (DTID, DTTYPE, DTVALUE) VALUES (GEN_ID(GEN_DATADICTINFO, 1), '职务', '经理')"));
}

// One window: how the person opens it, and the tables it writes.
struct ReadFailCase {
    const char *name;
    const char *list;    // the tab whose 修改 opens it (empty: a menu opens it)
    const char *opens;   // the menu's window class, or the list's action caption
    QStringList tables;  // what its 保存 would write
};

const ReadFailCase kCases[] = {
    {"SystemConfiguration", "", "TFRMSYSCONFIG", {QStringLiteral("SYSPARAMINFO")}},
    {"ApprovalSettings", "", "TFRMFLOWINFO", {QStringLiteral("FLOWINFO"), QStringLiteral("FLOWPHASE"), QStringLiteral("USERFLOWPHASE")}},
    {"Role", "TFRMROLELIST", "修改角色", {QStringLiteral("ROLEINFO"), QStringLiteral("ROLERIGHT")}},
    {"Operator", "TFRMOPERLIST", "修改操作员", {QStringLiteral("OPERINFO"), QStringLiteral("OPERROLE"), QStringLiteral("OPERRIGHT")}},
};

// The rows of the tables, as text, in key order.
QStringList snapshot(ClientFixture &f, const QStringList &tables)
{
    namespace db = zelkor::db;
    db::Attachment account = db::Attachment::open(f.accountParams());
    db::Transaction read = account.begin();
    QStringList rows;
    for (const QString &table : tables) {
        db::Statement all = account.prepare(read, QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table), QStringLiteral("the rows"));
        db::ResultSet each = all.openCursor(read);
        while (each.fetch()) {
            QStringList values;
            for (int c = 0; c < int(each.columns().size()); ++c)
                values << each.value(c).toString();
            rows << table + QLatin1Char(':') + values.join(QLatin1Char('|'));
        }
        each.close();
    }
    return rows;
}

// The window's button or tool-bar action that saves.
std::function<void()> saveOf(QDialog *dialog)
{
    if (auto *card = qobject_cast<TZKRDataInfo *>(dialog))
        return [card] { ClickAction(card->tbSave); };
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
        const QString caption = PlainCaption(button->text());
        if ((caption == QStringLiteral("保存") || caption == QStringLiteral("确定")) && button->isVisible())
            return [button] { Press(button); };
    }
    for (QAction *action : dialog->findChildren<QAction *>()) {
        if (PlainCaption(action->text()) == QStringLiteral("保存") && action->isVisible())
            return [action] { Press(action); };
    }
    return {};
}

class ReadFailSweep : public ::testing::TestWithParam<int>
{
};

TEST_P(ReadFailSweep, AWindowOpenedWithoutTheServerHoldsNothingAndSavesNothingItNeverRead)
{
    const ReadFailCase &c = kCases[GetParam()];
    PellardFixture f(&seed);
    ASSERT_TRUE(f.ok());
    std::function<void()> open;
    if (*c.list) {
        QWidget *list = f.OpenTab(QString::fromLatin1(c.list));
        ASSERT_TRUE(list);
        // The first record clicked, as the person chooses the one to edit.
        auto *objects = list->findChild<QTreeWidget *>();
        ASSERT_TRUE(objects && objects->topLevelItemCount() > 0) << "the list shows no record";
        const QRect first = objects->visualItemRect(objects->topLevelItem(0));
        QTest::mouseClick(objects->viewport(), Qt::LeftButton, {}, first.center());
        ASSERT_TRUE(objects->currentItem());
        QAction *edit = OwnAction(list, QString::fromUtf8(c.opens));
        ASSERT_TRUE(edit) << "the list has no " << c.opens;
        open = [edit] { Press(edit); };
    } else {
        QAction *opens = nullptr;
        for (QAction *action : f.mainForm().findChildren<QAction *>()) {
            if (action->property("opensWindow").toString().compare(QLatin1String(c.opens), Qt::CaseInsensitive) == 0 &&
                action->isVisible())
                opens = action;
        }
        ASSERT_TRUE(opens) << "no menu opens " << c.opens;
        open = [opens] { Press(opens); };
    }
    const QStringList before = snapshot(f.client(), c.tables);
    f.RestartServer();
    QStringList said;
    bool opened = false;
    std::unique_ptr<ToldUser> told;
    told = std::make_unique<ToldUser>(false, [&](QDialog *dialog) {
        if (opened) {
            dialog->reject();
            return;
        }
        opened = true;
        // The person was asked before anything showed as read, and said 否.
        EXPECT_EQ(told->logInQuestions().size(), 1) << told->texts().join(QStringLiteral(" | ")).toStdString();
        QPointer<QDialog> window = dialog;
        // Logged in again under the open window, the person presses its 保存.
        EXPECT_TRUE(f.LogInAgain());
        const qsizetype boxesBefore = told->boxes().size();
        if (window && window->isVisible()) {
            if (const std::function<void()> save = saveOf(window))
                save();
        }
        said = told->boxes().mid(boxesBefore);
        if (window && window->isVisible())
            window->reject();
    });
    told->AnswerLogInAgain(false);
    open();
    const QStringList questions = told->logInQuestions();
    told.reset();
    if (!opened) {
        // The window did not open: the question came first.
        EXPECT_EQ(questions.size(), 1);
    }
    for (const QString &text : std::as_const(said)) {
        EXPECT_FALSE(text.contains(QStringLiteral("成功")) || text.contains(QStringLiteral("完成")))
            << "a save of what was never read was reported: " << text.toStdString();
    }
    EXPECT_EQ(snapshot(f.client(), c.tables).join(QLatin1Char('\n')).toStdString(), before.join(QLatin1Char('\n')).toStdString())
        << "the window wrote what it never read";
    std::cout << c.name << (opened ? ": opened; told after 保存: " : ": not opened; told: ")
              << said.join(QStringLiteral(" | ")).toStdString() << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Windows, ReadFailSweep, ::testing::Range(0, int(std::size(kCases))),
                         [](const ::testing::TestParamInfo<int> &info) { return std::string(kCases[info.param].name); });

} // namespace readfailsweep_test
