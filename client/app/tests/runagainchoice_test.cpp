// A press that met the lost connection runs again after the login on what the
// person chose, not on the rows the list shows once it has been read anew:
// rows another operator added before the chosen one move it down the list
// while the question is open, and the delete still takes exactly the chosen
// record and names it.
#include "conflictsweep.h"
#include "pellardfixture.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/forms/tzkrdatainfo.h"
#include "client/framework/handover/tfrmaddtext.h"
#include "client/framework/forms/tzkrdatalist.h"
#include "client/framework/testing/pickertesting.h"
#include "client/framework/testing/uitesting.h"
#include "platform/data/memtable.h"
#include "platform/db/attachment.h"
#include "platform/db/resultset.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/widgets/databinder.h"
#include "platform/widgets/datagrid.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace runagainchoice_test {

using zelkor::client::DM;
using zelkor::widgets::DataGrid;
using namespace zelkor::client::testing;

void seedCustomers(ClientFixture &f)
{
    for (int id : {9, 12, 14})
        f.execOnAccount(QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CLIENTSTATE, CREATEUSER, CREATEDATE) "
                                       "VALUES (%1, '%2', '客户%1', '客户%1', '潜在客户', 1, SUBSTRING(CAST(CURRENT_TIMESTAMP AS VARCHAR(24)) FROM 1 FOR 19))")
                            .arg(id)
                            .arg(id, 12, 10, QLatin1Char('0')));
}

// Clicks the grid's row that shows the key in the key column, as a person does.
bool clickRowOf(DataGrid *grid, const QString &keyField, int key)
{
    zelkor::data::MemTable *table = grid->table();
    const int column = table->fieldIndex(keyField);
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->value(row, column).toInt() != key)
            continue;
        const QModelIndex at = grid->model()->index(row, 0);
        grid->scrollTo(at);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
        return true;
    }
    return false;
}

TEST(RunAgainOnTheChosen, ADeleteAfterTheLoginDeletesTheCustomerChosenBeforeTheListWasReadAgain)
{
    PellardFixture f(&seedCustomers);
    ASSERT_TRUE(f.ok());
    QWidget *list = f.OpenTab(QStringLiteral("TFRMCLIENTLIST"));
    ASSERT_NE(list, nullptr);
    auto *form = qobject_cast<zelkor::client::TZKRDataList *>(list);
    ASSERT_NE(form, nullptr);
    DataGrid *grid = form->cxGrid1DBTableView1;
    Press(OwnAction(list, QStringLiteral("查询")));
    ASSERT_TRUE(ClientFixture::waitFor([&] { return grid->table() && grid->table()->rowCount() == 3; }))
        << (grid->table() ? grid->table()->rowCount() : -1) << " " << (grid->table() ? grid->table()->objectName().toStdString() : "");
    ASSERT_TRUE(clickRowOf(grid, QStringLiteral("CLIENTID"), 14));
    // Another operator's customers come before the chosen one in the list's order.
    f.client().execOnAccount(QStringList{
        QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CLIENTSTATE, CREATEUSER, CREATEDATE) "
                       "VALUES (1, '000000000001', '新客户1', '新客户1', '潜在客户', 1, SUBSTRING(CAST(CURRENT_TIMESTAMP AS VARCHAR(24)) FROM 1 FOR 19))"),
        QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CLIENTSTATE, CREATEUSER, CREATEDATE) "
                       "VALUES (2, '000000000002', '新客户2', '新客户2', '潜在客户', 1, SUBSTRING(CAST(CURRENT_TIMESTAMP AS VARCHAR(24)) FROM 1 FOR 19))")});
    f.RestartServer();
    {
        ToldUser told(true);
        told.AnswerLogInAgain(true);
        Press(OwnAction(list, QStringLiteral("删除")));
        const QStringList questions = told.questions();
        EXPECT_EQ(told.logInQuestions().size(), 1) << questions.join(QStringLiteral(" | ")).toStdString();
        for (const QString &question : questions) {
            if (!told.logInQuestions().contains(question))
                EXPECT_EQ(question, QStringLiteral("您确定要删除当前选择的客户信息【14】吗？"));
        }
    }
    EXPECT_FALSE(DM->Disconnected());
    EXPECT_EQ(KeysOf(f.client(), QStringLiteral("SELECT CLIENTID FROM CLIENTINFO ORDER BY 1")), QList<int>({1, 2, 9, 12}));
    // The list read again keeps showing every customer left.
    ASSERT_TRUE(ClientFixture::waitFor([&] { return grid->table() && grid->table()->rowCount() == 4; }));
}

} // namespace runagainchoice_test

namespace runagainchoice_test {

// The customer card's box of the customer's name.
QLineEdit *nameBoxOf(zelkor::client::TZKRDataInfo *card)
{
    for (QWidget *editor : card->Binder()->editors()) {
        if (editor->property("DataField").toString().compare(QStringLiteral("CLIENTNAME"), Qt::CaseInsensitive) == 0)
            return qobject_cast<QLineEdit *>(editor);
    }
    return nullptr;
}

// A card whose 保存 met the lost connection and was told 否 is closed: closing
// sends nothing, so nothing asks to log in again, and the card the list's 增加
// opened does not open a second time.
TEST(RunAgainOnTheChosen, ACardClosedAfterNoAsksNothingAndDoesNotComeBack)
{
    PellardFixture f;
    ASSERT_TRUE(f.ok());
    QWidget *list = f.OpenTab(QStringLiteral("TFRMCLIENTLIST"));
    ASSERT_NE(list, nullptr);
    int cardsOpened = 0;
    qsizetype questionsWhenClosing = -1;
    std::unique_ptr<ToldUser> told;
    told = std::make_unique<ToldUser>(true, [&](QDialog *dialog) {
        auto *card = qobject_cast<zelkor::client::TZKRDataInfo *>(dialog);
        if (!card || ++cardsOpened > 1) {
            dialog->reject();
            return;
        }
        QLineEdit *name = nameBoxOf(card);
        ASSERT_NE(name, nullptr);
        conflictsweep::TypeInto(name, QStringLiteral("测试"), QStringLiteral("closed"));
        f.RestartServer();
        told->AnswerLogInAgain(false);
        ClickAction(card->tbSave);
        ASSERT_EQ(told->logInQuestions().size(), 1);
        // Were the close to ask, 是 would log in and run 增加 again.
        told->AnswerLogInAgain(true);
        questionsWhenClosing = told->logInQuestions().size();
        ClickAction(card->tbClose);
    });
    Press(OwnAction(list, QStringLiteral("增加")));
    EXPECT_EQ(cardsOpened, 1);
    EXPECT_EQ(told->logInQuestions().size(), questionsWhenClosing) << told->texts().join(QStringLiteral(" | ")).toStdString();
    told.reset();
    EXPECT_TRUE(DM->Disconnected());
}

} // namespace runagainchoice_test

namespace runagainchoice_test {

void seedPlans(ClientFixture &f)
{
    f.execOnAccount(QStringLiteral("INSERT INTO FLOWINFO (ID, DATATYPE, FLOWNAME, PHASECOUNT, ISUSE) VALUES (1, 2, '工作计划', 1, 1)"));
    f.execOnAccount(QStringLiteral("INSERT INTO FLOWPHASE (ID, FLOWID, PHASENUM, PHASENAME, ISFINISH) VALUES (1, 1, 1, '部门审核', 1)"));
    f.execOnAccount(QStringLiteral("INSERT INTO USERFLOWPHASE (ID, FLOWID, PHASENUM, USERID) VALUES (1, 1, 1, 1)"));
    for (int id : {5, 8})
        f.execOnAccount(QStringLiteral("INSERT INTO WORKPLANINFO (ID, USERID, CREATEDATE, PLANTYPE, PLANSUBJECT, PLANSTATE, "
                                       "CURPHASENUM) VALUES (%1, 1, SUBSTRING(CAST(CURRENT_TIMESTAMP AS VARCHAR(24)) FROM 1 "
                                       "FOR 19), 2, '计划%1', 1, 0)")
                            .arg(id));
}

// 计划审批 on the chosen plan, the server restarted under the typed opinion:
// after 是 the approval runs on that plan with that opinion, although plans
// another operator added meanwhile come first in the list read anew.
TEST(RunAgainOnTheChosen, AnApprovalAfterTheLoginApprovesTheChosenPlanWithTheTypedOpinion)
{
    PellardFixture f(&seedPlans);
    ASSERT_TRUE(f.ok());
    QWidget *list = f.OpenTab(QStringLiteral("TFRMWORKPLANLIST"));
    auto *form = qobject_cast<zelkor::client::TZKRDataList *>(list);
    ASSERT_NE(form, nullptr);
    DataGrid *grid = form->cxGrid1DBTableView1;
    if (grid->table() && grid->table()->rowCount() != 2)
        Press(OwnAction(list, QStringLiteral("查询")));
    ASSERT_TRUE(ClientFixture::waitFor([&] { return grid->table() && grid->table()->rowCount() == 2; }));
    ASSERT_TRUE(clickRowOf(grid, QStringLiteral("ID"), 8));
    QAction *approve = nullptr;
    for (QAction *action : list->findChildren<QAction *>()) {
        if (action->text() == QStringLiteral("计划审批"))
            approve = action;
    }
    ASSERT_NE(approve, nullptr);
    f.client().execOnAccount(QStringList{
        QStringLiteral("INSERT INTO WORKPLANINFO (ID, USERID, CREATEDATE, PLANTYPE, PLANSUBJECT, PLANSTATE, CURPHASENUM) "
                       "VALUES (1, 1, SUBSTRING(CAST(CURRENT_TIMESTAMP AS VARCHAR(24)) FROM 1 FOR 19), 2, '新计划1', 1, 0)"),
        QStringLiteral("INSERT INTO WORKPLANINFO (ID, USERID, CREATEDATE, PLANTYPE, PLANSUBJECT, PLANSTATE, CURPHASENUM) "
                       "VALUES (2, 1, SUBSTRING(CAST(CURRENT_TIMESTAMP AS VARCHAR(24)) FROM 1 FOR 19), 2, '新计划2', 1, 0)")});
    f.RestartServer();
    int prompts = 0;
    {
        ToldUser told(true, [&](QDialog *dialog) {
            auto *prompt = qobject_cast<zelkor::client::TFrmAddText *>(dialog);
            if (!prompt || ++prompts > 1) {
                dialog->reject();
                return;
            }
            TypeText(prompt->EdtValue, QStringLiteral("同意八号"));
            prompt->btnOK->click();
        });
        told.AnswerLogInAgain(true);
        approve->trigger();
        EXPECT_EQ(told.logInQuestions().size(), 1) << told.texts().join(QStringLiteral(" | ")).toStdString();
        for (const QString &text : told.boxes())
            EXPECT_FALSE(text.contains(QStringLiteral("失败"))) << text.toStdString();
    }
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(KeysOf(f.client(), QStringLiteral("SELECT ID FROM WORKPLANINFO WHERE PLANSTATE = 2 ORDER BY 1")), QList<int>({8}));
    EXPECT_EQ(KeysOf(f.client(), QStringLiteral("SELECT DATAID FROM WORKPHASE WHERE WORKOPINION = '同意八号'")), QList<int>({8}));
}

} // namespace runagainchoice_test

namespace runagainchoice_test {

// The list reads its kept rows again after the login; a card that adds to the
// list's own table keeps its new record and what was typed into it.
TEST(RunAgainOnTheChosen, AListReadAgainAfterTheLoginLeavesTheOpenCardsTypingAlone)
{
    PellardFixture f(&seedCustomers);
    ASSERT_TRUE(f.ok());
    QWidget *list = f.OpenTab(QStringLiteral("TFRMCLIENTLIST"));
    auto *form = qobject_cast<zelkor::client::TZKRDataList *>(list);
    ASSERT_NE(form, nullptr);
    DataGrid *grid = form->cxGrid1DBTableView1;
    Press(OwnAction(list, QStringLiteral("查询")));
    ASSERT_TRUE(ClientFixture::waitFor([&] { return grid->table() && grid->table()->rowCount() == 3; }));
    QString shownAfterLogin;
    bool stillNew = false;  // the card still holds a record to save
    std::unique_ptr<ToldUser> told;
    told = std::make_unique<ToldUser>(true, [&](QDialog *dialog) {
        auto *card = qobject_cast<zelkor::client::TZKRDataInfo *>(dialog);
        if (!card) {
            dialog->reject();
            return;
        }
        QLineEdit *name = nameBoxOf(card);
        ASSERT_NE(name, nullptr);
        conflictsweep::TypeInto(name, QStringLiteral("测试"), QStringLiteral("typed"));
        f.RestartServer();
        told->AnswerLogInAgain(true);
        // 是 logs in; the save then stops at the card's own check (no 成交几率).
        ClickAction(card->tbSave);
        // Whatever the list reads after the login has been read now.
        QTest::qWait(300);
        shownAfterLogin = name->text();
        stillNew = card->HasUnsavedData();
        ToldUser closing(true);
        ClickAction(card->tbClose);
    });
    Press(OwnAction(list, QStringLiteral("增加")));
    told.reset();
    EXPECT_FALSE(DM->Disconnected());
    EXPECT_EQ(shownAfterLogin, QStringLiteral("测试typed"));
    EXPECT_TRUE(stillNew);
    EXPECT_EQ(KeysOf(f.client(), QStringLiteral("SELECT CLIENTID FROM CLIENTINFO ORDER BY 1")), QList<int>({9, 12, 14}));
}

} // namespace runagainchoice_test
