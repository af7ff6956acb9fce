// The bug card over the real server and account on the offscreen platform:
// five documents read back equal, the "BUG" and "定制" checks, numbering on
// the first save only, a note on a new bug saving it first and writing its
// line and history row, one state-change row per change, a seeded 难易程度
// saved and one that is no whole number refused, and the viewer showing the
// saved document rather than unsaved edits.
#include "client/collaboration/documentwindows.h"
#include "client/collaboration/tfrm_buginfo.h"
#include "client/collaboration/tfrm_show.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/handover/tfrmaddtext.h"
#include "client/framework/pickers/tfrmfindoperator.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modalboxanswerer.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/secondsession.h"
#include "client/framework/testing/uitesting.h"
#include "platform/data/memtable.h"
#include "platform/widgets/richtexteditor.h"
#include "testserver.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QFontComboBox>

#include <memory>

namespace buginfo_test {

using namespace zelkor::client;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalBoxAnswerer;
using zelkor::client::testing::ModalDriver;
using zelkor::client::testing::TypeText;

// Reads through a fresh table bound to the remote adapter, so an expectation sees what the server
// has stored and not what a card still holds in its own dataset. Values come back in the order of
// `fields`, whatever the order in the SELECT, so row[0] belongs to the first name passed. A select
// that cannot be opened is reported with its text but does not stop the caller.
QList<QVariantList> readRows(const QString &sql, const QStringList &fields)
{
    zelkor::data::MemTable table;
    table.setDataSource(&DM->RemoteDataAdapter());
    EXPECT_TRUE(OpenTableBySQL(sql, &table)) << sql.toStdString();
    QList<QVariantList> rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        QVariantList values;
        for (const QString &field : fields)
            values << table.value(row, table.fieldIndex(field));
        rows << values;
    }
    return rows;
}

// The history rows of a bug hang on its id through DETAILID. Sorting by ID fixes the order, so
// callers can compare the whole list and thereby also notice a row too many.
QStringList historyOf(int bugId)
{
    QStringList reasons;
    for (const auto &row : readRows(QStringLiteral("SELECT REASON FROM BUGDETAIL WHERE DETAILID = %1 ORDER BY ID").arg(bugId),
                                    {QStringLiteral("REASON")}))
        reasons << row[0].toString();
    return reasons;
}

// GoogleTest builds a new fixture object for each TEST_F, so each test has its own ClientFixture
// and its own login. Changes made through one object's session are not carried over in C++ state
// to the next test.
class BugCard : public ::testing::Test
{
protected:
    // The assertions are fatal on purpose: when SetUp fails this way GoogleTest skips the test
    // body, so no card is opened without a session behind DM.
    void SetUp() override
    {
        ASSERT_TRUE(f.ok());
        ASSERT_TRUE(f.LogIn());
    }
    // Id and mode must be on the card before InitForm, which takes no arguments and has to find
    // them there. The tests pass 0 with mode 1 for a new bug, an existing id with mode 2 to modify
    // and with mode 3 to view. The caller owns the card; letting the pointer go and calling this
    // again gives a card that reads the bug from the server.
    std::unique_ptr<TFrm_Buginfo> openCard(int id, int mode)
    {
        auto card = std::make_unique<TFrm_Buginfo>();
        card->RecordID = id;
        card->Mode = mode;
        card->InitForm();
        card->show();
        return card;
    }
    // Writes the dataset directly and bypasses the edit boxes. There is no edit() here because the
    // tests call it on cards just opened as new; after a save they call edit() themselves before
    // setting a value. The type matters, since it decides which checks CheckInput applies.
    void fill(TFrm_Buginfo &card, const QString &type, const QString &subject)
    {
        card.dtBugInfo->setValue(QStringLiteral("BUGTYPENAME"), type);
        card.dtBugInfo->setValue(QStringLiteral("BUGSUBJECT"), subject);
    }
    // Cards are locals of the test body, so they are destroyed before this member and the session
    // and server it holds.
    ClientFixture f;
};

TEST_F(BugCard, FiveDocumentsReadBackEqualAndTheNumberComesWithTheFirstSave)
{
    // Kept outside the block so that they outlive the first card: the second card is opened by
    // this id and its number is compared with the one drawn at the first save.
    int id = 0;
    QString number;
    {
        auto card = openCard(0, 1);
        fill(*card, QStringLiteral("定制"), QStringLiteral("五个文档"));
        // The type 定制 requires this description as well as the texts before and after the change.
        // Without it CheckInput would refuse the card and the test would stop before any save.
        card->dtBugInfo->setValue(QStringLiteral("BUGDATA"), QStringLiteral("功能点"));
        int n = 0;
        // The texts are numbered, 文档1 in rve up to 文档5 in rvflow2, so that two documents stored in
        // each other's place show up as a wrong number. The reading loop below has to name the
        // editors in this same order.
        for (auto *editor : {card->rve, card->rvenew, card->rveflow, card->rvFlow1, card->rvflow2})
            editor->rve->setPlainText(QStringLiteral("文档%1").arg(++n));
        ASSERT_TRUE(card->CheckInput());
        ASSERT_TRUE(card->SaveData(false));
        // The card opened with id 0; after the save RecordID holds the id the bug was stored
        // under.
        id = card->RecordID;
        number = card->dtBugInfo->value(QStringLiteral("BUGNO")).toString();
        EXPECT_FALSE(number.isEmpty());
        // A later save keeps the number.
        card->dtBugInfo->edit();
        card->dtBugInfo->setValue(QStringLiteral("BUGSUBJECT"), QStringLiteral("五个文档（改）"));
        ASSERT_TRUE(card->SaveData(false));
    }
    // The first card is gone by now, so what this one shows has come back from the server.
    auto card = openCard(id, 2);
    EXPECT_EQ(card->dtBugInfo->value(QStringLiteral("BUGNO")).toString(), number);
    int n = 0;
    for (auto *editor : {card->rve, card->rvenew, card->rveflow, card->rvFlow1, card->rvflow2})
        EXPECT_EQ(editor->rve->toPlainText(), QStringLiteral("文档%1").arg(++n));
    // Two saves, one row: changing the subject leaves no trace in the history, and 新建 is written
    // for the first save alone.
    EXPECT_EQ(historyOf(id), QStringList{QStringLiteral("新建")});
    // The viewer shows the document as saved, not what is typed since.
    card->rve->rve->setPlainText(QStringLiteral("未保存的修改"));
    Tfrm_show viewer;
    // ShownDocument is asked while the editor already holds other text, so a result taken from the
    // editor would give 未保存的修改 here. Numbers start at 1, for the document of rve, and 2 is the one
    // of rvenew.
    viewer.LoadContent(card->ShownDocument(1));
    EXPECT_EQ(viewer.RichViewEdit1->rve->toPlainText(), QStringLiteral("文档1"));
    viewer.LoadContent(card->ShownDocument(2));
    EXPECT_EQ(viewer.RichViewEdit1->rve->toPlainText(), QStringLiteral("文档2"));
}

// Another operator rewrote the reproduction of a bug while this one types
// in it: of the card's five documents the dialog names the one both
// changed by the title its page shows (BUG重现过程 for a bug).
TEST_F(BugCard, TheConflictDialogNamesADocumentByItsPage)
{
    int id = 0;
    {
        auto card = openCard(0, 1);
        fill(*card, QStringLiteral("BUG"), QStringLiteral("打印错位"));
        card->rve->rve->setPlainText(QStringLiteral("原来的步骤"));
        ASSERT_TRUE(card->CheckInput());
        ASSERT_TRUE(card->SaveData(false));
        id = card->RecordID;
    }
    auto card = openCard(id, 2);
    // The title is checked first because the dialog is expected to repeat it. If the caption
    // differs, the test ends here instead of blaming the conflict dialog.
    ASSERT_EQ(card->cxPageControl1->tabText(1), QStringLiteral("BUG重现过程"));
    // A second login on the same server, as operator 2. It reads the bug after the card did and
    // saves before it, so at the card's save the stored text is no longer the one the card started
    // from.
    zelkor::client::testing::SecondSession other(f.port(), ClientFixture::accountName(), 2, QStringLiteral("secret"));
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE(other.Read(QStringLiteral("BUGINFO"), {{QStringLiteral("BUGID"), id}},
                           zelkor::client::testing::SecondSession::Reading::ByParams, {{QStringLiteral("ID"), id}}));
    // BUGDETAILOLD is the column behind the page of rve. The other documents are left alone, so
    // this is the one field changed on both sides and the dialog should have a single row.
    other.Set(QStringLiteral("BUGDETAILOLD"), QStringLiteral("别人写的步骤").toUtf8());
    other.Save();

    card->cxPageControl1->setCurrentIndex(1);
    card->rve->rve->setFocus();
    // Selecting everything makes the typed text replace the old steps instead of being inserted
    // into them.
    card->rve->rve->selectAll();
    TypeText(card->rve->rve, QStringLiteral("我写的步骤"));
    QStringList asked;
    // The driver must exist before tbSave is triggered, because the trigger does not return until
    // the modal dialog is closed. The callback therefore does both jobs: it copies column 0 of
    // each row while the dialog lives, and it presses Cancel to let the save call come back.
    ModalDriver<TFrmSaveConflict> dialog([&](TFrmSaveConflict *conflict) {
        for (int row = 0; row < conflict->gridConflict->rowCount(); ++row)
            asked << conflict->gridConflict->item(row, 0)->text();
        QTest::mouseClick(conflict->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
    });
    card->tbSave->trigger();
    // One window and one name: a second dialog, or a further document reported as changed by both,
    // would fail here.
    EXPECT_EQ(dialog.windows, 1);
    EXPECT_EQ(asked, QStringList{QStringLiteral("BUG重现过程")});
}

// In the table each failing row of 定制 lacks exactly one of the three required texts, so its
// message can be traced to that gap. A BUG needs the text of rve alone, and 开发 passes with nothing
// filled in.
TEST_F(BugCard, TheTypeChecksStopTheSaveWithTheirMessage)
{
    const struct {
        const char *type;
        bool memo, before, after;
        const char *message;  // nullptr: passes
        // The page the card must turn to so that the user sees the missing field. It is compared
        // for failing rows only; the 0 in a passing row has no meaning.
        int page;
    } cases[] = {
        {"BUG", false, false, false, "BUG描述不能为空！", 1},
        {"BUG", false, true, false, nullptr, 0},
        {"定制", false, true, true, "功能点描述不能为空！", 0},
        {"定制", true, false, true, "修改前界面不能为空！", 1},
        {"定制", true, true, false, "修改后界面不能为空！", 2},
        {"定制", true, true, true, nullptr, 0},
        {"开发", false, false, false, nullptr, 0},
    };
    for (const auto &c : cases) {
        // Types repeat in the table, so the trace adds the filled parts; the fourth row reads "定制
        // memo after".
        SCOPED_TRACE(std::string(c.type) + (c.memo ? " memo" : "") + (c.before ? " before" : "") + (c.after ? " after" : ""));
        auto card = openCard(0, 1);
        fill(*card, QString::fromUtf8(c.type), QStringLiteral("检查"));
        if (c.memo)
            card->dtBugInfo->setValue(QStringLiteral("BUGDATA"), QStringLiteral("功能点"));
        if (c.before)
            card->rve->rve->setPlainText(QStringLiteral("之前"));
        if (c.after)
            card->rvenew->rve->setPlainText(QStringLiteral("之后"));
        ModalDriver<QDialog> boxes;
        EXPECT_EQ(card->CheckInput(), c.message == nullptr);
        // The whole list is compared: a failing case must give its one message and no other, and a
        // passing case must give none.
        EXPECT_EQ(boxes.warnings, c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
        if (c.message)
            EXPECT_EQ(card->cxPageControl1->currentIndex(), c.page);
        // None of these cards is saved. The values typed for the case are dropped before the card
        // goes out of scope and the next case opens its own.
        card->dtBugInfo->cancelPendingChanges();
    }
}

// The card has no id yet when the note is asked for, and the note's history row needs one. That is
// why the bug is saved first, which the order of the two history rows shows.
TEST_F(BugCard, ANoteOnANewBugSavesItFirstAndWritesItsLineAndHistoryRow)
{
    auto card = openCard(0, 1);
    fill(*card, QStringLiteral("开发"), QStringLiteral("批注"));
    {
        // The block ends this driver's life before the second one is set up, so that the two
        // prompts are each answered by their own callback. The text is padded with blanks on both
        // sides to show that they are trimmed.
        ModalDriver<TFrmAddText> prompt([](TFrmAddText *p) {
            p->EdtValue->setPlainText(QStringLiteral("  已经看过  "));
            p->btnOK->click();
        });
        card->Button1Click();
    }
    const int id = card->RecordID;
    ASSERT_GT(id, 0);
    // After the save the card has gone over from adding to modifying, so a further save concerns
    // the same bug and does not add another.
    EXPECT_EQ(card->Mode, TZKRDataInfo::ModeModify);
    // The colon stands directly before the text, which holds only if the leading blanks were
    // removed. The matching endsWith on the history row below proves the same for the trailing
    // ones.
    EXPECT_TRUE(card->rveflow->rve->toPlainText().contains(QStringLiteral(":已经看过")));
    const QStringList history = historyOf(id);
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history[0], QStringLiteral("新建"));
    EXPECT_TRUE(history[1].startsWith(QStringLiteral("新反馈:"))) << history[1].toStdString();
    EXPECT_TRUE(history[1].endsWith(QStringLiteral(":已经看过"))) << history[1].toStdString();
    // Cancelled: nothing more.
    ModalDriver<TFrmAddText> cancel([](TFrmAddText *p) {
        p->EdtValue->setPlainText(QStringLiteral("不要了"));
        p->btnCancle->click();
    });
    // This is the second way to enter a note, with its own handler, and the cancelled text is
    // looked for in rvFlow1. The count of two rows from the first note must not move.
    card->dxBarLargeButton4Click();
    EXPECT_EQ(historyOf(id).size(), 2);
    EXPECT_FALSE(card->rvFlow1->rve->toPlainText().contains(QStringLiteral("不要了")));
}

TEST_F(BugCard, ATransferOnANewBugSavesItWritesAssigneesAndToDosAndRemovesTheUnmarked)
{
    auto card = openCard(0, 1);
    fill(*card, QStringLiteral("开发"), QStringLiteral("转交"));
    card->rvenew->rve->setPlainText(QStringLiteral("修改后的界面"));
    {
        // Operators 1 and 2 are marked, the administrator and 张三. The picker is modal too, so its
        // driver has to be in place before the button is clicked.
        ModalDriver<TFrmFindOperator> picker([](TFrmFindOperator *p) {
            p->MarkOperator(1, true);
            p->MarkOperator(2, true);
            p->btnSelectClick();
        });
        card->btn_edtBusiuser_id->click();
        EXPECT_EQ(picker.windows, 1);
    }
    const int id = card->RecordID;
    ASSERT_GT(id, 0);
    // Written as a lambda because the assignees are read twice, once after each transfer. It
    // captures the id by value and queries the server anew at each call.
    const auto owners = [id] {
        QList<int> users;
        for (const auto &row : readRows(QStringLiteral("SELECT USERID FROM BUGOWN WHERE BUGID = %1 ORDER BY USERID").arg(id),
                                        {QStringLiteral("USERID")}))
            users << row[0].toInt();
        return users;
    };
    EXPECT_EQ(owners(), (QList<int>{1, 2}));
    // EXTEXT1 holds the bug's id as text, hence the quotes around %1, which the numeric BUGID in
    // the query above does without.
    const auto toDos = readRows(QStringLiteral("SELECT USERID, SUBJECT, EXTEXT2 FROM OFFICELOGINFO WHERE EXTEXT1 = '%1' ORDER BY USERID").arg(id),
                                {QStringLiteral("USERID"), QStringLiteral("SUBJECT"), QStringLiteral("EXTEXT2")});
    ASSERT_EQ(toDos.size(), 2);
    EXPECT_EQ(toDos[0][2].toString(), QStringLiteral("bug"));
    // The subject of the to-do ends with that of the bug after a dash. What stands before it is
    // left open.
    EXPECT_TRUE(toDos[0][1].toString().endsWith(QStringLiteral("-转交"))) << toDos[0][1].toString().toStdString();
    // EXFIELD4 keeps the assignees' names in one field, parted by commas. Their order is not part
    // of the rule, so both sides are compared sorted.
    QStringList names = card->dtBugInfo->value(QStringLiteral("EXFIELD4")).toString().split(QLatin1Char(','));
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("张三"), QStringLiteral("管理员")}));
    // The transfer leaves one history row although two operators were marked, and it follows the
    // 新建 of the save that had to come first.
    EXPECT_EQ(historyOf(id), (QStringList{QStringLiteral("新建"), QStringLiteral("转交")}));
    // The administrator unmarked: his assignee row goes, 张三's stays, and nobody gets a second to-do.
    {
        ModalDriver<TFrmFindOperator> picker([](TFrmFindOperator *p) {
            p->MarkOperator(1, false);
            p->btnSelectClick();
        });
        card->btn_edtBusiuser_id->click();
    }
    EXPECT_EQ(owners(), QList<int>{2});
    // Still two in all: taking the mark off removes the row in BUGOWN but leaves the
    // administrator's to-do, and 张三, who stays marked, is not told again.
    EXPECT_EQ(readRows(QStringLiteral("SELECT ID FROM OFFICELOGINFO WHERE EXTEXT1 = '%1'").arg(id), {QStringLiteral("ID")}).size(), 2);
}

// Another operator renamed the bug while this one types a subject of his
// own and presses 转交: the card's save comes first, conflict dialog
// included; 取消 transfers nothing, and after a choice the to-dos carry the
// subject as stored.
TEST_F(BugCard, ATransferOnASavedBugSettlesItsSaveFirst)
{
    // Each value stands for one way out of the conflict dialog: leave it, keep what the other
    // operator stored, or keep what was typed here.
    enum class Choice { Cancel, Stored, Yours };
    const struct {
        const char *name;
        Choice choice;
        const char *subject;  // the subject the to-do carries; null: no transfer
    } cases[] = {
        {"取消", Choice::Cancel, nullptr},
        {"当前存储值", Choice::Stored, "别人的主题"},
        {"您的输入", Choice::Yours, "我的主题"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int id = 0;
        {
            auto card = openCard(0, 1);
            fill(*card, QStringLiteral("开发"), QStringLiteral("原来的主题"));
            ASSERT_TRUE(card->CheckInput());
            ASSERT_TRUE(card->SaveData(false));
            id = card->RecordID;
        }
        // The card reads 原来的主题 before the other session changes it to 别人的主题. Opened after that
        // change it would have the new value as its base, and there would be no conflict to
        // settle.
        auto card = openCard(id, 2);
        zelkor::client::testing::SecondSession other(f.port(), ClientFixture::accountName(), 2, QStringLiteral("secret"));
        ASSERT_TRUE(other.ok());
        ASSERT_TRUE(other.Read(QStringLiteral("BUGINFO"), {{QStringLiteral("BUGID"), id}},
                               zelkor::client::testing::SecondSession::Reading::ByParams, {{QStringLiteral("ID"), id}}));
        other.Set(QStringLiteral("BUGSUBJECT"), QStringLiteral("别人的主题"));
        other.Save();

        card->cxBugSubject->setFocus();
        card->cxBugSubject->selectAll();
        // Typed into the box and not set in the dataset, since the text must still be an unsaved
        // entry of the user when the transfer button is pressed.
        TypeText(card->cxBugSubject, QStringLiteral("我的主题"));
        int dialogs = 0;
        ModalDriver<TFrmSaveConflict> conflict([&](TFrmSaveConflict *dialog) {
            ++dialogs;
            // The radio button is named after its field. For Yours nothing is chosen before
            // btnSave, so that case also shows that the typed value is the dialog's default.
            if (c.choice == Choice::Stored)
                QTest::mouseClick(dialog->findChild<QRadioButton *>(QStringLiteral("stored_BUGSUBJECT")), Qt::LeftButton);
            QTest::mouseClick(dialog->findChild<QPushButton *>(c.choice == Choice::Cancel ? QStringLiteral("btnCancel")
                                                                                          : QStringLiteral("btnSave")),
                              Qt::LeftButton);
        });
        // Set up in the Cancel case as well, although no picker is expected there. Its count of 0
        // is then the proof that the transfer ended before asking for operators.
        ModalDriver<TFrmFindOperator> picker([](TFrmFindOperator *p) {
            p->MarkOperator(2, true);
            p->btnSelectClick();
        });
        card->btn_edtBusiuser_id->click();
        EXPECT_EQ(dialogs, 1) << "the card's own save comes first";
        const auto toDos = readRows(QStringLiteral("SELECT SUBJECT FROM OFFICELOGINFO WHERE EXTEXT1 = '%1'").arg(id),
                                    {QStringLiteral("SUBJECT")});
        if (!c.subject) {
            EXPECT_EQ(picker.windows, 0) << "取消 ends the transfer";
            EXPECT_TRUE(toDos.isEmpty());
            // Cancel must not cost the user the entry: the card still counts as changed and the
            // box keeps 我的主题, while the server keeps the other operator's subject.
            EXPECT_TRUE(card->HasUnsavedData()) << "the typing stays";
            EXPECT_EQ(card->cxBugSubject->text(), QStringLiteral("我的主题"));
        } else {
            EXPECT_EQ(picker.windows, 1);
            ASSERT_EQ(toDos.size(), 1);
            EXPECT_TRUE(toDos[0][0].toString().contains(QString::fromUtf8(c.subject))) << toDos[0][0].toString().toStdString();
        }
        card.reset();
        // The to-dos of this case are cleared so that the next one starts with an empty table.
        f.execOnAccount(QStringLiteral("DELETE FROM OFFICELOGINFO"));
    }
}

TEST_F(BugCard, OneStateChangeRowPerChange)
{
    auto card = openCard(0, 1);
    fill(*card, QStringLiteral("开发"), QStringLiteral("状态"));
    ASSERT_TRUE(card->SaveData(false));
    const int id = card->RecordID;
    // Four saves, two rows. The first 处理中 is a change and is recorded, the second is none, the
    // empty state is passed over without a row, and 已完成 is recorded again.
    const char *states[] = {"处理中", "处理中", "", "已完成"};
    for (const char *state : states) {
        card->dtBugInfo->edit();
        card->dtBugInfo->setValue(QStringLiteral("BUGSTATE"), QString::fromUtf8(state));
        ASSERT_TRUE(card->SaveData(false));
    }
    EXPECT_EQ(historyOf(id), (QStringList{QStringLiteral("新建"), QStringLiteral("BUG状态改变为处理中"),
                                          QStringLiteral("BUG状态改变为已完成")}));
}

TEST_F(BugCard, ASeededDifficultyIsSavedAndOneThatIsNoWholeNumberIsRefused)
{
    // The dictionary entry has to exist before the card is opened, so that its list of
    // difficulties can offer it. 很难 stands for an entry that cannot be turned into a whole number.
    f.execOnAccount(QStringLiteral("INSERT INTO DATADICTINFO (DTID, DTTYPE, DTVALUE, TAG) VALUES (900, '难易程度', '很难', 9)"));
    auto card = openCard(0, 1);
    fill(*card, QStringLiteral("开发"), QStringLiteral("难易"));
    card->cxDIFFICULT->setCurrentIndex(card->cxDIFFICULT->findText(QStringLiteral("2")));
    // findText gives -1 for a text that is not listed, and setCurrentIndex(-1) would quietly clear
    // the box. The check keeps that from passing as a choice.
    ASSERT_GE(card->cxDIFFICULT->currentIndex(), 0);
    ASSERT_TRUE(card->CheckInput());
    ASSERT_TRUE(card->SaveData(false));
    const int id = card->RecordID;
    // QList::value gives a default for an index that does not exist, so a missing row reads as 0
    // and fails the comparison with 2 instead of ending the program.
    EXPECT_EQ(readRows(QStringLiteral("SELECT DIFFICULT FROM BUGINFO WHERE BUGID = %1").arg(id), {QStringLiteral("DIFFICULT")})
                  .value(0)
                  .value(0)
                  .toInt(),
              2);
    card->cxDIFFICULT->setCurrentIndex(card->cxDIFFICULT->findText(QStringLiteral("很难")));
    ModalDriver<QDialog> boxes;
    EXPECT_FALSE(card->CheckInput());
    ASSERT_EQ(boxes.warnings.size(), 1);
    EXPECT_TRUE(boxes.warnings[0].contains(QStringLiteral("难易程度"))) << boxes.warnings[0].toStdString();
}

// A save the server cannot take, on a new bug (its number cannot be drawn)
// and on a saved one (the apply fails): the box says so and every edit stays.
TEST_F(BugCard, AFailedSaveKeepsTheEditsOfANewAndOfASavedBug)
{
    // This bug must reach the server before the ports are stopped, for the second case is an
    // update of a stored bug. The other card stays unsaved, so its first save will be the failing
    // one.
    auto saved = openCard(0, 1);
    fill(*saved, QStringLiteral("开发"), QStringLiteral("已保存的"));
    ASSERT_TRUE(saved->SaveData(false));
    const int id = saved->RecordID;
    auto fresh = openCard(0, 1);
    fill(*fresh, QStringLiteral("开发"), QString());
    TypeText(fresh->cxBugSubject, QStringLiteral("新的也不丢"));
    saved->cxBugSubject->selectAll();  // typing replaces the saved subject
    TypeText(saved->cxBugSubject, QStringLiteral("改过的也不丢"));
    const int progress = saved->cxBugState->findText(QStringLiteral("进行中"));
    ASSERT_GE(progress, 0);
    saved->cxBugState->setCurrentIndex(progress);
    // QComboBox emits activated for a choice by the user, not for setCurrentIndex. Without this
    // line the card's handler for that signal would not run and the new state might not reach the
    // dataset checked at the end.
    emit saved->cxBugState->activated(progress);  // as the user's choice
    // From here on the server takes no more requests, so both cards are complete and open before
    // this line.
    f.server().core().stopPorts();

    const struct {
        TFrm_Buginfo *card;
        int mode;
        const char *subject;
    } cases[] = {{fresh.get(), TFrm_Buginfo::ModeAdd, "新的也不丢"}, {saved.get(), TFrm_Buginfo::ModeModify, "改过的也不丢"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.subject);
        c.card->rve->rve->setPlainText(QStringLiteral("描述还在"));
        c.card->rvenew->rve->setPlainText(QStringLiteral("修改后还在"));
        ModalBoxAnswerer boxes;
        c.card->tbSave->trigger();
        // The message is looked for among the boxes and not compared with all of them, as the lost
        // connection may bring up others of its own.
        EXPECT_TRUE(boxes.texts().contains(QStringLiteral("保存失败，请检查后重试！"))) << boxes.texts().join('|').toStdString();
        EXPECT_EQ(c.card->Mode, c.mode);
        EXPECT_EQ(c.card->cxBugSubject->text(), QString::fromUtf8(c.subject));
        // Box and dataset are checked separately: a text still visible in the box would be of no
        // use to the next save if the dataset had gone back to the old value.
        EXPECT_EQ(c.card->dtBugInfo->value(QStringLiteral("BUGSUBJECT")).toString(), QString::fromUtf8(c.subject));
        EXPECT_EQ(c.card->rve->rve->toPlainText(), QStringLiteral("描述还在"));
        EXPECT_EQ(c.card->rvenew->rve->toPlainText(), QStringLiteral("修改后还在"));
        EXPECT_TRUE(c.card->HasUnsavedData());
    }
    EXPECT_EQ(saved->cxBugState->currentText(), QStringLiteral("进行中"));
    EXPECT_EQ(saved->dtBugInfo->value(QStringLiteral("BUGSTATE")).toString(), QStringLiteral("进行中"));
    EXPECT_EQ(saved->RecordID, id);
    // No number may be left on the card from the failed attempt, since none was drawn for this
    // bug.
    EXPECT_TRUE(fresh->dtBugInfo->value(QStringLiteral("BUGNO")).toString().isEmpty());
}

// The page 流程跟踪 lists the bug's confirmation steps with who confirmed them.
TEST_F(BugCard, TheFlowPageListsTheConfirmationSteps)
{
    auto card = openCard(0, 1);
    fill(*card, QStringLiteral("开发"), QStringLiteral("流程"));
    ASSERT_TRUE(card->SaveData(false));
    const int id = card->RecordID;
    // The card is closed before the steps are inserted; the one opened afterwards has to read them
    // from the server.
    card.reset();
    f.execOnAccount(QStringLiteral("INSERT INTO BUGFLOW (ID, BUGID, STEPTIME, STEP, STATE, USERID, NOTE, ISRETURN) "
                                   "VALUES (900001, %1, '2026-03-02 10:00:00', '修改人已确认', 1, 1, '改好了', 0)").arg(id));
    f.execOnAccount(QStringLiteral("INSERT INTO BUGFLOW (ID, BUGID, STEPTIME, STEP, STATE, USERID, NOTE, ISRETURN) "
                                   "VALUES (900002, %1, '2026-03-02 11:00:00', '测试已确认', 2, 1, '没改好', 1)").arg(id));
    card = openCard(id, 2);
    zelkor::data::MemTable *steps = card->dtBugFlowSteps;
    ASSERT_TRUE(steps->isOpen());
    ASSERT_EQ(steps->rowCount(), 2);
    EXPECT_EQ(steps->value(0, steps->fieldIndex(QStringLiteral("STEP"))).toString(), QStringLiteral("修改人已确认"));
    EXPECT_EQ(steps->value(1, steps->fieldIndex(QStringLiteral("NOTE"))).toString(), QStringLiteral("没改好"));
    EXPECT_EQ(steps->value(1, steps->fieldIndex(QStringLiteral("ISRETURN"))).toInt(), 1);
    // The step rows above carry only USERID 1. The name must therefore be brought in when the card
    // reads them, and it is compared with the one in USERINFO.
    EXPECT_EQ(steps->value(0, steps->fieldIndex(QStringLiteral("USERNAME"))).toString(),
              readRows(QStringLiteral("SELECT USERNAME FROM USERINFO WHERE USERID = 1"), {QStringLiteral("USERNAME")}).value(0).value(0).toString());
}

TEST_F(BugCard, AToDoOfADeletedBugSaysSoInsteadOfAnEmptyCard)
{
    // RunModal finds the window by its name, so the document windows have to be registered first.
    // The id requested belongs to no bug inserted here.
    RegisterDocumentWindows();
    WindowRequest request;
    request.recordId = 987654;
    request.mode = 2;
    ModalDriver<QDialog> boxes;
    FormRegistry::RunModal(QStringLiteral("TFrm_Buginfo"), nullptr, request);
    EXPECT_EQ(boxes.warnings, QStringList{QStringLiteral("该BUG已被删除，无法查看！")});
}

// The formatting bar of each document page carries its font-name and
// font-size boxes (the card's layout must not take them off the bar); in view
// mode the bars are disabled, boxes and buttons alike.
TEST_F(BugCard, EachPagesBarHasItsFontBoxesAndIsDisabledInViewMode)
{
    // The layouts of the cards are read as the main window's session has them.
    if (!DM->dtBillCfg->isOpen())
        DM->dtBillCfg->open();
    // Stays alive over all openings and collects their warnings, which are checked once at the
    // end.
    ModalDriver<QWidget> boxes;
    f.execOnAccount(QStringLiteral("INSERT INTO BUGINFO (BUGID, BUGNO, CREATERID, CREATETIME, BUGSUBJECT, STATE, BUGTYPENAME, "
                                   "BUGDATA) VALUES (7, 'B7', 1, '2026-03-02 09:00:00', '字体', 0, '定制', '功能点')"));
    const int id = 7;
    const struct {
        const char *name;
        int mode;
        bool enabled;
    } cases[] = {{"edit", 2, true}, {"view", 3, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Twice: the first opening stores the card's layout, the second applies what was stored.
        for (int opening = 1; opening <= 2; ++opening) {
            SCOPED_TRACE(opening);
            auto card = openCard(id, c.mode);
            for (auto *editor : {card->rve, card->rvenew}) {
                SCOPED_TRACE(editor->objectName().toStdString());
                QTabBar *tabs = card->cxPageControl1->tabBar();
                // The page is found through the editor's parent, so the test does not depend on
                // the order of the tabs. A result of -1 would mean that the editor no longer sits
                // directly on a page.
                const int page = card->cxPageControl1->indexOf(editor->parentWidget());
                ASSERT_GE(page, 0);
                // The tab has to be turned before the boxes are examined: isVisible is false for
                // widgets on a page that is not the current one.
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
                ASSERT_EQ(card->cxPageControl1->currentIndex(), page);
                for (QWidget *box : std::initializer_list<QWidget *>{static_cast<QWidget *>(editor->FontName), editor->FontSize}) {
                    EXPECT_TRUE(editor->StandardToolBar->isAncestorOf(box)) << box->objectName().toStdString();
                    EXPECT_TRUE(box->isVisible()) << box->objectName().toStdString();
                    EXPECT_EQ(box->isEnabled(), c.enabled) << box->objectName().toStdString();
                    EXPECT_GE(box->geometry().left(), 0);
                    // Being a child of the bar is not enough, as a box could be placed beyond its
                    // edge. With a bar 400 wide, a box at 350 with a width of 60 ends at 409 and
                    // fails.
                    EXPECT_LE(box->geometry().right(), editor->StandardToolBar->width());
                }
                EXPECT_EQ(editor->BoldButton->isEnabled(), c.enabled);
                EXPECT_EQ(editor->rve->isReadOnly(), !c.enabled);
            }
        }
    }
    EXPECT_TRUE(boxes.warnings.isEmpty()) << boxes.warnings.join(QLatin1Char('|')).toStdString();
}

} // namespace buginfo_test
