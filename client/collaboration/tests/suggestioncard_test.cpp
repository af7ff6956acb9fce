// The suggestion card over the real server and account on the offscreen
// platform: the week subject, saving with its answered mark and the vote
// state, the vote dialog and the tally, assignees with their to-dos,
// "生成bug", and suggestions that are gone.
#include "client/collaboration/suggestweek.h"
#include "client/collaboration/tests/knowledgetesting.h"
#include "client/collaboration/tfrm_suggestinfo.h"
#include "client/collaboration/tfrm_vote.h"
#include "client/collaboration/knowledgewindows.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/logagain.h"
#include "client/framework/data/tpubvars.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/pickers/tfrmfindoperator.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/testing/answerdropper.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modalboxanswerer.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/secondsession.h"
#include "client/framework/testing/uitesting.h"
#include "platform/data/memtable.h"

#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QTest>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>
#include <optional>

namespace suggestioncard_test {

using zelkor::client::DM;
using zelkor::client::TFrm_SuggestInfo;
using zelkor::client::TFrm_Vote;
using zelkor::client::TFrmFindOperator;
using zelkor::client::testing::AnswerDropper;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalBoxAnswerer;
using zelkor::client::testing::ModalDriver;
using zelkor::client::testing::TypeText;
using namespace knowledgetesting;

// Record and mode go in before InitForm, so the form builds itself for them, and the card is shown
// without blocking, so a test can go on driving it. The tests pass id 0 with mode 1 for a new
// suggestion, mode 2 to edit a stored one and mode 3 to browse. The caller owns the card, which is
// destroyed with the test's scope.
std::unique_ptr<TFrm_SuggestInfo> openCard(int id, int mode)
{
    auto card = std::make_unique<TFrm_SuggestInfo>();
    card->RecordID = id;
    card->Mode = mode;
    card->InitForm();
    card->show();
    return card;
}

// Writes a suggestion straight into the table, bypassing the card. extra is spliced behind the
// last column name and values behind the last value, so both start with a comma and must match in
// number: ", EXCHECK1" with ", 1" gives "DEPTID, EXCHECK1) VALUES (..., 10, 1)". The question text
// is 建议 followed by the id.
void addSuggestion(ClientFixture &f, int id, int creator, const QString &extra = QString(), const QString &values = QString())
{
    f.execOnAccount(QStringLiteral("INSERT INTO SUGGESTINFO (ID, CREATEUSER, CREATETIME, QUESTION, VISIBLERIGHT, "
                                   "ISCHECK, STATE, DEPTID%1) VALUES (%2, %3, '2026-03-01 08:00:00', '建议%2', 0, 0, 0, 10%4)")
                        .arg(extra)
                        .arg(id)
                        .arg(creator)
                        .arg(values));
    // An insert with an explicit ID leaves the generator where it was, so an ID drawn from it
    // later could repeat this one. GEN_ID with 0 reads the generator without moving it; with a
    // highest ID of 2 and a generator at 0 it is stepped by 2, and a generator already past the
    // highest ID stays put.
    f.execOnAccount(QStringLiteral("EXECUTE BLOCK AS DECLARE M INTEGER; DECLARE G BIGINT; BEGIN "
                                   "SELECT MAX(ID) FROM SUGGESTINFO INTO :M; G = GEN_ID(GEN_SUGGESTINFO_ID, 0); "
                                   "IF (M > G) THEN G = GEN_ID(GEN_SUGGESTINFO_ID, M - G); END"));
}

// Reads one column of the stored row, so a test compares the database and not what a card
// displays. The field name goes into the SQL text and also names the column to fetch. A missing
// row yields an empty QVariant instead of an index failure, because value(0) falls back to a
// default.
QVariant suggestionValue(int id, const QString &field)
{
    return ReadRows(QStringLiteral("SELECT %1 FROM SUGGESTINFO WHERE ID = %2").arg(field).arg(id), {field}).value(0).value(0);
}

// Chooses a state the way a user does. Qt emits activated only for a user's choice, not for
// setCurrentIndex, so it is emitted by hand for handlers that listen to it. The ASSERT leaves only
// this helper, and needs it to return void; the calling test runs on.
void pickState(TFrm_SuggestInfo *card, const QString &text)
{
    const int index = card->EdtEXTEXT1->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    card->EdtEXTEXT1->setCurrentIndex(index);
    emit card->EdtEXTEXT1->activated(index);
}

// Each test gets a fresh fixture and logs in by itself, because several first add rows or redirect
// the connection.
class SuggestionCard : public ::testing::Test
{
protected:
    // Operator 4, 王五 of department 20, joins the operators the fixture already has; the tests use
    // him as a voter, an assignee and a holder of a single right. The fixture is checked first,
    // since the helpers after it write to its account.
    void SetUp() override
    {
        ASSERT_TRUE(f.ok());
        AddDepartments(f);
        AddOperator(f, 4, QStringLiteral("E004"), QStringLiteral("王五"), 20);
    }
    ClientFixture f;
};

// Weeks run from Monday to Sunday, and the number in the subject tells which Thursday of its month
// the week holds. By hand: Thursday the 12th gives (12 - 1) / 7 + 1 = 2, and Thursday 30 April
// gives (30 - 1) / 7 + 1 = 5, although the day asked for is already 1 May.
TEST(SuggestionWeek, TheWeekBelongsToTheMonthOfItsThursday)
{
    const struct { QDate day; const char *subject; } cases[] = {
        {QDate(2026, 3, 2), "2026年03月第1周建议"},   // Monday, Thursday the 5th
        {QDate(2026, 3, 15), "2026年03月第2周建议"},  // Sunday of the week of Thursday the 12th
        {QDate(2026, 3, 31), "2026年04月第1周建议"},  // Tuesday, Thursday 2 April
        {QDate(2026, 5, 1), "2026年04月第5周建议"},   // Friday, Thursday 30 April
    };
    for (const auto &c : cases)
        EXPECT_EQ(zelkor::client::SuggestionWeekSubject(c.day), QString::fromUtf8(c.subject)) << c.subject;
}

// Follows one suggestion from the empty card to a second card on the stored row. ISCHECK is 0
// after the first save and 1 after the save that stores a state, with no answer typed.
TEST_F(SuggestionCard, ANewSuggestionSavesItsSubjectAndIsAnsweredByAStateOrAnAnswer)
{
    ASSERT_TRUE(f.LogIn());
    auto card = openCard(0, 1);
    EXPECT_EQ(card->EdtKEYWORD->text(), zelkor::client::SuggestionWeekSubject(QDate::currentDate()));
    EXPECT_EQ(card->EdtVISIBLERIGHT->currentText(), QStringLiteral("仅提交人可见"));
    // isVisibleTo asks whether the button would show if the card did, so the result does not
    // depend on the window itself being on screen.
    EXPECT_FALSE(card->btnVote->isVisibleTo(card.get()));
    TypeText(card->EdtQUESTION, QStringLiteral("食堂增加素菜"));
    card->tbSave->trigger();
    // The first save turns the card from adding to modifying and gives it its RecordID; the reads
    // below need that id.
    ASSERT_EQ(card->Mode, TFrm_SuggestInfo::ModeModify);
    const int id = card->RecordID;
    EXPECT_EQ(suggestionValue(id, QStringLiteral("ISCHECK")).toInt(), 0);
    EXPECT_EQ(suggestionValue(id, QStringLiteral("KEYWORD")).toString(), card->EdtKEYWORD->text());
    // Choosing 表决 and saving opens the vote; choosing it without saving does not.
    pickState(card.get(), QStringLiteral("表决"));
    // Only the combo box has changed so far, so the column is still NULL.
    EXPECT_EQ(suggestionValue(id, QStringLiteral("EXCHECK1")), QVariant());
    card->tbSave->trigger();
    EXPECT_EQ(suggestionValue(id, QStringLiteral("EXCHECK1")).toInt(), 1);
    EXPECT_EQ(suggestionValue(id, QStringLiteral("ISCHECK")).toInt(), 1);
    EXPECT_EQ(suggestionValue(id, QStringLiteral("EXTEXT1")).toString(), QStringLiteral("表决"));
    // The subject is changed behind the first card's back to a text that no date could produce, so
    // the second card can only have it from the row.
    f.execOnAccount(QStringLiteral("UPDATE SUGGESTINFO SET KEYWORD = '旧的分类' WHERE ID = %1").arg(id));
    auto again = openCard(id, 3);
    EXPECT_EQ(again->EdtKEYWORD->text(), QStringLiteral("旧的分类")) << "a stored subject is shown as it is";
    EXPECT_TRUE(again->btnVote->isVisibleTo(again.get())) << "browsing still shows the vote";
    EXPECT_EQ(again->lblVote->text(), QStringLiteral("赞成:0中立:0反对:0"));
}

// 详细内容 holds at most what its column does (5000 characters): a longer
// paste is refused whole and said, typing stops there, and the text that
// fits is what 保存 stores.
TEST_F(SuggestionCard, TheDetailedTextTakesAtMostItsColumnsCharacters)
{
    ASSERT_TRUE(f.LogIn());
    auto card = openCard(0, 1);
    // Key events with a modifier and the clipboard shortcut depend on focus, which needs an active
    // window; the click that follows then puts the cursor into the text.
    QApplication::setActiveWindow(card.get());
    QPlainTextEdit *text = card->EdtQUESTION;
    QTest::mouseClick(text->viewport(), Qt::LeftButton);
    const QString typed = QStringLiteral("食堂");
    TypeText(text, typed);

    ModalBoxAnswerer boxes;
    const QString tooLong = QStringLiteral("详细内容 的长度不能超过5000个字符！");
    // One character too many: 2 already typed plus 4999 pasted make 5001.
    QGuiApplication::clipboard()->setText(QString(4999, u'菜'));
    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(boxes.texts(), QStringList{tooLong});
    EXPECT_EQ(text->toPlainText(), typed) << "the paste is refused whole";

    // Exactly at the limit: 2 + 4998 = 5000, which is accepted without a message.
    const QString full = typed + QString(4998, u'菜');
    QGuiApplication::clipboard()->setText(QString(4998, u'菜'));
    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text->toPlainText(), full);
    // Two more attempts at the full text, each refused with its own message. Together with the
    // refused paste that makes the three expected below, since the answerer collects texts for as
    // long as it lives.
    QTest::keyClicks(text, QStringLiteral("x"));
    TypeText(text, QStringLiteral("汤"));
    EXPECT_EQ(boxes.texts(), (QStringList{tooLong, tooLong, tooLong})) << "typing stops at the limit";
    EXPECT_EQ(text->toPlainText(), full);

    QTest::mouseClick(card->dxBarManager1Bar1->widgetForAction(card->tbSave), Qt::LeftButton);
    // Still three: saving the 5000 characters raises no further message.
    EXPECT_EQ(boxes.texts().size(), 3) << boxes.texts().join('|').toStdString();
    ASSERT_EQ(card->Mode, TFrm_SuggestInfo::ModeModify);
    EXPECT_EQ(suggestionValue(card->RecordID, QStringLiteral("QUESTION")).toString(), full);
}

// EXCHECK1 = 1 marks the suggestion as open for voting. InitVote takes the voter and the
// suggestion as strings, so a single log-in can stand in for several voters. The stored votes are
// 1 for yes, 2 for no and 3 for neutral, and OwnVote gives 0 before a vote.
TEST_F(SuggestionCard, ThreeOperatorsVoteOnceEachAndTheTallyCountsThem)
{
    addSuggestion(f, 1, 2, QStringLiteral(", EXCHECK1"), QStringLiteral(", 1"));
    ASSERT_TRUE(f.LogIn());
    const struct { int operId; int button; } votes[] = {{1, 1}, {2, 2}, {4, 1}};
    for (const auto &v : votes) {
        TFrm_Vote dialog;
        dialog.InitVote(QString::number(v.operId), QStringLiteral("1"));
        EXPECT_EQ(dialog.OwnVote(), 0);
        (v.button == 1 ? dialog.yes : dialog.butNo)->click();
        EXPECT_EQ(dialog.OwnVote(), v.button);
        // The vote is already cast here. If this click wrote a row, the count of 3 after the loop
        // would be exceeded; if it replaced the vote, the final tally would differ.
        dialog.butNone->click();  // a second click writes nothing
    }
    EXPECT_EQ(ReadIds(QStringLiteral("SELECT COUNT(*) FROM SUGGVOTE WHERE SUGID = 1")).value(0), 3);
    {
        // A second dialog of a voter keeps only his button.
        TFrm_Vote dialog;
        dialog.InitVote(QStringLiteral("2"), QStringLiteral("1"));
        EXPECT_FALSE(dialog.yes->isEnabled());
        EXPECT_TRUE(dialog.butNo->isEnabled());
        EXPECT_FALSE(dialog.butNone->isEnabled());
        // Having voted, the voter leaves the dialog with Escape.
        dialog.show();
        QTest::keyClick(dialog.yes, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    }
    {
        // Voted elsewhere after the dialog opened: the dialog says so and writes nothing.
        TFrm_Vote dialog;
        dialog.InitVote(QStringLiteral("3"), QStringLiteral("1"));
        // The row must come after InitVote: the dialog has then already offered its buttons to
        // operator 3 as someone who has not voted, and only the click can discover the vote.
        f.execOnAccount(QStringLiteral("INSERT INTO SUGGVOTE (SUGID, USERID, VOTESTATE) VALUES (1, 3, 3)"));
        ModalBoxAnswerer boxes;
        dialog.yes->click();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("您已经表决过了，不能再次表决！")});
    }
    EXPECT_EQ(ReadIds(QStringLiteral("SELECT COUNT(*) FROM SUGGVOTE WHERE SUGID = 1 AND USERID = 3")).value(0), 1);
    auto card = openCard(1, 2);
    // Operators 1 and 4 voted yes, 2 voted no, and 3 is counted by the neutral vote inserted
    // directly, which gives 2, 1 and 1.
    EXPECT_EQ(card->lblVote->text(), QStringLiteral("赞成:2中立:1反对:1"));
}

// Assignee rows and to-dos carry the suggestion's id, which a new suggestion has only once it is
// stored, so choosing assignees on an unsaved card has to save it first.
TEST_F(SuggestionCard, ANewSuggestionIsSavedBeforeItsFirstAssigneeWhoGetsAToDo)
{
    ASSERT_TRUE(f.LogIn());
    auto card = openCard(0, 1);
    TypeText(card->EdtQUESTION, QStringLiteral("会议室预约系统"));
    TypeText(card->edtBusiuser_id, QStringLiteral("张"));
    int pickers = 0;
    {
        ModalDriver<TFrmFindOperator> driver([&](TFrmFindOperator *picker) {
            ++pickers;
            // The type-ahead marked 张三.
            DM->dtOperInfo->locate({QStringLiteral("OPERID")}, {2});
            EXPECT_EQ(DM->dtOperInfo->value(QStringLiteral("ISSELECT")).toInt(), 1);
            picker->MarkOperator(4, true);
            picker->btnSelectClick();
        });
        card->btn_edtBusiuser_id->click();
    }
    EXPECT_EQ(pickers, 1);
    // Nobody pressed save: confirming the picker alone moved the card to modifying.
    ASSERT_EQ(card->Mode, TFrm_SuggestInfo::ModeModify);
    const int id = card->RecordID;
    ASSERT_GT(id, 0);
    EXPECT_EQ(ReadIds(QStringLiteral("SELECT USERID FROM SUGOWN WHERE SUGID = %1 ORDER BY USERID").arg(id)),
              QList<int>({2, 4}));
    // Sorted by USERID, so the first row is 张三's. EXTEXT1 holds the suggestion's id as text and
    // EXTEXT2 the kind "sug"; CONTENT comes back as bytes and is decoded as UTF-8.
    const auto todos = ReadRows(QStringLiteral("SELECT USERID, SUBJECT, EXTEXT1, EXTEXT2, CONTENT FROM OFFICELOGINFO ORDER BY USERID"),
                                {QStringLiteral("USERID"), QStringLiteral("SUBJECT"), QStringLiteral("EXTEXT1"),
                                 QStringLiteral("EXTEXT2"), QStringLiteral("CONTENT")});
    ASSERT_EQ(todos.size(), 2);
    EXPECT_EQ(todos[0].mid(0, 4), (QVariantList{2, QStringLiteral("建议:会议室预约系统"), QString::number(id), QStringLiteral("sug")}));
    EXPECT_EQ(QString::fromUtf8(todos[0][4].toByteArray()), QStringLiteral("会议室预约系统"));
    EXPECT_EQ(card->edtBusiuser_id->text(), QStringLiteral("张三,王五"));
    card->tbSave->trigger();
    EXPECT_EQ(suggestionValue(id, QStringLiteral("EXTEXT2")).toString(), QStringLiteral("张三,王五"));
    // The type-ahead takes the last name of the list, quoted as typed.
    const struct { const char *text; std::optional<int> one; } typed[] = {
        {"王五, 张", 2}, {"张三,王", 4}, {"E00", std::nullopt}, {"王'", std::nullopt}, {"%", std::nullopt}, {"", std::nullopt}};
    for (const auto &t : typed) {
        card->edtBusiuser_id->setText(QString::fromUtf8(t.text));
        EXPECT_EQ(card->FindOwnersByText(), t.one) << t.text;
    }
    // The loop left the field empty; the two names are put back before the picker opens again.
    card->edtBusiuser_id->setText(QStringLiteral("张三,王五"));
    // Unmarking one deletes his row, though nobody is added.
    {
        ModalDriver<TFrmFindOperator> driver([&](TFrmFindOperator *picker) {
            picker->MarkOperator(2, false);
            picker->btnSelectClick();
        });
        card->btn_edtBusiuser_id->click();
    }
    EXPECT_EQ(ReadIds(QStringLiteral("SELECT USERID FROM SUGOWN WHERE SUGID = %1").arg(id)), QList<int>({4}));
}

// Covers filing from an editable card and from a browsing one. GenerateBug also returns true when
// the bug already exists, so the tests tell the two apart by the message and the row count.
TEST_F(SuggestionCard, GeneratingABugFilesOneBugWithTextsCutToSize)
{
    // 4800 characters fit the question but exceed both bug columns, so the subject must be cut to
    // 500 and the data to 2000.
    const QString longText(4800, QChar(0x5efa));  // 建 × 4800
    addSuggestion(f, 1, 2);
    f.execOnAccount(QStringLiteral("UPDATE SUGGESTINFO SET QUESTION = '%1' WHERE ID = 1").arg(longText));
    addSuggestion(f, 2, 2);
    ASSERT_TRUE(f.LogIn());
    {
        auto card = openCard(1, 2);
        TypeText(card->EdtANSWER, QStringLiteral("同意"));
        ModalBoxAnswerer boxes;
        EXPECT_TRUE(card->GenerateBug());
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("生成成功")});
        EXPECT_TRUE(card->GenerateBug());
        EXPECT_EQ(boxes.texts().size(), 1) << "the second time files nothing";
        EXPECT_FALSE(card->HasUnsavedData());
    }
    const auto bugs = ReadRows(QStringLiteral("SELECT CREATERID, EXFIELD5, CHAR_LENGTH(BUGSUBJECT) AS S, "
                                              "CHAR_LENGTH(BUGDATA) AS D, BUGDATA FROM BUGINFO"),
                               {QStringLiteral("CREATERID"), QStringLiteral("EXFIELD5"), QStringLiteral("S"),
                                QStringLiteral("D"), QStringLiteral("BUGDATA")});
    ASSERT_EQ(bugs.size(), 1);
    // The bug belongs to operator 2, who created the suggestion, and EXFIELD5 links it back by the
    // suggestion's id as text. The 2000 characters include the 提交人 line at the start.
    EXPECT_EQ(bugs[0].mid(0, 4), (QVariantList{2, QStringLiteral("1"), 500, 2000}));
    EXPECT_TRUE(bugs[0][4].toString().startsWith(QStringLiteral("提交人：张三建建")));
    EXPECT_EQ(suggestionValue(1, QStringLiteral("EXCHECK2")).toInt(), 1);
    EXPECT_EQ(suggestionValue(1, QStringLiteral("ANSWER")).toString(), QStringLiteral("同意")) << "the edits go with the mark";
    // Browsing: the mark is written on the stored row.
    {
        auto card = openCard(2, 3);
        ModalBoxAnswerer boxes;
        EXPECT_TRUE(card->tbGenBug->isVisible() || card->tbGenBug->isEnabled());
        card->tbGenBug->trigger();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("生成成功")});
    }
    EXPECT_EQ(suggestionValue(2, QStringLiteral("EXCHECK2")).toInt(), 1);
    EXPECT_EQ(ReadIds(QStringLiteral("SELECT COUNT(*) FROM BUGINFO WHERE EXFIELD5 = '2'")).value(0), 1);
}

// Another operator saved 详细内容 while this card types over it: 生成bug
// first settles the card's save, conflict dialog included, and files the bug
// from what is stored then; 取消 files nothing and keeps the typing.
TEST_F(SuggestionCard, GeneratingABugSettlesTheCardsSaveFirstAndFilesWhatIsStored)
{
    enum class Choice { Cancel, Stored, Yours };
    const struct {
        const char *name;
        Choice choice;
        const char *bugText;  // what the bug files; null: no bug
        const char *storedText;
    } cases[] = {
        {"取消", Choice::Cancel, nullptr, "别人的详细内容"},
        {"当前存储值", Choice::Stored, "别人的详细内容", "别人的详细内容"},
        {"您的输入", Choice::Yours, "我的详细内容", "我的详细内容"},
    };
    ASSERT_TRUE(f.LogIn());
    int id = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own suggestion, 1 to 3, so bugs can be told apart by EXFIELD5 and no
        // case sees the result of another.
        addSuggestion(f, ++id, 2);
        auto card = openCard(id, 2);
        // The second session reads and saves only after the card has loaded the row. That order
        // leaves the card with outdated values and makes its own save a conflict.
        zelkor::client::testing::SecondSession other(f.port(), ClientFixture::accountName(), 2, QStringLiteral("secret"));
        ASSERT_TRUE(other.ok());
        ASSERT_TRUE(other.Read(QStringLiteral("SUGGESTINFO"), {{QStringLiteral("ID"), id}},
                               zelkor::client::testing::SecondSession::Reading::ByParams, {{QStringLiteral("id"), id}}));
        other.Set(QStringLiteral("QUESTION"), QStringLiteral("别人的详细内容"));
        other.Save();

        // Without selecting everything first, the typing would be added to the old question and
        // not replace it.
        card->EdtQUESTION->selectAll();
        TypeText(card->EdtQUESTION, QStringLiteral("我的详细内容"));
        int dialogs = 0;
        ModalDriver<zelkor::client::TFrmSaveConflict> conflict([&](zelkor::client::TFrmSaveConflict *dialog) {
            ++dialogs;
            // The radio button is clicked only for the stored value. For 您的输入 the dialog is
            // confirmed untouched, which also shows that the user's own text is the preselected
            // choice.
            if (c.choice == Choice::Stored)
                QTest::mouseClick(dialog->findChild<QRadioButton *>(QStringLiteral("stored_QUESTION")), Qt::LeftButton);
            QTest::mouseClick(dialog->findChild<QPushButton *>(c.choice == Choice::Cancel ? QStringLiteral("btnCancel")
                                                                                          : QStringLiteral("btnSave")),
                              Qt::LeftButton);
        });
        card->tbGenBug->trigger();
        EXPECT_EQ(dialogs, 1) << "the card's own save comes first";
        const auto bugs = ReadRows(QStringLiteral("SELECT BUGSUBJECT FROM BUGINFO WHERE EXFIELD5 = '%1'").arg(id),
                                   {QStringLiteral("BUGSUBJECT")});
        EXPECT_EQ(suggestionValue(id, QStringLiteral("QUESTION")).toString(), QString::fromUtf8(c.storedText));
        if (!c.bugText) {
            EXPECT_TRUE(bugs.isEmpty()) << "取消 files nothing";
            EXPECT_NE(suggestionValue(id, QStringLiteral("EXCHECK2")).toInt(), 1);
            EXPECT_TRUE(conflict.warnings.isEmpty()) << conflict.warnings.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(card->HasUnsavedData()) << "the typing stays";
            EXPECT_EQ(card->EdtQUESTION->toPlainText(), QStringLiteral("我的详细内容"));
        } else {
            ASSERT_EQ(bugs.size(), 1);
            EXPECT_EQ(bugs[0][0].toString(), QStringLiteral("建议:") + QString::fromUtf8(c.bugText));
            EXPECT_EQ(suggestionValue(id, QStringLiteral("EXCHECK2")).toInt(), 1);
            // The driver records message boxes as well as driving the conflict dialog, so the
            // success notice turns up here.
            EXPECT_EQ(conflict.warnings, QStringList{QStringLiteral("生成成功")});
            EXPECT_FALSE(card->HasUnsavedData());
        }
    }
}

// The bug refers to the suggestion by id, so a card still adding must store its row before filing.
// Comparing the whole result list checks both that there is exactly one bug and that it carries
// the new id.
TEST_F(SuggestionCard, ANewSuggestionIsCheckedAndSavedBeforeItsBug)
{
    ASSERT_TRUE(f.LogIn());
    auto card = openCard(0, 1);
    TypeText(card->EdtQUESTION, QStringLiteral("打印机太慢"));
    ModalBoxAnswerer boxes;
    EXPECT_TRUE(card->GenerateBug());
    ASSERT_EQ(card->Mode, TFrm_SuggestInfo::ModeModify);
    EXPECT_EQ(ReadRows(QStringLiteral("SELECT EXFIELD5 FROM BUGINFO"), {QStringLiteral("EXFIELD5")}),
              (QList<QVariantList>{{QString::number(card->RecordID)}}));
    EXPECT_EQ(suggestionValue(card->RecordID, QStringLiteral("EXCHECK2")).toInt(), 1);
}

// 生成bug on a new suggestion, the bug's insert applied and its answer lost:
// 是 logs in again, the insert in doubt is settled before anything else, and
// the press then files no second bug and marks the suggestion. Nothing
// false is said.
TEST_F(SuggestionCard, ABugWhoseAnswerWasLostIsFiledOnceAndTheSuggestionMarked)
{
    AnswerDropper relay(f.port());
    ASSERT_TRUE(relay.listening());
    // The client is pointed at the relay instead of the server before logging in, so that all
    // later calls of this session pass through it.
    DM->SetServer(QStringLiteral("127.0.0.1"), quint16(relay.port()));
    zelkor::client::PubVars->Port = relay.port();
    ASSERT_TRUE(f.LogIn());
    zelkor::client::SetLogInAgain([this] { return f.LogIn(); }, [] { return QStringLiteral("管理员"); });
    // The log-in callback captures this fixture, while the hook it is stored in outlives the test.
    // Clearing it on every way out, failed assertions included, keeps it from being called on a
    // destroyed object.
    const auto noLogIn = qScopeGuard([] { zelkor::client::SetLogInAgain({}); });
    auto card = openCard(0, 1);
    TypeText(card->EdtQUESTION, QStringLiteral("打印机太慢"));
    // The suggestion's insert is answered, the bug's is lost.
    relay.dropNextAnswerOf(QStringLiteral("UpdateData"), 1);
    ModalDriver<QDialog> person;
    card->tbGenBug->trigger();
    EXPECT_EQ(relay.dropped(), 1);
    // The question about logging in again is the only one asked.
    EXPECT_EQ(person.questions, QStringList{zelkor::client::LogInAgainQuestion()});
    EXPECT_TRUE(person.warnings.isEmpty()) << person.warnings.join(u'|').toStdString();
    ASSERT_EQ(card->Mode, TFrm_SuggestInfo::ModeModify);
    EXPECT_EQ(ReadRows(QStringLiteral("SELECT EXFIELD5 FROM BUGINFO"), {QStringLiteral("EXFIELD5")}),
              (QList<QVariantList>{{QString::number(card->RecordID)}}));
    EXPECT_EQ(suggestionValue(card->RecordID, QStringLiteral("EXCHECK2")).toInt(), 1);
    // The suggestion's own insert was not repeated either.
    EXPECT_EQ(ReadRows(QStringLiteral("SELECT COUNT(*) FROM SUGGESTINFO"), {QStringLiteral("COUNT")}).value(0).value(0).toInt(), 1);
}

// Covers two ways of being gone: row 2 is hidden by ISDELETE before it is opened, and row 1 is
// deleted while a card is editing it.
TEST_F(SuggestionCard, ASuggestionGoneMeanwhileIsSaidSoAndNothingIsWrittenForIt)
{
    addSuggestion(f, 1, 1);
    addSuggestion(f, 2, 1, QStringLiteral(", ISDELETE"), QStringLiteral(", 1"));
    ASSERT_TRUE(f.LogIn());
    // RunModal finds the card by its registered name, so the windows have to be registered first.
    zelkor::client::RegisterKnowledgeWindows();
    // A to-do of a hidden suggestion.
    {
        ModalBoxAnswerer boxes;
        zelkor::client::WindowRequest request;
        request.recordId = 2;
        request.mode = 2;
        // The card refuses to open for a hidden suggestion: the result is 0 and the reason is
        // given as a notice.
        EXPECT_EQ(zelkor::client::FormRegistry::RunModal(QStringLiteral("TFrm_SuggestInfo"), nullptr, request), 0);
        EXPECT_TRUE(zelkor::client::testing::NoticeShown(QStringLiteral("该建议已被删除或隐藏！")));
    }
    auto card = openCard(1, 2);
    TypeText(card->EdtANSWER, QStringLiteral("已处理"));
    // Deleted only after the card has loaded and been typed into, so the save is the first to meet
    // the missing row.
    f.execOnAccount(QStringLiteral("DELETE FROM SUGGESTINFO WHERE ID = 1"));
    {
        ModalBoxAnswerer boxes;
        // The card adds suggestions: it offers to keep what it shows as a new one; 否 stores nothing.
        card->tbSave->trigger();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("该记录已被他人删除，是否将当前内容另存为一条新记录？")});
    }
    EXPECT_TRUE(card->HasUnsavedData()) << "the edits stay";
    {
        ModalBoxAnswerer boxes;
        // Here the result is false, unlike the repeated press on an already filed suggestion,
        // which returns true.
        EXPECT_FALSE(card->GenerateBug());
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("该建议已被他人删除或隐藏！")});
    }
    // Only the hidden row 2 is left; neither the save nor the bug brought row 1 back.
    EXPECT_EQ(ReadIds(QStringLiteral("SELECT COUNT(*) FROM SUGGESTINFO")).value(0), 1);
    EXPECT_EQ(ReadIds(QStringLiteral("SELECT COUNT(*) FROM BUGINFO")).value(0), 0);
}

// Three levels of access to the same suggestion: operator 1 may do both, operator 4 gets the
// maintain button through right 9024 but no managing, and operator 2 gets neither although he
// created the suggestion.
TEST_F(SuggestionCard, AnsweringAndManagingNeedTheirRights)
{
    addSuggestion(f, 1, 2);
    GrantRight(f, 4, QStringLiteral("9024"));
    const struct {
        int operId;
        bool maintain, manage;
    } cases[] = {{1, true, true}, {2, false, false}, {4, true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.operId);
        // A new log-in and a new card for each operator, so that the card is built under that
        // operator's rights.
        ASSERT_TRUE(f.LogIn(c.operId, c.operId == 1 ? QString() : QStringLiteral("secret")));
        auto card = openCard(1, 2);
        EXPECT_EQ(card->BtnStateMaintain->isVisibleTo(card.get()), c.maintain);
        EXPECT_EQ(card->Button1->isVisibleTo(card.get()), c.manage);
        // The controls are of different classes, so the list's element type has to be spelled out
        // as QWidget *.
        for (QWidget *w : std::initializer_list<QWidget *>{card->EdtANSWER, card->EdtEXTEXT1, card->edtBusiuser_id,
                                                           card->EdtVISIBLERIGHT, card->cbISRETURN})
            EXPECT_EQ(w->isEnabled(), c.manage) << w->objectName().toStdString();
        // The question stays editable for all three, whatever their rights.
        EXPECT_TRUE(card->EdtQUESTION->isEnabled());
    }
}

} // namespace suggestioncard_test
