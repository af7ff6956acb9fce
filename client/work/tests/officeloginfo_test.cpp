// The office-log card over the real server and account on the offscreen
// platform: a full log reads back equal, the schedule's rules, a yearly
// reminder keeping its date, a body the editor cannot read surviving a save,
// odd reminder rows, and a failed save keeping what was typed.
#include "client/work/tests/worktesting.h"
#include "client/work/tfrmofficeloginfo.h"
#include "client/work/workwindows.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/logagain.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/tpubvars.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/testing/answerdropper.h"
#include "client/framework/testing/celltyping.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modalboxanswerer.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/pickertesting.h"
#include "client/framework/testing/uitesting.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datetimeeditor.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/richtexteditor.h"
#include "testing/screensize.h"
#include "testserver.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextDocument>
#include <QTest>
#include <QTextEdit>

#include <memory>

namespace officeloginfo_test {

using zelkor::client::DM;
using zelkor::client::TFrmOfficeLogInfo;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalBoxAnswerer;
using zelkor::client::testing::TypeText;
using namespace zelkor::client::work::testing;

// Builds the card the way these tests need it: RecordID and Mode are set before InitForm, and the
// card is shown afterwards, because isVisible and focus checks mean nothing on a hidden window. An
// id of 0 with mode 1 starts a new log, mode 2 opens a stored one for change, and mode 3 is used
// for browsing. The card is shown without a modal loop, so the caller goes on at once and owns the
// card.
std::unique_ptr<TFrmOfficeLogInfo> openCard(int id, int mode)
{
    auto card = std::make_unique<TFrmOfficeLogInfo>();
    card->RecordID = id;
    card->Mode = mode;
    card->InitForm();
    card->show();
    return card;
}

// Walks every block and every fragment within it, counting the fragments whose format is an image
// format. It counts fragments rather than characters, so neighbouring pictures with the very same
// format could count as one; the test that uses it inserts a single picture.
int pictureCount(const QTextDocument *document)
{
    int count = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            count += it.fragment().charFormat().isImageFormat() ? 1 : 0;
    return count;
}

// Gives each test its own client fixture, logged in before the body runs. A failed ASSERT in SetUp
// keeps the body from running. Cards held by a test's local variables are destroyed before f, so
// they never outlive the client they work on.
class OfficeLogCard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.ok());
        ASSERT_TRUE(f.LogIn());
    }
    ClientFixture f;
};

// Fills one log through the card's own controls, destroys that card, and opens the row in a second
// one. The inner block matters: once it ends, the second card can only show what was stored. The
// id is declared outside it because a new log has none until the first apply.
TEST_F(OfficeLogCard, ALogWithBodyPictureProblemsAndWeeklyReminderReadsBackEqual)
{
    const PictureFile picture;
    int id = 0;
    {
        auto card = openCard(0, 1);
        EXPECT_EQ(card->EdtUSERNAME->text(), QStringLiteral("管理员"));
        TypeText(card->EdtSUBJECT, QStringLiteral("周例会纪要"));
        PickData(card->EdtISREMINDER, 1);
        // isVisibleTo asks whether the panel would show within the card, so the answer depends on
        // the panel's own hiding and not on the state of the window.
        EXPECT_TRUE(card->pnlIsReminder->isVisibleTo(card.get()));
        EXPECT_EQ(card->EdtDAYTYPE->currentText(), QStringLiteral("定时"));
        // The kind starts at 定时 when the reminder is switched on, and choosing 每周 fills in 星期一.
        // The test then picks 星期三, so a stored day equal to the default would be noticed.
        PickText(card->EdtDAYTYPE, QStringLiteral("每周"));
        EXPECT_EQ(card->EdtDAYNAME->currentText(), QStringLiteral("星期一"));
        PickText(card->EdtDAYNAME, QStringLiteral("星期三"));
        card->EdtDayTime->setTime(QTime(9, 30));
        // The order of insertion fixes the positions checked at the end: two plain characters, two
        // bold ones after the toggle, then the picture.
        card->rve->rve->insertPlainText(QStringLiteral("普通"));
        card->rve->BoldButton->trigger();
        card->rve->rve->insertPlainText(QStringLiteral("加粗"));
        ASSERT_TRUE(card->rve->InsertPictureFile(picture.path()));
        {
            // The answerer has to exist before the click, because a message box would run its own
            // loop inside the click. An empty list of texts means no box came up.
            ModalBoxAnswerer added;
            card->BtnAddDetail->click();
            EXPECT_TRUE(added.texts().isEmpty()) << added.texts().join('|').toStdString();
        }
        ASSERT_EQ(card->Mode, TFrmOfficeLogInfo::ModeModify) << "adding a problem applies the new log";
        // The card started with id 0, and the apply caused by adding the problem has given it a
        // real one. It is taken here because the second half of the test needs it after this card
        // is gone.
        id = card->RecordID;
        ASSERT_GT(id, 0);
        // 添加 opens the new problem's cell: the problem is typed there, Tab opens the remark beside it.
        zelkor::widgets::DataGrid *problems = card->cxGridDBTableView2;
        // The editor is looked up through the current index, and again after Tab, because moving
        // to the next column opens a different widget.
        QWidget *cell = problems->indexWidget(problems->currentIndex());
        ASSERT_NE(cell, nullptr) << "the new problem's cell is open";
        TypeText(cell, QStringLiteral("网络不稳定"));
        QTest::keyClick(cell, Qt::Key_Tab);
        cell = problems->indexWidget(problems->currentIndex());
        ASSERT_NE(cell, nullptr) << "Tab opens the remark's cell";
        EXPECT_EQ(problems->currentIndex().column(), problems->columnOf(QStringLiteral("LEADERSUG")));
        TypeText(cell, QStringLiteral("尽快处理"));
        QTest::keyClick(cell, Qt::Key_Return);
        QCoreApplication::processEvents();  // the grid takes an Enter's value once control returns
        TypeText(card->EdtDONE, QStringLiteral("更换交换机"));
        ModalBoxAnswerer boxes;
        // This save stores what came after the first apply, the problem's texts and its solution.
        // HasUnsavedData must then be false, so nothing is left pending in the log or its problem
        // rows.
        card->tbSave->trigger();
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
        EXPECT_FALSE(card->HasUnsavedData());
    }
    EXPECT_EQ(LogValue(id, QStringLiteral("DAYNAME")).toString(), QStringLiteral("星期三"));
    // A weekly reminder has no calendar date, so its time is stored on 1899-12-30: 9:30 in the
    // editor reads back as 1899-12-30 09:30.
    EXPECT_EQ(LogValue(id, QStringLiteral("DAYTIME")).toDateTime(), QDateTime(QDate(1899, 12, 30), QTime(9, 30)));
    auto again = openCard(id, 2);
    EXPECT_EQ(again->EdtSUBJECT->text(), QStringLiteral("周例会纪要"));
    EXPECT_EQ(again->EdtDAYTYPE->currentText(), QStringLiteral("每周"));
    EXPECT_EQ(again->EdtDAYNAME->currentText(), QStringLiteral("星期三"));
    EXPECT_EQ(again->EdtDayTime->time(), QTime(9, 30));
    EXPECT_TRUE(again->pnlIsReminder->isVisibleTo(again.get()));
    ASSERT_EQ(again->dtOffProblem->rowCount(), 1);
    EXPECT_EQ(again->dtOffProblem->value(QStringLiteral("PROBLEM")).toString(), QStringLiteral("网络不稳定"));
    EXPECT_EQ(again->EdtDONE->toPlainText(), QStringLiteral("更换交换机"));
    EXPECT_EQ(again->dtOffProblem->value(QStringLiteral("LEADERSUG")).toString(), QStringLiteral("尽快处理"));
    QString text = again->rve->rve->toPlainText();
    // In plain text the picture stands as one object replacement character. With it removed, just
    // the four typed characters remain to compare; the picture is counted separately.
    text.remove(QChar::ObjectReplacementCharacter);
    EXPECT_EQ(text, QStringLiteral("普通加粗"));
    EXPECT_EQ(pictureCount(again->rve->rve->document()), 1);
    // A cursor's charFormat describes the character before its position. Position 4 therefore
    // tests the last bold character, and position 1 the first plain one.
    QTextCursor at(again->rve->rve->document());
    at.setPosition(4);
    EXPECT_TRUE(at.charFormat().font().bold());
    at.setPosition(1);
    EXPECT_FALSE(at.charFormat().font().bold());
    // Loading alone must not mark the card as changed, or closing an untouched log would ask about
    // unsaved data.
    EXPECT_FALSE(again->HasUnsavedData());
}

// A second client on the same server listens while this one writes the table in two ways, through
// the card and through the list's dataset. Both must announce the same table name, since that is
// what the other client hears.
TEST_F(OfficeLogCard, ASaveAndADeleteFlagAnotherClientsOfficeLogs)
{
    zelkor::server::testing::TestClient other(f.port());
    ASSERT_TRUE(other.logIn(ClientFixture::accountName()));
    auto card = openCard(0, 1);
    TypeText(card->EdtSUBJECT, QStringLiteral("别的客户端也该知道"));
    card->tbSave->trigger();
    ASSERT_EQ(card->Mode, TFrmOfficeLogInfo::ModeModify);
    EXPECT_TRUE(other.waitForEvent(QStringLiteral("onDataTableChange|OFFICELOGINFO")));
    // The list's table of all logs writes the same rows under another dataset name.
    other.events.clear();
    zelkor::data::MemTable *logs = DM->dtOfficelogInfo;
    // The filter narrows the list to the row just saved, and the row count is asserted next,
    // because deleteCurrent removes whatever row is current.
    logs->setWhere(QStringLiteral("O.ID = %1").arg(card->RecordID));
    logs->open();
    ASSERT_EQ(logs->rowCount(), 1);
    logs->deleteCurrent();
    logs->applyUpdates();
    EXPECT_TRUE(other.waitForEvent(QStringLiteral("onDataTableChange|OFFICELOGINFO")));
    EXPECT_FALSE(other.events.contains(QStringLiteral("onDataTableChange|OFFICELOGLIST")));
}

// Opens the card through the form registry with the customer handed over in the request's extra
// values, then reopens the saved row to see what the picker does when its window is not
// registered.
TEST_F(OfficeLogCard, APresetCustomerAndCaptionComeFromTheOpenersRequest)
{
    f.execOnAccount(QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CREATEUSER, CLIENTDEPT, "
                                   "CLIENTSTATE) VALUES (7, '000000000007', '远山贸易', 'YS', 1, 0, '成交客户')"));
    zelkor::client::RegisterWorkWindows();
    zelkor::client::WindowRequest request;
    request.mode = 1;
    request.extra = {{QStringLiteral("presetClient"), true},       {QStringLiteral("CLIENTID"), 7},
                     {QStringLiteral("CLIENTNAME"), QStringLiteral("远山贸易")}, {QStringLiteral("CREATEUSER"), 1},
                     {QStringLiteral("CLIENTDEPT"), 0},             {QStringLiteral("CLIENTSTATE"), QStringLiteral("成交客户")},
                     {QStringLiteral("clientReadOnly"), true},      {QStringLiteral("caption"), QStringLiteral("跟踪记录")}};
    // Filled from within the driver's callback while RunModal is still running, since the card may
    // not be touched after RunModal returns.
    int saved = 0;
    {
    // The driver must be in place before RunModal, which does not return until the card closes;
    // the callback does the work and tbSaveClose ends it. The enclosing block removes the driver
    // before the message box later in the test needs its own answerer.
    zelkor::client::testing::ModalDriver<TFrmOfficeLogInfo> driver([&](TFrmOfficeLogInfo *card) {
        EXPECT_EQ(card->windowTitle(), QStringLiteral("跟踪记录"));
        EXPECT_EQ(card->EdtCLIENTNAME->text(), QStringLiteral("远山贸易"));
        EXPECT_TRUE(card->EdtCLIENTNAME->isReadOnly());
        EXPECT_FALSE(card->Btn_EdtCLIENTNAME->isVisible());
        // With the customer preset and read-only, the keyboard starts in the log type.
        EXPECT_TRUE(card->EdtLOGTYPENAME->hasFocus());
        TypeText(card->EdtSUBJECT, QStringLiteral("回访"));
        card->tbSaveClose->trigger();
        saved = card->RecordID;
    });
    zelkor::client::FormRegistry::RunModal(QStringLiteral("TFrmOfficeLogInfo"), nullptr, request);
    ASSERT_EQ(driver.windows, 1);
    }
    ASSERT_GT(saved, 0);
    EXPECT_EQ(LogValue(saved, QStringLiteral("CLIENTID")).toInt(), 7);

    // Without the customer module the picker says so, and the row keeps its customer
    // (another suite of this program may have registered the customer windows).
    zelkor::client::FormRegistry::Unregister(QStringLiteral("TFrmFindClientInfo"));
    auto card = openCard(saved, 2);
    ModalBoxAnswerer boxes;
    card->Btn_EdtCLIENTNAME->click();
    EXPECT_EQ(boxes.texts(), QStringList{zelkor::client::FormRegistry::NotAvailableText(QStringLiteral("客户信息"))});
    EXPECT_EQ(card->EdtCLIENTNAME->text(), QStringLiteral("远山贸易"));
}

// Each case starts from the same stored one-time reminder of 2026-05-06 07:08, changes the
// reminder or its kind on the card, saves, and checks the three schedule columns. The day is never
// picked, so the expected names are the defaults the card fills in.
TEST_F(OfficeLogCard, TheScheduleRulesWriteWhatTheKindShows)
{
    // A null kind means that no kind is picked and that the stored DAYTYPE must end up empty. It
    // also separates the two cases without a time of day: with a kind the date is today's, without
    // one DAYTIME stays as seeded.
    const struct {
        const char *name;
        const char *reminder;  // 是 / 否
        const char *kind;
        const char *dayName;   // stored DAYNAME ("" empty)
        bool timeOfDay;        // DAYTIME holds a time of day
    } cases[] = {
        {"weekly starts on Monday", "是", "每周", "星期一", true},
        {"monthly starts on the 2nd", "是", "每月", "2号", true},
        {"daily has no day", "是", "每天", "", true},
        {"once has a date and time", "是", "定时", "", false},
        {"no reminder empties kind and day", "否", nullptr, "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The values go in as SQL literals, which is why strings and dates carry their own quotes
        // and numbers do not.
        const int id = SeedLog(f, {{"USERID", "1"}, {"SUBJECT", "'提醒'"}, {"PROCSTATE", "0"}, {"ISREMINDER", "1"},
                                  {"DAYTYPE", "'定时'"}, {"DAYTIME", "'2026-05-06 07:08:00'"}});
        auto card = openCard(id, 2);
        PickData(card->EdtISREMINDER, QString::fromUtf8(c.reminder) == QStringLiteral("是") ? 1 : 0);
        if (c.kind)
            PickText(card->EdtDAYTYPE, QString::fromUtf8(c.kind));
        card->tbSave->trigger();
        EXPECT_FALSE(card->HasUnsavedData());
        EXPECT_EQ(LogValue(id, QStringLiteral("DAYTYPE")).toString(), c.kind ? QString::fromUtf8(c.kind) : QString());
        EXPECT_EQ(LogValue(id, QStringLiteral("DAYNAME")).toString(), QString::fromUtf8(c.dayName));
        // Three outcomes from the same seed: weekly, monthly and daily move DAYTIME to 1899-12-30;
        // picking 定时 again replaces 2026-05-06 with the current date; switching the reminder off
        // leaves 2026-05-06 07:08 untouched.
        const QDateTime dayTime = LogValue(id, QStringLiteral("DAYTIME")).toDateTime();
        if (c.timeOfDay)
            EXPECT_EQ(dayTime.date(), QDate(1899, 12, 30));
        else if (!c.kind)
            EXPECT_EQ(dayTime, QDateTime(QDate(2026, 5, 6), QTime(7, 8))) << "DAYTIME is kept";
        else
            EXPECT_EQ(dayTime.date(), QDate::currentDate());
    }
}

// Seeds schedules that the card's own choices would not all produce, changes the subject alone,
// and compares the schedule columns before and after the save. A row whose values the card does
// not know must not be rewritten with a default.
TEST_F(OfficeLogCard, AYearlyReminderKeepsItsDateAndOddRowsSaveUnchanged)
{
    // An empty shownDay means the day box is not checked for that case. The schedule lists just
    // the columns to add, so a column left out, such as DAYTIME in the last case, stays null in
    // the seeded row.
    const struct {
        const char *name;
        QList<std::pair<QString, QString>> schedule;
        const char *shownKind;
        const char *shownDay;
    } cases[] = {
        {"yearly", {{"DAYTYPE", "'每年'"}, {"DAYTIME", "'2024-03-15 08:00:00'"}}, "每年", ""},
        {"unknown kind", {{"DAYTYPE", "'每季'"}, {"DAYNAME", "'第一月'"}, {"DAYTIME", "'2024-03-15 08:00:00'"}}, "每季", ""},
        {"day 32", {{"DAYTYPE", "'每月'"}, {"DAYNAME", "'32号'"}, {"DAYTIME", "'1899-12-30 10:00:00'"}}, "每月", "32号"},
        {"no time", {{"DAYTYPE", "'每周'"}, {"DAYNAME", "'星期五'"}}, "每周", "星期五"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QList<std::pair<QString, QString>> columns{
            {"USERID", "1"}, {"SUBJECT", "'旧提醒'"}, {"PROCSTATE", "0"}, {"ISREMINDER", "1"}};
        columns += c.schedule;
        const int id = SeedLog(f, columns);
        // Read before the card opens, so the comparison is with the stored row and not with what
        // the card made of it.
        const QVariantList before = ReadRows(QStringLiteral("SELECT DAYTYPE, DAYNAME, DAYTIME FROM OFFICELOGINFO "
                                                            "WHERE ID = %1").arg(id),
                                             {"DAYTYPE", "DAYNAME", "DAYTIME"})
                                        .value(0);
        auto card = openCard(id, 2);
        EXPECT_EQ(card->EdtDAYTYPE->currentText(), QString::fromUtf8(c.shownKind));
        if (*c.shownDay)
            EXPECT_EQ(card->EdtDAYNAME->currentText(), QString::fromUtf8(c.shownDay));
        // Of these kinds, the yearly one has a full date to show: 2024-03-15 08:00 must appear in
        // the date and time editor with its year, month and day intact.
        if (QString::fromUtf8(c.shownKind) == QStringLiteral("每年"))
            EXPECT_EQ(card->EdtDayDateTime->dateTime(), QDateTime(QDate(2024, 3, 15), QTime(8, 0)));
        // The subject is changed so that the save has something to write; otherwise an unchanged
        // schedule would prove nothing.
        TypeText(card->EdtSUBJECT, QStringLiteral("改"));
        ModalBoxAnswerer boxes;
        card->tbSave->trigger();
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
        const QVariantList after = ReadRows(QStringLiteral("SELECT DAYTYPE, DAYNAME, DAYTIME FROM OFFICELOGINFO "
                                                           "WHERE ID = %1").arg(id),
                                            {"DAYTYPE", "DAYNAME", "DAYTIME"})
                                       .value(0);
        // The row without a time is the one exception: its null DAYTIME becomes midnight on
        // 1899-12-30 once saved, while 星期五 stays. The other rows must keep all three columns.
        if (QString::fromUtf8(c.name) == QStringLiteral("no time")) {
            EXPECT_EQ(after.value(1).toString(), before.value(1).toString());
            EXPECT_EQ(after.value(2).toDateTime(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
        } else {
            EXPECT_EQ(after.value(0).toString(), before.value(0).toString());
            EXPECT_EQ(after.value(1).toString(), before.value(1).toString());
            EXPECT_EQ(after.value(2), before.value(2));
        }
        EXPECT_TRUE(LogValue(id, QStringLiteral("SUBJECT")).toString().startsWith(QStringLiteral("旧提醒")) ||
                    LogValue(id, QStringLiteral("SUBJECT")).toString().contains(QStringLiteral("改")));
    }
}

// The body is kept in the row although the editor shows none of it. A save that wrote back the
// editor's empty content would destroy it, so the card must leave CONTENT alone unless the body
// itself was edited.
TEST_F(OfficeLogCard, ABodyTheEditorCannotReadSurvivesASave)
{
    // The same twelve bytes are given twice, here for comparing and below as an SQL hex literal
    // for seeding. The two must be changed together.
    const QByteArray old = QByteArray::fromHex("2D3820312031370D0A00FF01");
    const int id = SeedLog(f, {{"USERID", "1"}, {"SUBJECT", "'老日志'"}, {"PROCSTATE", "2"}, {"ISREMINDER", "0"},
                               {"CONTENT", "x'2D3820312031370D0A00FF01'"}});
    // Confirms that the seed went in byte for byte; otherwise the comparison after the save would
    // test the seeding instead of the card.
    ASSERT_EQ(LogValue(id, QStringLiteral("CONTENT")).toByteArray(), old);
    auto card = openCard(id, 2);
    EXPECT_TRUE(card->rve->IsEmpty());
    TypeText(card->EdtSUBJECT, QStringLiteral("新"));
    card->tbSave->trigger();
    EXPECT_FALSE(card->HasUnsavedData());
    EXPECT_EQ(LogValue(id, QStringLiteral("CONTENT")).toByteArray(), old);
    EXPECT_TRUE(LogValue(id, QStringLiteral("SUBJECT")).toString().contains(QStringLiteral("新")));
}

// The ports are closed after the log-in and the typing, so the save is the step that fails. The
// card must stay in add mode with both texts and still report unsaved data, which lets the user
// try again.
TEST_F(OfficeLogCard, AFailedSaveKeepsTheTypedValuesAndWarns)
{
    auto card = openCard(0, 1);
    TypeText(card->EdtSUBJECT, QStringLiteral("服务器停了也不丢"));
    card->rve->rve->insertPlainText(QStringLiteral("正文"));
    f.server().core().stopPorts();
    ModalBoxAnswerer boxes;
    card->tbSave->trigger();
    // Looks for the warning among the boxes instead of comparing the whole list, so other boxes
    // shown during the failure do not matter.
    EXPECT_TRUE(boxes.texts().contains(QStringLiteral("保存失败，请检查后重试！"))) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(card->Mode, TFrmOfficeLogInfo::ModeAdd);
    EXPECT_EQ(card->EdtSUBJECT->text(), QStringLiteral("服务器停了也不丢"));
    EXPECT_EQ(card->rve->rve->toPlainText(), QStringLiteral("正文"));
    EXPECT_TRUE(card->HasUnsavedData());
}

// The same row is opened twice: in mode 3, where saving, adding problems and picking a customer
// are out of reach, and then by name through the registry in mode 2, which arrives as ModeModify.
TEST_F(OfficeLogCard, BrowseModeEditsNothingAndThePanelOpensTheCardByName)
{
    zelkor::client::RegisterWorkWindows();
    const int id = SeedLog(f, {{"USERID", "1"}, {"SUBJECT", "'待办一'"}, {"PROCSTATE", "0"}, {"ISREMINDER", "0"}});
    auto card = openCard(id, 3);
    EXPECT_FALSE(card->tbSave->isVisible());
    EXPECT_TRUE(card->rve->IsReadOnly());
    EXPECT_FALSE(card->BtnAddDetail->isEnabled());
    EXPECT_FALSE(card->Btn_EdtCLIENTNAME->isVisible());
    card->close();
    zelkor::client::testing::ModalDriver<TFrmOfficeLogInfo> driver([](TFrmOfficeLogInfo *opened) {
        EXPECT_EQ(opened->EdtSUBJECT->text(), QStringLiteral("待办一"));
        EXPECT_EQ(opened->Mode, TFrmOfficeLogInfo::ModeModify);
        // The callback has to close the card, or RunModal would never return. RunModal still gives
        // true below, although nothing was saved.
        opened->tbClose->trigger();
    });
    zelkor::client::WindowRequest request;
    request.recordId = id;
    request.mode = 2;
    EXPECT_TRUE(zelkor::client::FormRegistry::RunModal(QStringLiteral("TFrmOfficeLogInfo"), nullptr, request));
    EXPECT_EQ(driver.windows, 1);
}

// An impossible start typed into 开始时间 stays as typed and marked, is said
// on leaving with the field named, and stops the save with the field named; nothing is reported
// saved. Typed anew, the card saves it.
TEST_F(OfficeLogCard, AnImpossibleStartTimeStaysMarkedAndStopsTheSave)
{
    auto card = openCard(0, 1);
    // QApplication::focusWidget looks at the active window, so the card must be made active before
    // the click can be seen to move the keyboard.
    QApplication::setActiveWindow(card.get());
    TypeText(card->EdtSUBJECT, QStringLiteral("二月总结"));
    QTest::mouseClick(card->EdtSTARTTIME, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), card->EdtSTARTTIME);
    zelkor::client::testing::TypeKeysAtFocus(QStringLiteral("2023-02-31 09:00"));
    {
        ModalBoxAnswerer boxes;
        QTest::keyClick(card->EdtSTARTTIME, Qt::Key_Tab);
        // The boxes are read after the event loop has run, so a message raised only once the key
        // press has returned is included too.
        QApplication::processEvents();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("开始时间 的日期格式不正确，请重新输入！")});
    }
    EXPECT_EQ(card->EdtSTARTTIME->text(), QStringLiteral("2023-02-31 09:00"));
    EXPECT_TRUE(card->EdtSTARTTIME->isMarked());
    // card->focusWidget() is the card's own record of its focus child and holds even while the
    // card is not the active window. That is why the later typing activates the card again and
    // then checks the application's focus.
    EXPECT_EQ(card->focusWidget(), card->EdtSTARTTIME) << "back to be typed anew";

    // The notices may already hold earlier successes, so the test compares counts from before and
    // after the refused save.
    const qsizetype savedBefore = zelkor::client::testing::NoticeTexts().count(QStringLiteral("保存成功"));
    {
        ModalBoxAnswerer boxes;
        zelkor::client::testing::ClickAction(card->tbSave);
        QApplication::processEvents();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("开始时间 的日期格式不正确，请重新输入！")});
    }
    EXPECT_EQ(card->Mode, TFrmOfficeLogInfo::ModeAdd);
    EXPECT_EQ(zelkor::client::testing::NoticeTexts().count(QStringLiteral("保存成功")), savedBefore);
    EXPECT_TRUE(ReadRows(QStringLiteral("SELECT ID FROM OFFICELOGINFO WHERE SUBJECT = '二月总结'"), {"ID"}).isEmpty());
    EXPECT_EQ(card->EdtSTARTTIME->text(), QStringLiteral("2023-02-31 09:00"));

    // Back in the card (the box has gone) the date typed anew is saved.
    EXPECT_EQ(card->focusWidget(), card->EdtSTARTTIME);
    QApplication::setActiveWindow(card.get());
    ASSERT_EQ(QApplication::focusWidget(), card->EdtSTARTTIME);
    // Ctrl+A selects the impossible date, so the new keys replace it instead of being added to it.
    QTest::keyClick(card->EdtSTARTTIME, Qt::Key_A, Qt::ControlModifier);
    zelkor::client::testing::TypeKeysAtFocus(QStringLiteral("2023-02-28 09:00"));
    EXPECT_FALSE(card->EdtSTARTTIME->isMarked());
    {
        ModalBoxAnswerer boxes;
        zelkor::client::testing::ClickAction(card->tbSave);
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    }
    ASSERT_GT(card->RecordID, 0);
    EXPECT_EQ(LogValue(card->RecordID, QStringLiteral("STARTTIME")).toDateTime(),
              QDateTime(QDate(2023, 2, 28), QTime(9, 0)));
}

// A save that meets the lost connection (the server gone before it, or the
// connection closed as its answer came) and is told 否: the error log the
// user opens says so in the system's words, no word of English in it.
TEST(OfficeLogCardLostConnection, TheErrorLogTellsTheLostConnectionInChinese)
{
    // Each case builds its own fixture, because closing the ports ends that server's use. In the
    // first case the request cannot reach the server; in the second the request goes out and its
    // answer is dropped.
    const struct {
        const char *what;
        bool answerLost;  // else the server's ports close before the save
    } cases[] = {{"the server gone", false}, {"the answer lost", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ClientFixture f;
        ASSERT_TRUE(f.ok());
        // The relay stands between client and server. Its port must be set in both DM and PubVars
        // before logging in, or the client would connect past it and no answer could be dropped.
        zelkor::client::testing::AnswerDropper relay(f.port());
        ASSERT_TRUE(relay.listening());
        DM->SetServer(QStringLiteral("127.0.0.1"), quint16(relay.port()));
        zelkor::client::PubVars->Port = relay.port();
        ASSERT_TRUE(f.LogIn());
        // The handler captures this iteration's fixture by reference, so it is cleared at the end
        // of the iteration, before f is destroyed.
        zelkor::client::SetLogInAgain([&f] { return f.LogIn(); }, [] { return QStringLiteral("管理员"); });
        auto card = openCard(0, 1);
        TypeText(card->EdtSUBJECT, QStringLiteral("断线时保存的日志"));
        // The log may already hold text, so its length is noted and just the part added by this
        // save is examined.
        const qsizetype loggedBefore = zelkor::client::testing::TodaysErrorLog(f.home()).size();
        if (c.answerLost)
            relay.dropNextAnswerOf(QStringLiteral("UpdateData"));
        else
            f.server().core().stopPorts();
        {
            zelkor::client::testing::ModalDriver<QWidget> person;
            // Answers the offer to log in again with no. That leaves the save failed, and exactly
            // one question must have been asked.
            person.answerYes = false;
            card->tbSave->trigger();
            EXPECT_EQ(person.questions, QStringList{zelkor::client::LogInAgainQuestion()});
        }
        const QString logged = zelkor::client::testing::TodaysErrorLog(f.home()).mid(loggedBefore);
        EXPECT_TRUE(logged.contains(QStringLiteral("应用服务器"))) << logged.toStdString();
        // A single Latin letter anywhere in the added text fails the test, including one from a
        // class name, a path or a library's own message.
        EXPECT_FALSE(logged.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << logged.toStdString();
        zelkor::client::SetLogInAgain({});
        card.reset();
    }
}

// A log opened from the to-do panel: its problem's cell opened with a double
// click and typed into, Esc pressed while the cell is open, the close
// question answered 否 (the question takes the keyboard as a window system
// gives it): the card stays open with the problem as typed, and 保存 stores it.
TEST_F(OfficeLogCard, EscInAnOpenProblemCellAnsweredNoKeepsTheCardWithItsTyping)
{
    zelkor::client::RegisterWorkWindows();
    const int id = SeedLog(f, {{"USERID", "1"}, {"SUBJECT", "'待办二'"}, {"PROCSTATE", "0"}, {"ISREMINDER", "0"}});
    f.execOnAccount(QStringLiteral("INSERT INTO OFFICEPROBLEM (ID, OFFICEID, PROBLEM) VALUES (9101, %1, '打印机')").arg(id));
    // These outlive the modal loop and are filled by the callbacks during it, so the checks after
    // RunModal can read them.
    QStringList asked;
    QString typed;
    bool reachedTheEnd = false;
    zelkor::client::testing::ModalDriver<TFrmOfficeLogInfo> driver([&](TFrmOfficeLogInfo *card) {
        // A failed ASSERT leaves just the callback, and the card would stay open with RunModal
        // waiting forever. The guard closes the card in that case; after a normal close the
        // pointer is null or the card is hidden, and it does nothing.
        const auto closeCard = qScopeGuard([card = QPointer<TFrmOfficeLogInfo>(card)] {
            if (card && card->isVisible())
                card->done(QDialog::Rejected);
        });
        QApplication::setActiveWindow(card);
        zelkor::widgets::DataGrid *problems = card->cxGridDBTableView2;
        zelkor::client::testing::TypeIntoCell(problems, QStringLiteral("PROBLEM"), QStringLiteral("卡纸"),
                                              zelkor::client::testing::CellOpening::DoubleClick,
                                              zelkor::client::testing::CellLeaving::StaysOpen);
        QPointer<QWidget> cell = problems->indexWidget(problems->currentIndex());
        ASSERT_NE(cell, nullptr) << "the problem's cell is open";
        auto *line = qobject_cast<QLineEdit *>(cell.data());
        ASSERT_NE(line, nullptr);
        // Taken from the editor because the double click may leave the old text in place: whether
        // the cell holds 打印机卡纸 or just 卡纸, the later checks compare with what was really there.
        typed = line->text();
        EXPECT_TRUE(typed.endsWith(QStringLiteral("卡纸"))) << typed.toStdString();
        cell->setFocus();
        // Press and release are sent separately because handling the press may destroy the cell.
        // The QPointer then turns null and the release is skipped.
        QTest::keyPress(cell, Qt::Key_Escape);
        if (cell)
            QTest::keyRelease(cell, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_TRUE(card->isVisible());
        EXPECT_EQ(card->dtOffProblem->value(QStringLiteral("PROBLEM")).toString(), typed);
        // Saving before closing leaves nothing unsaved, so the close must not ask again. The
        // single question counted at the end is therefore the one caused by Esc.
        card->tbSave->trigger();
        card->tbClose->trigger();
        reachedTheEnd = true;
    });
    // Set before RunModal so that it is in force when Esc raises the question. Activating the box
    // takes the focus from the open cell, which is the moment the typed text could be lost. Texts
    // other than the close question return nullopt and are not counted.
    driver.answerFor = [&asked](const QString &text) -> std::optional<bool> {
        // The question takes the keyboard, and its loop runs what that set off.
        if (QWidget *box = QApplication::activeModalWidget()) {
            QApplication::setActiveWindow(box);
            QApplication::processEvents();
        }
        if (!text.endsWith(QStringLiteral("继续关闭当前窗口吗？")))
            return std::nullopt;
        asked << text;
        return false;
    };
    zelkor::client::WindowRequest request;
    request.recordId = id;
    request.mode = 2;
    EXPECT_TRUE(zelkor::client::FormRegistry::RunModal(QStringLiteral("TFrmOfficeLogInfo"), nullptr, request));
    EXPECT_EQ(driver.windows, 1);
    EXPECT_TRUE(reachedTheEnd);
    EXPECT_EQ(asked.size(), 1) << asked.join('|').toStdString();
    EXPECT_EQ(ReadRows(QStringLiteral("SELECT PROBLEM FROM OFFICEPROBLEM WHERE OFFICEID = %1").arg(id), {"PROBLEM"}),
              QList<QVariantList>{{typed}});
}

} // namespace officeloginfo_test

namespace officeloginfo_test {

// The card at its own size on the screens of the users, opened on a log with
// five problems as its list opens it: the 疑难问题 grid shows several of them
// whole, and the notes below keep room to write in.
TEST_F(OfficeLogCard, TheProblemsGridShowsSeveralRowsOnTheScreensOfTheUsers)
{
    const int id = SeedLog(f, {{"USERID", "1"}, {"SUBJECT", "'周例会'"}, {"PROCSTATE", "1"}, {"ISREMINDER", "0"},
                               {"CREATETIME", "'2026-01-05 09:00:00'"}});
    // The two arg calls run in order: the first puts the log's id in %1, the second puts i in both
    // places of %2, so i = 3 gives 问题3 with 方案3.
    for (int i = 1; i <= 5; ++i)
        f.execOnAccount(QStringLiteral("INSERT INTO OFFICEPROBLEM (ID, OFFICEID, PROBLEM, DONE) VALUES "
                                       "(GEN_ID(GEN_OFFICEPROBLEM_ID, 1), %1, '问题%2', '方案%2')").arg(id).arg(i));
    for (const QSize size : {QSize(1400, 900), QSize(1024, 700)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        // Declared before the card so that the card is opened on this screen size and destroyed
        // before the size is given up.
        const zelkor::testing::ScreenSize screen(size);
        ASSERT_TRUE(screen.ok());
        auto card = openCard(id, 2);
        QApplication::processEvents();
        zelkor::widgets::DataGrid *grid = card->cxGridDBTableView2;
        ASSERT_EQ(grid->model()->rowCount(), 5);
        // Finds the first column that is not hidden, since a hidden column has no cell on screen
        // from which to judge a row.
        int shown = 0;
        while (grid->isColumnHidden(shown))
            ++shown;
        // A row counts when its cell lies entirely inside the viewport, so a row cut off at the
        // bottom edge does not. At least three of the five must pass on both screens.
        int whole = 0;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            whole += grid->viewport()->rect().contains(grid->visualRect(grid->model()->index(row, shown))) ? 1 : 0;
        EXPECT_GE(whole, 3) << "rows shown whole in a grid " << grid->viewport()->height() << " high, card "
                            << card->width() << "x" << card->height();
        // The height is taken with the window frame, so the title bar has to fit on the screen
        // too; the width is that of the card without its frame.
        EXPECT_TRUE(card->frameGeometry().height() <= size.height() && card->width() <= size.width())
            << "the card fits the screen: " << card->width() << "x" << card->height();
        // The limit is measured in the editor's own line spacing, so it follows the font: at 20
        // pixels a line, the viewport must be at least 80 high.
        EXPECT_GE(card->rve->rve->viewport()->height(), 4 * card->rve->rve->fontMetrics().lineSpacing())
            << "the notes keep room for some lines: " << card->rve->rve->viewport()->height();
    }
}

} // namespace officeloginfo_test
