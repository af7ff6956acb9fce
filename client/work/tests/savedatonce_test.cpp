// What was just saved shows at once, against the real server: a to-do edited
// from the main window's panel shows its new state in the open office-log
// list without 查询, and a reminder set from the customer card shows in the
// card's reminder grid.
#include "client/work/tests/worktesting.h"
#include "client/work/tfmreminder.h"
#include "client/work/tfrmofficeloginfo.h"
#include "client/work/tfrmofficeloglist.h"
#include "client/work/workwindows.h"

#include "client/customers/customerwindows.h"
#include "client/customers/tfrmclientinfo.h"
#include "client/customers/tfrmclientlist.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/mainwindow/mainrightpanel.h"
#include "client/framework/mainwindow/tfrmmainform.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/uitesting.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/gridcolumndelegate.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <memory>

namespace savedatonce_test {

using zelkor::client::testing::ColumnTexts;

using zelkor::client::DM;
using zelkor::client::TFrmClientInfo;
using zelkor::client::TFrmClientList;
using zelkor::client::Tfmreminder;
using zelkor::client::TFrmOfficeLogInfo;
using zelkor::client::TFrmOfficeLogList;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalDriver;
using zelkor::client::testing::TypeText;
using namespace zelkor::client::work::testing;

// Drives the client's own windows against the fixture's server and compares what their grids show
// with what the database holds after a save. Each of the two tests puts its record in the account,
// opens a list, and lets ModalDriver callbacks act inside the modal cards that a click or trigger
// opens. A driver is made before that trigger, since the opening call returns only once the card
// is closed. The two helpers find a grid cell by its text, one to read it and one to double-click
// it. The date is worked out once, at program start, and shared by the seeded rows.
const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));

// The text a grid shows (the column's kind applied) in a field's column, on
// the row whose key field shows key.
QString cellText(zelkor::widgets::DataGrid *grid, const QString &keyField, const QString &key, const QString &field)
{
    const QAbstractItemModel *model = grid->model();
    const int keyColumn = grid->columnOf(keyField), column = grid->columnOf(field);
    for (int row = 0; row < model->rowCount(); ++row) {
        // The first row with the key wins, so a test needs a key text that is unique in the grid.
        if (model->index(row, keyColumn).data().toString() != key)
            continue;
        const QModelIndex index = model->index(row, column);
        // The column's delegate turns the stored value into what a person reads: PROCSTATE 0
        // becomes 待办 and 2 becomes 已完成. The model's own text serves columns that have no such
        // delegate.
        if (auto *delegate = qobject_cast<zelkor::widgets::GridColumnDelegate *>(grid->itemDelegateForColumn(column)))
            return delegate->cellText(index);
        return index.data().toString();
    }
    // A missing row gives a text that names the key, so the caller's comparison fails with a
    // readable message instead of an empty string.
    return QStringLiteral("(no row %1)").arg(key);
}

// Double-clicks the cell of a view that shows the text.
void doubleClickCell(QAbstractItemView *view, const QString &text)
{
    const QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            if (model->index(row, column).data().toString() != text)
                continue;
            // visualRect is in viewport coordinates, which is why both mouse events below go to
            // the viewport and not to the view itself.
            const QPoint at = view->visualRect(model->index(row, column)).center();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            return;
        }
    }
    // This records a failure but does not stop the test; the caller's check that one window opened
    // does that.
    ADD_FAILURE() << "no cell shows " << text.toStdString();
}

class SavedAtOnce : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(f.ok()); }
    // The runner is static and its lambda holds this fixture's address, so it is emptied before
    // the fixture goes away.
    void TearDown() override { zelkor::client::TZKRMainForm::SetLoginRunner({}); }
    ClientFixture f;
};

TEST_F(SavedAtOnce, AToDoEditedFromThePanelShowsItsNewStateInTheOpenOfficeLogList)
{
    zelkor::client::RegisterWorkWindows();
    // The runner logs in through the fixture in place of a person at the login window, so it has
    // to be set before InitApplication.
    zelkor::client::TZKRMainForm::SetLoginRunner([this](QWidget *) { return f.LogIn(); });
    auto form = std::make_unique<zelkor::client::TFrmMainForm>();
    form->exitWithoutQuestion = true;
    ASSERT_TRUE(form->InitApplication());
    form->show();
    // The values go into SQL as they stand: texts and times bring their own quotes, numbers do
    // not. The row is seeded before the list opens, so that the list finds it when it loads.
    const int id = SeedLog(f, {{"USERID", "1"},
                               {"SUBJECT", "'回访张总'"},
                               {"PROCSTATE", "0"},
                               {"ISREMINDER", "0"},
                               {"CREATETIME", QStringLiteral("'%1 10:00:00'").arg(today)},
                               {"STARTTIME", QStringLiteral("'%1 09:00:00'").arg(today)},
                               {"ENDTIME", QStringLiteral("'%1 10:00:00'").arg(today)}});

    form->FindAction(QStringLiteral("ActOfficeLogList"))->trigger();
    auto *list = form->findChild<TFrmOfficeLogList *>();
    ASSERT_NE(list, nullptr);
    list->PageCtrlList->setCurrentWidget(list->tsBrowse);
    zelkor::widgets::DataGrid *grid = list->cxGrid1DBTableView1;
    const QString subject = QStringLiteral("SUBJECT"), state = QStringLiteral("PROCSTATE");
    // The old state has to be on show first; without this the check after the save could pass on a
    // list that never showed 待办.
    ASSERT_EQ(cellText(grid, subject, QStringLiteral("回访张总"), state), QStringLiteral("待办"));

    // The panel lists the to-do; a double click opens its card, where it is marked done.
    form->RightPanel->LoadToDos();
    // The callback runs while the double click below is still waiting on the modal card;
    // tbSaveClose both stores the state and ends that wait.
    ModalDriver<TFrmOfficeLogInfo> driver([](TFrmOfficeLogInfo *card) {
        PickText(card->EdtPROCSTATE, QStringLiteral("已完成"));
        card->tbSaveClose->trigger();
    });
    doubleClickCell(form->RightPanel->DBGridEh1, QStringLiteral("回访张总"));
    ASSERT_EQ(driver.windows, 1);
    // Checked in the database first, so a failure tells an unsaved card from a list that was not
    // brought up to date.
    EXPECT_EQ(LogValue(id, QStringLiteral("PROCSTATE")).toInt(), 2);
    EXPECT_EQ(cellText(grid, subject, QStringLiteral("回访张总"), state), QStringLiteral("已完成"))
        << "the open list shows the saved state without 查询";
    form.reset();
}

TEST_F(SavedAtOnce, AReminderSetOnTheCustomerCardShowsInTheCardsAndTheListsReminderGrids)
{
    f.execOnAccount(QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CLIENTSTATE, CREATEUSER, "
                                   "CREATEDATE, HANDOVERDATE) VALUES (7, 'C7', '华信贸易', '华信', '意向客户', 1, '%1 08:00:00', "
                                   "CURRENT_TIMESTAMP)").arg(today));
    // Numbers drawn from the sequence now start at 100, clear of customer 7, whose number was
    // written by hand.
    f.execOnAccount(QStringLiteral("ALTER SEQUENCE GEN_CLIENTINFO RESTART WITH 100"));
    ASSERT_TRUE(f.LogIn());
    // There is no main form in this test, so it logs in, opens the shared tables and registers
    // both sets of windows itself before CreateTab looks the list up by name.
    zelkor::client::OpenSharedTables(1);
    zelkor::client::RegisterCustomerWindows();
    zelkor::client::RegisterWorkWindows();
    std::unique_ptr<TFrmClientList> list(
        static_cast<TFrmClientList *>(zelkor::client::FormRegistry::CreateTab(QStringLiteral("TFrmClientList"))));
    ASSERT_NE(list, nullptr);
    // The unique_ptr owns the list; if closing deleted it as well, it would be destroyed twice.
    list->setAttribute(Qt::WA_DeleteOnClose, false);
    list->show();
    list->dxBLBFind->trigger();

    const struct {
        const char *name;
        QAction *open;
        const char *newCustomer;  // typed and saved on the card first; nullptr: the list's customer
        const char *subject;
    } cases[] = {
        {"a customer modified", list->dxBLBModify, nullptr, "回访华信"},
        {"a customer added and saved on the card", list->dxBLBAdd, "新华书店", "回访新华"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString subject = QString::fromUtf8(c.subject);
        // 修改 works on the current row of the shared table, so customer 7 is made current first.
        // The 增加 case needs no row.
        if (!c.newCustomer)
            ASSERT_TRUE(DM->dtClientInfo->locate({QStringLiteral("CLIENTID")}, {7}));
        // The placeholder makes the later isEmpty check fail if the card's callback never ran; an
        // empty start value would let it pass.
        QStringList shownBefore{QStringLiteral("?")}, shownAfter;
        QVariant customer;
        // This dialog opens from inside the card's callback, two modal windows deep, so its driver
        // has to exist before the card is opened.
        ModalDriver<Tfmreminder> reminderDriver([&](Tfmreminder *dialog) {
            dialog->EdtSUBJECT->setFocus();
            TypeText(dialog->EdtSUBJECT, subject);
            QTest::mouseClick(dialog->cxRadioGroup1->button(0), Qt::LeftButton);
            QTest::mouseClick(dialog->Button1, Qt::LeftButton);  // 保存
            QTest::mouseClick(dialog->Button2, Qt::LeftButton);  // 取消 closes
        });
        ModalDriver<TFrmClientInfo> cardDriver([&](TFrmClientInfo *card) {
            // A reminder needs a customer number to belong to, and a new customer has one only
            // after tbSave.
            if (c.newCustomer) {
                const QString name = QString::fromUtf8(c.newCustomer);
                for (const char *field : {"CLIENTNAME", "CABBR", "CLIENTNO"}) {
                    card->Editor(QLatin1String(field))->setFocus();
                    // The view compares characters, not pointers: CLIENTNO gets C900, while
                    // CLIENTNAME and CABBR get the customer's name.
                    TypeText(card->Editor(QLatin1String(field)), field == QByteArrayView("CLIENTNO") ? QStringLiteral("C900") : name);
                }
                PickText(qobject_cast<QComboBox *>(card->Editor(QStringLiteral("CLIENTFINISH"))),
                         QStringLiteral("了解客户需求-20%"));
                card->tbSave->trigger();
            }
            // Read while the card is open, when the shared table stands on its customer: 7 in the
            // first case, the newly saved one in the second.
            customer = DM->dtClientInfo->value(QStringLiteral("CLIENTID"));
            shownBefore = ColumnTexts(card->grdReminder, QStringLiteral("SUBJECT"));
            QTest::mouseClick(card->btnReminderAdd, Qt::LeftButton);
            shownAfter = ColumnTexts(card->grdReminder, QStringLiteral("SUBJECT"));
            card->tbClose->trigger();
        });
        c.open->trigger();
        ASSERT_EQ(cardDriver.windows, 1);
        ASSERT_EQ(reminderDriver.windows, 1);
        // A customer that was never read or has no number converts to 0 and stops the test here.
        ASSERT_TRUE(customer.toInt() > 0) << "the customer is saved";
        const auto stored = ReadRows(QStringLiteral("SELECT CLIENTID, ISREMINDER, DAYTYPE FROM OFFICELOGINFO WHERE SUBJECT = '%1'").arg(subject),
                                     {QStringLiteral("CLIENTID"), QStringLiteral("ISREMINDER"), QStringLiteral("DAYTYPE")});
        ASSERT_EQ(stored.size(), 1);
        // The reminder is a row of OFFICELOGINFO with ISREMINDER 1, tied to the customer by
        // CLIENTID; the first radio button gives 定时.
        EXPECT_EQ(stored[0], (QVariantList{customer.toInt(), 1, QStringLiteral("定时")}));
        EXPECT_TRUE(shownBefore.isEmpty());
        EXPECT_EQ(shownAfter, QStringList{subject});
        // The list's tab of the customer's logs shows it once the card is closed, without 查询.
        EXPECT_EQ(DM->dtClientInfo->value(QStringLiteral("CLIENTID")), customer);
        // Contains and not equals, because this tab may list other logs of the customer besides
        // the new reminder.
        EXPECT_TRUE(ColumnTexts(list->grdOfficeLog, QStringLiteral("SUBJECT")).contains(subject))
            << ColumnTexts(list->grdOfficeLog, QStringLiteral("SUBJECT")).join(QLatin1Char('|')).toStdString();
    }
}

} // namespace savedatonce_test
