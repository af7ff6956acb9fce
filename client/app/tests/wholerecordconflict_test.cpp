// Two operators on one record that has detail rows: the other operator saves
// a master field and a detail row while the person types over both in his
// card; his 保存 brings one conflict dialog for the whole record, each of
// its choices stores exactly what was chosen (read back from the database),
// and 取消 leaves the card as it was typed and stores nothing.
#include "client/collaboration/tfrmdocmgrinfo.h"
#include "client/collaboration/tfrm_buginfo.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/testing/celltyping.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modalboxanswerer.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/secondsession.h"
#include "client/framework/testing/uitesting.h"
#include "client/work/tfrmofficeloginfo.h"
#include "client/work/tfrmworkplaninfo.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/richtextcodec.h"
#include "platform/widgets/richtexteditor.h"
#include "conflictsweep.h"
#include "testserver.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextDocumentFragment>
#include <QLabel>
#include <QTextEdit>
#include <QToolBar>

#include <memory>

namespace wholerecordconflict_test {

using zelkor::client::TFrmSaveConflict;
using zelkor::client::TZKRDataInfo;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalBoxAnswerer;
using zelkor::client::testing::ModalDriver;
using zelkor::client::testing::SecondSession;
using zelkor::client::testing::TypeText;
using zelkor::server::testing::TestServer;

// What the person chooses in the dialog: for the master's field and for the detail row's.
struct Choice {
    // Goes into SCOPED_TRACE, so a failed check inside a loop says which choice it belongs to.
    const char *name;
    // True takes the value the other operator stored, false keeps what the person typed. A record
    // with several master fields follows this one flag for all of them, as SUBJECT and CONTENT of
    // the office log do.
    bool masterStored = false;
    bool detailStored = false;
    // The two flags above still pick radio buttons when this is set. The dialog is thus filled in
    // first and then left by 取消, and the checks show that picking alone stores nothing.
    bool cancel = false;
};
// The four combinations of master and detail, then 取消. The tests that loop over this table add the
// position n to their base ids, so five rows use for example logs 7100 to 7104; a longer table
// needs more free ids after each base.
const Choice kChoices[] = {
    {"您的输入", false, false, false},
    {"当前存储值", true, true, false},
    {"主表当前存储值，明细您的输入", true, false, false},
    {"主表您的输入，明细当前存储值", false, true, false},
    {"取消", false, false, true},
};

// Opens the record for editing and hands the card to the caller, whose unique_ptr destroys it at
// the end of each loop pass. Card must be the concrete form type, because the tests reach into its
// own editors and tables.
template <typename Card>
std::unique_ptr<Card> openCard(int id)
{
    auto card = std::make_unique<Card>();
    // The id and the mode are set before InitForm runs. The tests count the detail rows as soon as
    // this function returns, so the record has to be loaded by then.
    card->RecordID = id;
    card->Mode = TZKRDataInfo::ModeModify;
    card->InitForm();
    card->show();
    // Qt gives keyboard focus to widgets of the active window, and typeOver depends on the focus
    // arriving in the card's editor.
    QApplication::setActiveWindow(card.get());
    return card;
}

// Replaces what an editor holds as a person does: a click into it, Ctrl+A, then the text through the input method.
void typeOver(QWidget *editor, const QString &text)
{
    // The click goes to the editor widget itself, while the text area of a QTextEdit is its
    // separate viewport. For that reason the focus is set explicitly afterwards and does not
    // depend on the click.
    QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(5, 5));
    editor->setFocus(Qt::MouseFocusReason);
    // Selects the old text so that the typing replaces it. Without this, 我的主题 would be inserted
    // into 原主题 and the comparisons of whole texts would fail.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    TypeText(editor, text);
}

// Opens the grid's cell of the row and field as a double click does, types over it and presses Enter.
void typeIntoCell(zelkor::widgets::DataGrid *grid, int row, const QString &field, const QString &text)
{
    const QModelIndex cell = grid->model()->index(row, grid->columnOf(field));
    ASSERT_TRUE(cell.isValid()) << field.toStdString();
    grid->scrollTo(cell);
    const QPoint at = grid->visualRect(cell).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    QWidget *editor = grid->indexWidget(cell);
    if (!editor)
        editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr) << "the cell opens";
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    TypeText(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}

// Turns to every page that holds the widget, outermost first, as clicks on their tabs do.
void turnTo(TZKRDataInfo *card, QWidget *widget)
{
    // Each entry is a tab widget with the index of the page to turn to. The walk below goes from
    // the inside out and prepends, so the outermost tab widget ends up first.
    QList<std::pair<QTabWidget *, int>> clicks;
    // The walk stops at the card, or at the top of the parent chain if the widget is not inside
    // the card.
    for (QWidget *w = widget; w && w != card; w = w->parentWidget()) {
        // A QTabWidget keeps its pages in an internal stacked widget, so the tab widget is the
        // grandparent of a page and not its parent. qobject_cast yields null for other
        // grandparents, and also for a null one.
        auto *pages = w->parentWidget() ? qobject_cast<QTabWidget *>(w->parentWidget()->parentWidget()) : nullptr;
        // A grandchild of a tab widget need not be a page, as it may also be a part of the tab
        // bar; indexOf gives -1 for those and they are passed over.
        if (pages && pages->indexOf(w) >= 0)
            clicks.prepend({pages, pages->indexOf(w)});
    }
    // Outer pages come first because an inner tab bar has to be visible before its tab can be
    // clicked. A page that is already current is simply clicked again.
    for (const auto &[pages, i] : clicks)
        QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(i).center());
}

// Clicks the grid's row (its first shown cell).
void clickRow(zelkor::widgets::DataGrid *grid, int row, const QString &field)
{
    // The row is the position in the grid's model at this moment, not a record id, so it shifts
    // once a row has been deleted.
    const QModelIndex cell = grid->model()->index(row, grid->columnOf(field));
    // Brings the cell into view first; the centre of a cell scrolled out of sight would lie
    // outside the viewport and the click would miss it.
    grid->scrollTo(cell);
    // visualRect is in viewport coordinates, so the click has to go to the viewport and not to the
    // grid widget around it.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
}

// The dialog as the person reads and answers it: the captions of its lines,
// then a click on each line's choice and on 保存 or 取消.
struct DialogAnswer {
    // Text of the first column, row by row in the order shown. Some tests compare the whole list,
    // and so check the order of the lines and that no further line appears.
    QStringList captions;
    QStringList missing;  // choices the dialog did not offer
    QStringList boxes;    // the message boxes meanwhile
    // How many conflict dialogs came up during one save. The tests expect exactly 1: 0 would mean
    // that the conflict went unnoticed, 2 that master and details were asked about separately.
    int windows = 0;
};

// Runs press (the card's 保存) and answers every conflict dialog that comes
// up: the choice named stored_<name> for each name in storedOf, yours_ for the rest.
DialogAnswer answerConflicts(const std::function<void()> &press, const QStringList &storedOf,
                             const QStringList &yoursOf, bool cancel)
{
    // Filled by the handler below through a reference while press() runs, and completed with the
    // driver's own counts afterwards.
    DialogAnswer answer;
    // The driver is in place before press() is called, because the dialog has to be answered while
    // the save is still under way. If a second dialog came up, its captions would be appended to
    // those of the first.
    ModalDriver<TFrmSaveConflict> driver([&](TFrmSaveConflict *dialog) {
        for (int row = 0; row < dialog->gridConflict->rowCount(); ++row)
            answer.captions << dialog->gridConflict->item(row, 0)->text();
        // The buttons are found by object name, such as stored_SUBJECT or
        // yours_OFFICEPROBLEM_7200_DONE. A name that is not there is noted instead of ending the
        // test here, so the dialog still gets its closing click.
        const auto choose = [&](const QString &name) {
            auto *radio = dialog->findChild<QRadioButton *>(name);
            if (!radio) {
                answer.missing << name;
                return;
            }
            // Clicks near the left edge, at half height, where the round indicator is. A radio
            // button stretched wider than its text does not react in the empty space, so its
            // centre could miss.
            QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
        };
        // The choices are made in the cancelling case too, before the dialog is left.
        for (const QString &name : storedOf)
            choose(QStringLiteral("stored_") + name);
        for (const QString &name : yoursOf)
            choose(QStringLiteral("yours_") + name);
        // This click comes last because it ends the dialog; captions and choices must be done by
        // then.
        QTest::mouseClick(dialog->findChild<QPushButton *>(cancel ? QStringLiteral("btnCancel") : QStringLiteral("btnSave")),
                          Qt::LeftButton);
    });
    press();
    answer.windows = driver.windows;
    // Warnings come first and questions after them, whatever order they appeared in. The tests
    // compare this with an empty list, so the order does not matter to them.
    answer.boxes = driver.warnings + driver.questions;
    return answer;
}

// Reduces a stored document to its words: the bytes are decoded to HTML, the HTML to plain text,
// and white space at both ends is dropped. Formatting is lost here, so a bold and a plain version
// of one note give the same result.
QString documentText(const QVariant &stored)
{
    return QTextDocumentFragment::fromHtml(
               zelkor::widgets::DecodeRichText(stored.toByteArray()).content.html)
        .toPlainText()
        .trimmed();
}

// GoogleTest builds a new object for each test, so each has its own login and its own reading
// session. The loop passes within a test share them, which is why each pass works on ids of its
// own.
class WholeRecordConflict : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // working fixture and login.
        ASSERT_TRUE(f.ok());
        ASSERT_TRUE(f.LogIn());
    }
    // Opens a further session to the same server and account for the other operator. Each call
    // makes a new one that the caller owns, so its changes reach the database without passing
    // through the open card.
    std::unique_ptr<SecondSession> other()
    {
        auto session = std::make_unique<SecondSession>(f.port(), ClientFixture::accountName(), TestServer::kZhangId,
                                                       QStringLiteral("secret"));
        // EXPECT and not ASSERT, since the ASSERT macros return without a value and cannot be used
        // in a function that returns one.
        EXPECT_TRUE(session->ok());
        return session;
    }
    // Reads a row through the separate reading session, so the answer comes from what was stored
    // and not from the card. readerOn must have been called before. The tests take an empty map to
    // mean that the row is gone.
    QVariantMap stored(const QString &table, const QString &keyField, int key)
    {
        return m_reader->StoredRow(table, {{keyField, key}});
    }
    // Each test calls this first; until then m_reader is null and stored() cannot be used.
    void readerOn() { m_reader = other(); }

    // Declared before m_reader on purpose of order: members are destroyed in reverse, so the
    // reading session ends before the fixture whose port it is connected to.
    ClientFixture f;
    std::unique_ptr<SecondSession> m_reader;
};

// ---------------------------------------------------------------- office log with problems

TEST_F(WholeRecordConflict, OfficeLogWithProblems)
{
    readerOn();
    int n = 0;
    for (const Choice &choice : kChoices) {
        SCOPED_TRACE(choice.name);
        // First pass 7100 and 7200, last pass 7104 and 7204. The problem's id is also part of the
        // name under which the dialog offers its line.
        const int logId = 7100 + n, problemId = 7200 + n;
        ++n;
        // The insert gives no CONTENT, so the note's text comes from the two operators alone,
        // while SUBJECT and DONE start with a known original value.
        f.execOnAccount({QStringLiteral("INSERT INTO OFFICELOGINFO (ID, USERID, CREATETIME, PROCSTATE, ISREMINDER, SUBJECT, "
                                        "STARTTIME, ENDTIME) VALUES (%1, 1, '2026-01-05 09:00:00', 1, 0, '原主题', "
                                        "'2026-01-05 09:00:00', '2026-01-05 10:00:00')").arg(logId),
                         QStringLiteral("INSERT INTO OFFICEPROBLEM (ID, OFFICEID, PROBLEM, DONE) VALUES (%1, %2, '网络不稳定', "
                                        "'原方案')").arg(problemId).arg(logId)});
        // The card must be opened before the other operator saves. It then holds the original
        // values, and it is the difference between these and the stored ones that makes the
        // conflict.
        auto card = openCard<zelkor::client::TFrmOfficeLogInfo>(logId);
        ASSERT_EQ(card->dtOffProblem->rowCount(), 1);

        auto theirs = other();
        // The master row and the problem row are each read, changed and saved on their own, so the
        // card later faces two stored changes in two tables.
        ASSERT_TRUE(theirs->Read(QStringLiteral("OFFICELOGINFO"), {{QStringLiteral("ID"), logId}},
                                 SecondSession::Reading::ByParams, {{QStringLiteral("ID"), logId}}));
        theirs->Set(QStringLiteral("SUBJECT"), QStringLiteral("他的主题"));
        theirs->Set(QStringLiteral("CONTENT"), conflictsweep::DocumentOf(QStringLiteral("他的记事")));
        theirs->Save();
        ASSERT_TRUE(theirs->Read(QStringLiteral("OFFICEPROBLEM"), {{QStringLiteral("ID"), problemId}}));
        // Only DONE is changed here. PROBLEM keeps 网络不稳定, the text by which the dialog names the
        // row.
        theirs->Set(QStringLiteral("DONE"), QStringLiteral("他的方案"));
        theirs->Save();

        typeOver(card->EdtSUBJECT, QStringLiteral("我的主题"));
        typeOver(card->rve->rve, QStringLiteral("我的记事"));
        typeOver(card->EdtDONE, QStringLiteral("我的方案"));
        // For problem 7200 this gives OFFICEPROBLEM_7200_DONE: table, row id and field. The id
        // keeps apart the lines of several rows of one table.
        const QString detail = QStringLiteral("OFFICEPROBLEM_%1_DONE").arg(problemId);
        // Sorts the lines by the side to be chosen. For 主表当前存储值，明细您的输入, SUBJECT and CONTENT go to
        // storedOf and the problem's DONE goes to yoursOf.
        QStringList storedOf, yoursOf;
        (choice.masterStored ? storedOf : yoursOf) << QStringLiteral("SUBJECT") << QStringLiteral("CONTENT");
        (choice.detailStored ? storedOf : yoursOf) << detail;
        // Stands by during the save for plain message boxes; its list of texts must stay empty, so
        // the conflict dialog is the one thing that the person sees.
        ModalBoxAnswerer boxes;
        const DialogAnswer answer =
            answerConflicts([&] { card->tbSave->trigger(); }, storedOf, yoursOf, choice.cancel);

        EXPECT_EQ(answer.windows, 1) << "one dialog for the log and its problems";
        EXPECT_EQ(answer.missing, QStringList());
        EXPECT_EQ(answer.boxes, QStringList());
        // An exact list: the two fields of the log in this order, then the problem's field, named
        // by the problem's own text. An extra line for an unchanged field would fail here.
        EXPECT_EQ(answer.captions, (QStringList{QStringLiteral("日志主题"), QStringLiteral("记事本"),
                                                QStringLiteral("疑难问题「网络不稳定」的解决方案")}));
        EXPECT_EQ(boxes.texts(), QStringList());
        // Both rows are read after the dialog has closed, through the reading session, so the
        // checks below compare the database with the card.
        const QVariantMap log = stored(QStringLiteral("OFFICELOGINFO"), QStringLiteral("ID"), logId);
        const QVariantMap problem = stored(QStringLiteral("OFFICEPROBLEM"), QStringLiteral("ID"), problemId);
        // After 取消 the two sides must still differ: the database has the other operator's three
        // values and the card has the typed ones. The typing also still counts as unsaved, so it
        // can be saved later.
        if (choice.cancel) {
            EXPECT_EQ(log.value(QStringLiteral("SUBJECT")).toString(), QStringLiteral("他的主题"));
            EXPECT_EQ(problem.value(QStringLiteral("DONE")).toString(), QStringLiteral("他的方案"));
            EXPECT_EQ(conflictsweep::DocumentText(log.value(QStringLiteral("CONTENT"))), QStringLiteral("他的记事"));
            EXPECT_EQ(card->EdtSUBJECT->text(), QStringLiteral("我的主题")) << "取消 keeps the typing";
            EXPECT_EQ(card->rve->rve->toPlainText(), QStringLiteral("我的记事")) << "取消 keeps the typing";
            EXPECT_EQ(card->EdtDONE->toPlainText(), QStringLiteral("我的方案")) << "取消 keeps the typing";
            EXPECT_TRUE(card->HasUnsavedData());
            continue;
        }
        // The note follows the master's flag because CONTENT was put into the same list as SUBJECT
        // above.
        const QString note = choice.masterStored ? QStringLiteral("他的记事") : QStringLiteral("我的记事");
        EXPECT_EQ(conflictsweep::DocumentText(log.value(QStringLiteral("CONTENT"))), note);
        EXPECT_EQ(card->rve->rve->toPlainText(), note) << "the card shows what is stored";
        const QString subject = choice.masterStored ? QStringLiteral("他的主题") : QStringLiteral("我的主题");
        const QString done = choice.detailStored ? QStringLiteral("他的方案") : QStringLiteral("我的方案");
        EXPECT_EQ(log.value(QStringLiteral("SUBJECT")).toString(), subject);
        EXPECT_EQ(problem.value(QStringLiteral("DONE")).toString(), done);
        // Neither side touched this field; settling the conflict on DONE must leave the rest of
        // the row as it was.
        EXPECT_EQ(problem.value(QStringLiteral("PROBLEM")).toString(), QStringLiteral("网络不稳定"));
        EXPECT_EQ(card->EdtSUBJECT->text(), subject) << "the card shows what is stored";
        EXPECT_EQ(card->EdtDONE->toPlainText(), done) << "the card shows what is stored";
        // This holds for the other operator's values as well: taking them into the card must not
        // leave them behind as a change still to be saved.
        EXPECT_FALSE(card->HasUnsavedData());
    }
}

// The other operator deletes the problem the person is changing: one line
// for the row; 您的输入 stores it again (a new row of the log), 当前存储值
// lets it go, 取消 stores nothing and keeps the typing.
TEST_F(WholeRecordConflict, ProblemChangedHereAndDeletedThere)
{
    readerOn();
    // There is no mixed case here, as the whole row is a single line in the dialog and the master
    // is not changed by anyone.
    const struct {
        const char *name;
        bool keepMine;
        bool cancel;
    } cases[] = {{"您的输入", true, false}, {"当前存储值", false, false}, {"取消", false, true}};
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The ids start at 7150 and 7250, apart from those of the test before, which works on the
        // same two tables.
        const int logId = 7150 + n, problemId = 7250 + n;
        ++n;
        f.execOnAccount({QStringLiteral("INSERT INTO OFFICELOGINFO (ID, USERID, CREATETIME, PROCSTATE, ISREMINDER, SUBJECT, "
                                        "STARTTIME, ENDTIME) VALUES (%1, 1, '2026-01-05 09:00:00', 1, 0, '原主题', "
                                        "'2026-01-05 09:00:00', '2026-01-05 10:00:00')").arg(logId),
                         QStringLiteral("INSERT INTO OFFICEPROBLEM (ID, OFFICEID, PROBLEM, DONE) VALUES (%1, %2, '网络不稳定', "
                                        "'原方案')").arg(problemId).arg(logId)});
        auto card = openCard<zelkor::client::TFrmOfficeLogInfo>(logId);
        ASSERT_EQ(card->dtOffProblem->rowCount(), 1);
        // The session lives until the end of this statement. The row is deleted after the card has
        // loaded it, so the card still shows a problem that the database no longer has.
        other()->Execute(QStringLiteral("DELETE FROM OFFICEPROBLEM WHERE ID = %1").arg(problemId));

        typeOver(card->EdtDONE, QStringLiteral("我的方案"));
        // Without a field name, for example OFFICEPROBLEM_7250, since the question is about the
        // row as a whole and not about one of its values.
        const QString row = QStringLiteral("OFFICEPROBLEM_%1").arg(problemId);
        const DialogAnswer answer =
            answerConflicts([&] { card->tbSave->trigger(); }, c.keepMine ? QStringList() : QStringList{row},
                            c.keepMine ? QStringList{row} : QStringList(), c.cancel);
        EXPECT_EQ(answer.windows, 1) << "the row the other deleted is asked about";
        EXPECT_EQ(answer.missing, QStringList());
        EXPECT_EQ(answer.boxes, QStringList());
        EXPECT_EQ(answer.captions, QStringList{QStringLiteral("疑难问题「网络不稳定」")});
        // The rows are looked up by the log they belong to and not by the problem's id, because a
        // problem that is stored again comes back as a new row.
        zelkor::data::MemTable rows;
        ASSERT_TRUE(zelkor::client::OpenTableBySQL(
            QStringLiteral("SELECT PROBLEM, DONE FROM OFFICEPROBLEM WHERE OFFICEID = %1").arg(logId), &rows));
        // After 取消 the other operator's deletion stands, so the log has no row in the database,
        // while the typed text is still in the card.
        if (c.cancel) {
            EXPECT_EQ(rows.rowCount(), 0);
            EXPECT_EQ(card->EdtDONE->toPlainText(), QStringLiteral("我的方案")) << "取消 keeps the typing";
            continue;
        }
        if (c.keepMine) {
            ASSERT_EQ(rows.rowCount(), 1) << "stored again as a new row of the log";
            // The person typed only DONE. The new row must carry PROBLEM too, which by now can
            // come only from what the card had loaded.
            EXPECT_EQ(rows.value(QStringLiteral("PROBLEM")).toString(), QStringLiteral("网络不稳定"));
            EXPECT_EQ(rows.value(QStringLiteral("DONE")).toString(), QStringLiteral("我的方案"));
            EXPECT_EQ(card->dtOffProblem->rowCount(), 1);
        } else {
            EXPECT_EQ(rows.rowCount(), 0);
            // The row has to leave the grid as well, or the card would go on showing a problem
            // that is not stored.
            EXPECT_EQ(card->dtOffProblem->rowCount(), 0) << "the grid shows what is stored";
        }
        EXPECT_FALSE(card->HasUnsavedData());
    }
}

// ---------------------------------------------------------------- plan with items

// Both change 附加文本1 and a pending item's content; the other also changed a
// second item, which the person deletes: the dialog shows that row as changed
// by the other, and 当前存储值 keeps it with the other's content.
TEST_F(WholeRecordConflict, PlanWithItems)
{
    readerOn();
    int n = 0;
    for (const Choice &choice : kChoices) {
        SCOPED_TRACE(choice.name);
        // Two items per plan, so the ids advance by two: the first pass has 7400 and 7401, the
        // last has 7408 and 7409, and no two passes share an item.
        const int planId = 7300 + n, itemA = 7400 + 2 * n, itemB = itemA + 1;
        ++n;
        f.execOnAccount({QStringLiteral("INSERT INTO WORKPLANINFO (ID, USERID, CREATEDATE, PLANTYPE, PLANSUBJECT, STARTTIME, "
                                        "ENDTIME, CURPHASENUM, EXTEXT1) VALUES (%1, 1, '2026-01-05 09:00:00', 3, '日计划', "
                                        "'2026-01-05 00:00:00', '2026-01-05 00:00:00', 0, '原附加')").arg(planId),
                         QStringLiteral("INSERT INTO WORKDETAILINFOOLD (ID, WORKID, WORKTYPE, DETAILCONTEXT, STATE) "
                                        "VALUES (%1, %2, 0, '原内容甲', 1)").arg(itemA).arg(planId),
                         QStringLiteral("INSERT INTO WORKDETAILINFOOLD (ID, WORKID, WORKTYPE, DETAILCONTEXT, STATE) "
                                        "VALUES (%1, %2, 0, '原内容乙', 1)").arg(itemB).arg(planId)});
        // Opened before the other operator's session changes anything, so the card has the
        // original content of both items.
        auto card = openCard<zelkor::client::TFrmWorkPlanInfo>(planId);
        ASSERT_EQ(card->dtWorkPlanDetail->rowCount(), 2);

        auto theirs = other();
        ASSERT_TRUE(theirs->Read(QStringLiteral("WORKPLANINFO"), {{QStringLiteral("ID"), planId}},
                                 SecondSession::Reading::ByParams, {{QStringLiteral("ID"), planId}}));
        theirs->Set(QStringLiteral("EXTEXT1"), QStringLiteral("他的附加"));
        theirs->Save();
        // Gives item A the text 他的内容甲 and item B the text 他的内容乙. Each item is read just before it
        // is changed, so Set and Save apply to that row.
        for (const auto &[item, text] : {std::pair(itemA, QStringLiteral("他的内容甲")), std::pair(itemB, QStringLiteral("他的内容乙"))}) {
            ASSERT_TRUE(theirs->Read(QStringLiteral("WORKDETAILINFOOLD"), {{QStringLiteral("ID"), item}},
                                     SecondSession::Reading::ByParams, {{QStringLiteral("WORKID"), planId}}));
            theirs->Set(QStringLiteral("DETAILCONTEXT"), text);
            theirs->Save();
        }

        auto *extra = card->findChild<QLineEdit *>(QStringLiteral("EdtEXTEXT1"));
        ASSERT_NE(extra, nullptr);
        // The field and the item grid may lie on different pages, so the page is turned before
        // each of them is used; a hidden editor could not take the click.
        turnTo(card.get(), extra);
        typeOver(extra, QStringLiteral("我的附加"));
        turnTo(card.get(), card->cxGridDetail);
        // The editor below the grid works on the selected row, so item A is selected before its
        // content is typed over.
        clickRow(card->cxGridDetail, 0, QStringLiteral("DETAILCONTEXT"));
        typeOver(card->EdtDETAILCONTEXT, QStringLiteral("我的内容甲"));
        // Selects item B for the deletion. With row 0 still selected the button would delete the
        // item that was just edited.
        clickRow(card->cxGridDetail, 1, QStringLiteral("DETAILCONTEXT"));
        {
            // Answers the confirmation of the deletion. The block ends this driver before the
            // save, where another driver has to answer the conflict dialog.
            ModalDriver<QDialog> yes;
            QTest::mouseClick(card->BtnDelDetail, Qt::LeftButton);
            ASSERT_EQ(yes.questions, QStringList{QStringLiteral("您确认要删除当前计划明细吗？")});
        }
        // The row has left the card's table but not yet the database; the deletion is carried out
        // by the save at the earliest.
        ASSERT_EQ(card->dtWorkPlanDetail->rowCount(), 1);

        // Item A is asked about by field, as in WORKDETAILINFOOLD_7400_DETAILCONTEXT, since both
        // sides gave it new content. Item B is asked about as a row, since one side deleted it.
        const QString detailA = QStringLiteral("WORKDETAILINFOOLD_%1_DETAILCONTEXT").arg(itemA);
        const QString rowB = QStringLiteral("WORKDETAILINFOOLD_%1").arg(itemB);
        // The detail flag decides both items together. With stored chosen, A takes the other
        // operator's text and B stays; with yours chosen, A gets the typed text and B is deleted.
        QStringList storedOf, yoursOf;
        (choice.masterStored ? storedOf : yoursOf) << QStringLiteral("EXTEXT1");
        (choice.detailStored ? storedOf : yoursOf) << detailA << rowB;
        const DialogAnswer answer =
            answerConflicts([&] { card->tbSave->trigger(); }, storedOf, yoursOf, choice.cancel);

        EXPECT_EQ(answer.windows, 1) << "one dialog for the plan and its items";
        EXPECT_EQ(answer.missing, QStringList());
        EXPECT_EQ(answer.boxes, QStringList());
        // The three lines are looked for one by one, so this test does not fix their order or rule
        // out further lines.
        EXPECT_TRUE(answer.captions.contains(QStringLiteral("附加文本1"))) << answer.captions.join('|').toStdString();
        // The edited item is named by the text now in the card, 我的内容甲.
        EXPECT_TRUE(answer.captions.contains(QStringLiteral("待确认计划明细「我的内容甲」的计划内容")))
            << answer.captions.join('|').toStdString();
        // The deleted item is named by the content the card had loaded, 原内容乙, and not by the other
        // operator's 他的内容乙.
        EXPECT_TRUE(answer.captions.contains(QStringLiteral("待确认计划明细「原内容乙」")))
            << "the deleted item the other changed is shown, not dropped: " << answer.captions.join('|').toStdString();
        const QVariantMap plan = stored(QStringLiteral("WORKPLANINFO"), QStringLiteral("ID"), planId);
        const QVariantMap a = stored(QStringLiteral("WORKDETAILINFOOLD"), QStringLiteral("ID"), itemA);
        const QVariantMap b = stored(QStringLiteral("WORKDETAILINFOOLD"), QStringLiteral("ID"), itemB);
        // The database keeps the other operator's three values, item B included, while the card
        // keeps both kinds of pending work: the typed texts and the deletion.
        if (choice.cancel) {
            EXPECT_EQ(plan.value(QStringLiteral("EXTEXT1")).toString(), QStringLiteral("他的附加"));
            EXPECT_EQ(a.value(QStringLiteral("DETAILCONTEXT")).toString(), QStringLiteral("他的内容甲"));
            EXPECT_EQ(b.value(QStringLiteral("DETAILCONTEXT")).toString(), QStringLiteral("他的内容乙"));
            EXPECT_EQ(extra->text(), QStringLiteral("我的附加")) << "取消 keeps the typing";
            EXPECT_EQ(card->dtWorkPlanDetail->rowCount(), 1) << "取消 keeps the deletion pending";
            // Selects item A again, because the editor shows the content of the selected row.
            clickRow(card->cxGridDetail, 0, QStringLiteral("DETAILCONTEXT"));
            EXPECT_EQ(card->EdtDETAILCONTEXT->text(), QStringLiteral("我的内容甲")) << "取消 keeps the typing";
            continue;
        }
        EXPECT_EQ(plan.value(QStringLiteral("EXTEXT1")).toString(),
                  choice.masterStored ? QStringLiteral("他的附加") : QStringLiteral("我的附加"));
        EXPECT_EQ(a.value(QStringLiteral("DETAILCONTEXT")).toString(),
                  choice.detailStored ? QStringLiteral("他的内容甲") : QStringLiteral("我的内容甲"));
        if (choice.detailStored)
            EXPECT_EQ(b.value(QStringLiteral("DETAILCONTEXT")).toString(), QStringLiteral("他的内容乙"));
        else
            EXPECT_TRUE(b.isEmpty()) << "您的输入 deletes the row";
        // With the stored side chosen the deleted item returns to the grid, giving 2 rows;
        // otherwise the edited item remains alone.
        EXPECT_EQ(card->dtWorkPlanDetail->rowCount(), choice.detailStored ? 2 : 1) << "the grid shows what is stored";
        // Compared with the value just read from the database, so it holds for either choice of
        // the master's field.
        EXPECT_EQ(extra->text(), plan.value(QStringLiteral("EXTEXT1")).toString());
    }
}

// The person deletes a plan item that the other operator changed meanwhile,
// and changes nothing else: no refusal of the server would tell, yet the
// dialog shows the row as changed by the other before anything is deleted.
TEST_F(WholeRecordConflict, PlanItemDeletedHereAndChangedThere)
{
    readerOn();
    // The two answers for the row are to delete it after all or to keep it as the other operator
    // stored it. As nothing else was changed, the dialog has one line.
    const struct {
        const char *name;
        bool keepTheirs;
        bool cancel;
    } cases[] = {{"删除此行", false, false}, {"当前存储值", true, false}, {"取消", false, true}};
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The ids start at 7350 and 7450, clear of the plans 7300 to 7304 and the items 7400 to
        // 7409 used by the test before.
        const int planId = 7350 + n, item = 7450 + n;
        ++n;
        f.execOnAccount({QStringLiteral("INSERT INTO WORKPLANINFO (ID, USERID, CREATEDATE, PLANTYPE, PLANSUBJECT, STARTTIME, "
                                        "ENDTIME, CURPHASENUM) VALUES (%1, 1, '2026-01-05 09:00:00', 3, '日计划', "
                                        "'2026-01-05 00:00:00', '2026-01-05 00:00:00', 0)").arg(planId),
                         QStringLiteral("INSERT INTO WORKDETAILINFOOLD (ID, WORKID, WORKTYPE, DETAILCONTEXT, STATE) "
                                        "VALUES (%1, %2, 0, '原内容', 1)").arg(item).arg(planId)});
        // The card loads the item with 原内容 before the other operator changes it. That is the state
        // against which the stored row is found to be changed.
        auto card = openCard<zelkor::client::TFrmWorkPlanInfo>(planId);
        auto theirs = other();
        ASSERT_TRUE(theirs->Read(QStringLiteral("WORKDETAILINFOOLD"), {{QStringLiteral("ID"), item}},
                                 SecondSession::Reading::ByParams, {{QStringLiteral("WORKID"), planId}}));
        theirs->Set(QStringLiteral("DETAILCONTEXT"), QStringLiteral("他的内容"));
        theirs->Save();

        clickRow(card->cxGridDetail, 0, QStringLiteral("DETAILCONTEXT"));
        {
            // The confirmation is answered without looking at its text; the row count after the
            // block shows that the deletion was accepted.
            ModalDriver<QDialog> yes;
            QTest::mouseClick(card->BtnDelDetail, Qt::LeftButton);
        }
        ASSERT_EQ(card->dtWorkPlanDetail->rowCount(), 0);
        const QString row = QStringLiteral("WORKDETAILINFOOLD_%1").arg(item);
        const DialogAnswer answer =
            answerConflicts([&] { card->tbSave->trigger(); }, c.keepTheirs ? QStringList{row} : QStringList(),
                            c.keepTheirs ? QStringList() : QStringList{row}, c.cancel);
        EXPECT_EQ(answer.windows, 1) << "the deletion of a row the other changed is asked";
        EXPECT_EQ(answer.missing, QStringList());
        EXPECT_EQ(answer.captions, QStringList{QStringLiteral("待确认计划明细「原内容」")});
        // The variable hides the method of the same name from its own initializer onwards, so the
        // call has to be written with this->.
        const QVariantMap stored = this->stored(QStringLiteral("WORKDETAILINFOOLD"), QStringLiteral("ID"), item);
        // Both outcomes leave the other operator's content in the database, but the grid differs:
        // after 取消 the row stays deleted in the card (0 rows), after 当前存储值 it is back (1 row).
        if (c.cancel || c.keepTheirs) {
            EXPECT_EQ(stored.value(QStringLiteral("DETAILCONTEXT")).toString(), QStringLiteral("他的内容"));
            EXPECT_EQ(card->dtWorkPlanDetail->rowCount(), c.cancel ? 0 : 1);
        } else {
            EXPECT_TRUE(stored.isEmpty()) << "删除此行 deletes it";
        }
        // The editor must show the other operator's text and not the 原内容 loaded at first, so the
        // row is brought back from the database and not just undeleted.
        if (c.keepTheirs) {
            EXPECT_EQ(card->EdtDETAILCONTEXT->text(), QStringLiteral("他的内容")) << "the row comes back as stored";
            EXPECT_FALSE(card->HasUnsavedData());
        }
    }
}

// ---------------------------------------------------------------- document with files

TEST_F(WholeRecordConflict, DocumentWithFiles)
{
    readerOn();
    int n = 0;
    for (const Choice &choice : kChoices) {
        SCOPED_TRACE(choice.name);
        // Document and file ids advance together, from 7500 with 7600 up to 7504 with 7604.
        const int docId = 7500 + n, fileId = 7600 + n;
        ++n;
        f.execOnAccount({QStringLiteral("INSERT INTO DOCMGRINFO (ID, USERID, CREATEDATE, DOCTYPE, DOCSUBJECT, SAFELEVEL, NOTE) "
                                        "VALUES (%1, 1, '2026-01-05 09:00:00', '01', '合同文档', 0, '原备注')").arg(docId),
                         QStringLiteral("INSERT INTO DOCDETAILINFO (ID, DOCID, CREATETIME, DOCNAME, DOCKIND, DOCPATHNAME, "
                                        "DOCNOTE) VALUES (%1, %2, '2026-01-05 09:00:00', '合同.txt', '合同', "
                                        "'\\x\\合同.txt', '原说明')")
                             .arg(fileId).arg(docId)});
        // Opened before both changes of the other operator, so the card still has 原备注 and 原说明 when
        // the person starts to type.
        auto card = openCard<zelkor::client::TFrmDocMgrInfo>(docId);
        ASSERT_EQ(card->dtDocDetailInfo->rowCount(), 1);

        auto theirs = other();
        ASSERT_TRUE(theirs->Read(QStringLiteral("DOCMGRINFO"), {{QStringLiteral("ID"), docId}},
                                 SecondSession::Reading::ByParams, {{QStringLiteral("ID"), docId}}));
        theirs->Set(QStringLiteral("NOTE"), QStringLiteral("他的备注"));
        theirs->Save();
        // The file row is selected by its own id, while the parameter passed with the reading is
        // the document's id.
        ASSERT_TRUE(theirs->Read(QStringLiteral("DOCDETAILINFO"), {{QStringLiteral("ID"), fileId}},
                                 SecondSession::Reading::ByParams, {{QStringLiteral("DOCID"), docId}}));
        theirs->Set(QStringLiteral("DOCNOTE"), QStringLiteral("他的说明"));
        theirs->Save();

        typeOver(card->EdtNote, QStringLiteral("我的备注"));
        // The file's note is typed in the grid cell itself. Leaving the cell with Enter ends the
        // editing, so the text belongs to the row before the save begins.
        zelkor::client::testing::TypeIntoCell(card->cxGridDBTableView2, QStringLiteral("DOCNOTE"), QStringLiteral("我的说明"),
                                              zelkor::client::testing::CellOpening::DoubleClick,
                                              zelkor::client::testing::CellLeaving::Enter);
        // For file 7600 this is DOCDETAILINFO_7600_DOCNOTE, built in the same way as for the other
        // detail tables.
        const QString detail = QStringLiteral("DOCDETAILINFO_%1_DOCNOTE").arg(fileId);
        QStringList storedOf, yoursOf;
        (choice.masterStored ? storedOf : yoursOf) << QStringLiteral("NOTE");
        (choice.detailStored ? storedOf : yoursOf) << detail;
        const DialogAnswer answer =
            answerConflicts([&] { card->tbSave->trigger(); }, storedOf, yoursOf, choice.cancel);

        EXPECT_EQ(answer.windows, 1) << "one dialog for the document and its files";
        EXPECT_EQ(answer.missing, QStringList());
        EXPECT_EQ(answer.boxes, QStringList());
        EXPECT_TRUE(answer.captions.contains(QStringLiteral("文档备注"))) << answer.captions.join('|').toStdString();
        // The caption calls the row 合同, as DOCKIND reads, while DOCNAME holds 合同.txt.
        EXPECT_TRUE(answer.captions.contains(QStringLiteral("文档明细「合同」的备注")))
            << answer.captions.join('|').toStdString();
        const QVariantMap doc = stored(QStringLiteral("DOCMGRINFO"), QStringLiteral("ID"), docId);
        const QVariantMap file = stored(QStringLiteral("DOCDETAILINFO"), QStringLiteral("ID"), fileId);
        // After 取消 the typed file note is read from the separate editor EdtDOCNOTE although it was
        // typed in the grid, so both must show the same row.
        if (choice.cancel) {
            EXPECT_EQ(doc.value(QStringLiteral("NOTE")).toString(), QStringLiteral("他的备注"));
            EXPECT_EQ(file.value(QStringLiteral("DOCNOTE")).toString(), QStringLiteral("他的说明"));
            EXPECT_EQ(card->EdtNote->toPlainText(), QStringLiteral("我的备注")) << "取消 keeps the typing";
            EXPECT_EQ(card->EdtDOCNOTE->text(), QStringLiteral("我的说明")) << "取消 keeps the typing";
            continue;
        }
        const QString note = choice.masterStored ? QStringLiteral("他的备注") : QStringLiteral("我的备注");
        const QString fileNote = choice.detailStored ? QStringLiteral("他的说明") : QStringLiteral("我的说明");
        EXPECT_EQ(doc.value(QStringLiteral("NOTE")).toString(), note);
        EXPECT_EQ(file.value(QStringLiteral("DOCNOTE")).toString(), fileNote);
        // Nobody changed the file's name; it must survive whichever note is stored.
        EXPECT_EQ(file.value(QStringLiteral("DOCNAME")).toString(), QStringLiteral("合同.txt"));
        EXPECT_EQ(card->EdtNote->toPlainText(), note);
        EXPECT_EQ(card->EdtDOCNOTE->text(), fileNote);
        // Checked for all four ways of saving, so the card has nothing pending even when it took
        // over the other operator's values.
        EXPECT_FALSE(card->HasUnsavedData());
    }
}

// ---------------------------------------------------------------- bug with its documents

// The bug's documents are kept in its own row: both change the subject and
// the document 修改后界面; one dialog, and what is chosen for the document is
// what is stored and shown.
TEST_F(WholeRecordConflict, BugWithItsDocuments)
{
    readerOn();
    int n = 0;
    for (const Choice &choice : kChoices) {
        SCOPED_TRACE(choice.name);
        const int bugId = 7700 + n;
        ++n;
        // The one arg call fills both places of %1, so the first bug has BUGID 7700 and BUGNO
        // B7700. The original text goes into BUGDETAILOLD, and BUGDETAIL, which both operators
        // change, is not given.
        f.execOnAccount(QStringLiteral("INSERT INTO BUGINFO (BUGID, BUGNO, CREATERID, CREATETIME, BUGSUBJECT, STATE, BUGTYPENAME, "
                                       "BUGDATA, BUGDETAILOLD) VALUES (%1, 'B%1', 1, '2026-03-02 09:00:00', '原主题', 0, '定制', '功能点', "
                                       "'原界面')")
                            .arg(bugId));
        auto card = openCard<zelkor::client::TFrm_Buginfo>(bugId);

        auto theirs = other();
        // The key column of this table is BUGID, but the parameter passed along is called ID; both
        // carry the same number.
        ASSERT_TRUE(theirs->Read(QStringLiteral("BUGINFO"), {{QStringLiteral("BUGID"), bugId}},
                                 SecondSession::Reading::ByParams, {{QStringLiteral("ID"), bugId}}));
        theirs->Set(QStringLiteral("BUGSUBJECT"), QStringLiteral("他的主题"));
        theirs->Set(QStringLiteral("BUGDETAIL"), conflictsweep::DocumentOf(QStringLiteral("他的界面")));
        theirs->Save();

        typeOver(card->cxBugSubject, QStringLiteral("我的主题"));
        // The editor is on a page of its own, so the page that holds rvenew is turned to before
        // the text goes into the rve inside it.
        turnTo(card.get(), card->rvenew);
        typeOver(card->rvenew->rve, QStringLiteral("我的界面"));
        // Both fields are in one row here, so the flags for master and detail choose between two
        // columns. The mixed choices must then store a row that takes one value from each
        // operator.
        QStringList storedOf, yoursOf;
        (choice.masterStored ? storedOf : yoursOf) << QStringLiteral("BUGSUBJECT");
        (choice.detailStored ? storedOf : yoursOf) << QStringLiteral("BUGDETAIL");
        const DialogAnswer answer =
            answerConflicts([&] { card->tbSave->trigger(); }, storedOf, yoursOf, choice.cancel);

        EXPECT_EQ(answer.windows, 1) << "one dialog for the bug and its documents";
        EXPECT_EQ(answer.missing, QStringList());
        EXPECT_EQ(answer.boxes, QStringList());
        // Of five documents the one both changed goes by its page's title.
        EXPECT_EQ(answer.captions, (QStringList{QStringLiteral("项目主题"), QStringLiteral("修改后界面")}));
        const QVariantMap bug = stored(QStringLiteral("BUGINFO"), QStringLiteral("BUGID"), bugId);
        // The stored row keeps both of the other operator's values, and the subject and the
        // document in the card both keep the typing.
        if (choice.cancel) {
            EXPECT_EQ(bug.value(QStringLiteral("BUGSUBJECT")).toString(), QStringLiteral("他的主题"));
            EXPECT_EQ(conflictsweep::DocumentText(bug.value(QStringLiteral("BUGDETAIL"))), QStringLiteral("他的界面"));
            EXPECT_EQ(card->cxBugSubject->text(), QStringLiteral("我的主题")) << "取消 keeps the typing";
            EXPECT_EQ(card->rvenew->rve->toPlainText(), QStringLiteral("我的界面")) << "取消 keeps the typing";
            continue;
        }
        const QString subject = choice.masterStored ? QStringLiteral("他的主题") : QStringLiteral("我的主题");
        const QString screen = choice.detailStored ? QStringLiteral("他的界面") : QStringLiteral("我的界面");
        EXPECT_EQ(bug.value(QStringLiteral("BUGSUBJECT")).toString(), subject);
        // BUGDETAIL holds an encoded document, so its words are compared and not its bytes.
        EXPECT_EQ(conflictsweep::DocumentText(bug.value(QStringLiteral("BUGDETAIL"))), screen);
        EXPECT_EQ(card->cxBugSubject->text(), subject);
        EXPECT_EQ(card->rvenew->rve->toPlainText(), screen) << "the document shows what is stored";
        EXPECT_FALSE(card->HasUnsavedData());
    }
}

} // namespace wholerecordconflict_test

namespace wholerecordconflict_test {

// ---------------------------------------------------------------- formatting alone

// One side made the note bold and nothing else, the other changed its words:
// the dialog says which version differs only in its formatting, since its
// plain text reads like the note as read; 您的输入 then stores the bold note.
TEST_F(WholeRecordConflict, AVersionThatDiffersOnlyInFormattingIsSaidSo)
{
    readerOn();
    const QString read = QStringLiteral("原来的记事");
    // The same words as in read, set in bold. Stripped of formatting the two are equal, so the
    // dialog cannot tell them apart by plain text.
    const QByteArray boldRead = zelkor::widgets::EncodeRichText({QStringLiteral("<p><b>原来的记事</b></p>"), {}});
    // Each side is the bold one once. The expected cells show that 格式不同 is added to the version
    // with the same words as the original, and not to the one with new words.
    const struct {
        const char *name;
        bool mineBold;            // else the person types new words
        QByteArray theirs;        // what the other operator stores
        QStringList shown;        // 您的输入, 当前存储值, 原值
    } cases[] = {
        {"mine bold, theirs new words", true, conflictsweep::DocumentOf(QStringLiteral("他的记事")),
         {QStringLiteral("原来的记事（格式不同）"), QStringLiteral("他的记事"), read}},
        {"mine new words, theirs bold", false, boldRead,
         {QStringLiteral("我的记事"), QStringLiteral("原来的记事（格式不同）"), read}},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The logs 7300 and 7301. The plans of an earlier test use these numbers too, but in
        // another table.
        const int logId = 7300 + n++;
        f.execOnAccount({QStringLiteral("INSERT INTO OFFICELOGINFO (ID, USERID, CREATETIME, PROCSTATE, ISREMINDER, SUBJECT, "
                                        "STARTTIME, ENDTIME) VALUES (%1, 1, '2026-01-05 09:00:00', 1, 0, '记事', "
                                        "'2026-01-05 09:00:00', '2026-01-05 10:00:00')").arg(logId)});
        {
            // The original note is stored through a session, since it has to be an encoded
            // document. It must be saved before the card opens, as this text becomes the 原值 of the
            // conflict.
            auto first = other();
            ASSERT_TRUE(first->Read(QStringLiteral("OFFICELOGINFO"), {{QStringLiteral("ID"), logId}},
                                    SecondSession::Reading::ByParams, {{QStringLiteral("ID"), logId}}));
            first->Set(QStringLiteral("CONTENT"), conflictsweep::DocumentOf(read));
            first->Save();
        }
        auto card = openCard<zelkor::client::TFrmOfficeLogInfo>(logId);
        // Makes sure that the card starts from the common original; otherwise the expected 原值
        // column would mean nothing.
        ASSERT_EQ(card->rve->rve->toPlainText(), read);

        // A new session reads the row again, so this change builds on the note that was just
        // saved.
        auto theirs = other();
        ASSERT_TRUE(theirs->Read(QStringLiteral("OFFICELOGINFO"), {{QStringLiteral("ID"), logId}},
                                 SecondSession::Reading::ByParams, {{QStringLiteral("ID"), logId}}));
        theirs->Set(QStringLiteral("CONTENT"), c.theirs);
        theirs->Save();

        QTextEdit *note = card->rve->rve;
        if (c.mineBold) {
            // The text must be selected but not retyped, so typeOver cannot be used. The click
            // goes to the viewport, which is where a QTextEdit takes its mouse events.
            QTest::mouseClick(note->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
            QTest::keyClick(note, Qt::Key_A, Qt::ControlModifier);
            // An action has no place of its own to click, so the button that the toolbar made for
            // it is looked up.
            QWidget *bold = card->rve->StandardToolBar->widgetForAction(card->rve->BoldButton);
            ASSERT_NE(bold, nullptr);
            QTest::mouseClick(bold, Qt::LeftButton);
            // Confirms that the click took effect before the save; without the bold the person's
            // note would equal the original and there would be no conflict to show.
            ASSERT_TRUE(note->textCursor().charFormat().fontWeight() > QFont::Normal) << "the note is bold";
        } else {
            typeOver(note, QStringLiteral("我的记事"));
        }

        QStringList shown;
        ModalBoxAnswerer boxes;
        // answerConflicts records captions and clicks choices. This test needs the contents of the
        // three version cells and leaves the choices untouched, so it has a handler of its own.
        ModalDriver<TFrmSaveConflict> dialog([&](TFrmSaveConflict *conflict) {
            QTableWidget *grid = conflict->gridConflict;
            for (int row = 0; row < grid->rowCount(); ++row) {
                if (grid->item(row, 0)->text() != QStringLiteral("记事本"))
                    continue;
                // Columns 1 to 3 are read from left to right, giving 您的输入, 当前存储值 and 原值 in the
                // order of the expected list. Column 0 is the caption.
                for (int column = 1; column < 4; ++column) {
                    QWidget *cell = grid->cellWidget(row, column);
                    const auto *box = cell->findChild<QTextEdit *>();
                    const auto *radio = cell->findChild<QRadioButton *>();
                    const auto *label = cell->findChild<QLabel *>();
                    // A cell may hold several of these widgets, and the text box is asked first,
                    // then the label. The radio button's text is used when there is neither, and a
                    // cell with none of them adds an empty string.
                    shown << (box ? box->toPlainText() : label ? label->text() : radio ? radio->text() : QString());
                }
            }
            // No radio button is clicked before 保存, so what is stored afterwards shows which side
            // the dialog has chosen from the start.
            QTest::mouseClick(conflict->findChild<QPushButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
        });
        card->tbSave->trigger();
        EXPECT_EQ(dialog.windows, 1);
        // If the dialog had no line 记事本, the list would be empty and this would fail as well.
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(boxes.texts(), QStringList());
        // 您的输入 by default: the person's note is stored, its formatting with it.
        const QVariant content = stored(QStringLiteral("OFFICELOGINFO"), QStringLiteral("ID"), logId).value(QStringLiteral("CONTENT"));
        const QString html = zelkor::widgets::DecodeRichText(content.toByteArray()).content.html;
        // In the bold case this says only that the words are unchanged, because the plain text
        // drops the formatting; the check of the HTML that follows proves the bold.
        EXPECT_EQ(documentText(content), c.mineBold ? read : QStringLiteral("我的记事"));
        // Qt's HTML writes bold as a number, and 600 and 700 are both accepted. In the second case
        // neither may occur, which shows that the other operator's bold version was not stored.
        EXPECT_EQ(html.contains(QStringLiteral("font-weight:700")) || html.contains(QStringLiteral("font-weight:600")),
                  c.mineBold)
            << html.toStdString();
    }
}

} // namespace wholerecordconflict_test
