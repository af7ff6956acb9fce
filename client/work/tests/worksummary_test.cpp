// The work summary card and list over the real server: "调用计划" copies the
// linked plan's period and pending items, the summary with its items is saved
// and submitted, the type prefill, and the list's two item tabs.
#include "client/work/tests/worktesting.h"
#include "client/work/tfrmqueryworkedplan.h"
#include "client/work/tfrmworksummaryinfo.h"
#include "client/work/tfrmworksummarylist.h"
#include "client/work/tfrmworkplanlist.h"
#include "client/work/approvalwindows.h"

#include "client/framework/calendar/weeksubject.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/tzkrparams.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modalboxanswerer.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/pickertesting.h"
#include "client/framework/testing/uitesting.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datetimeeditor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include <functional>
#include <memory>

namespace worksummary_test {

using zelkor::client::DM;
using zelkor::client::TFrmWorkSummaryInfo;
using zelkor::client::TFrmWorkSummaryList;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalBoxAnswerer;
using zelkor::client::testing::ModalDriver;
using zelkor::client::testing::TypeText;
using namespace zelkor::client::work::testing;

// Used for rows whose creation date should be today; the analysis test writes its own fixed dates
// instead.
const QString now = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 09:00:00");

// Every test starts with user 1 logged in and one approved week plan, number 7, that has two
// pending items and one confirmed item. Summaries are left to the tests.
class WorkSummary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.ok());
        // A plan with its items, approved afterwards (the items of an approved plan stay as they were).
        f.execOnAccount(QStringLiteral("INSERT INTO WORKPLANINFO (ID, USERID, CREATEDATE, PLANTYPE, PLANSUBJECT, STARTTIME, ENDTIME) "
                                       "VALUES (7, 1, '%1', 2, '本周计划', '2026-04-27 00:00:00', '2026-05-03 00:00:00')").arg(now));
        // The ID comes from the generator, so items saved later through a card get numbers after
        // it and don't collide with the seeded ones.
        f.execOnAccount(QStringLiteral("INSERT INTO WORKDETAILINFOOLD (ID, WORKID, WORKTYPE, DEGREETYPE, DETAILCONTEXT, NOTE, STATE) "
                                       "VALUES (GEN_ID(GEN_WORKDETAILINFOOLD_ID, 1), 7, 0, '重要', '拜访客户', '上午', 1)"));
        // Degree and note stay null here, to show later that a copy keeps them null.
        f.execOnAccount(QStringLiteral("INSERT INTO WORKDETAILINFOOLD (ID, WORKID, WORKTYPE, DETAILCONTEXT, STATE) "
                                       "VALUES (GEN_ID(GEN_WORKDETAILINFOOLD_ID, 1), 7, 0, '整理报价', 1)"));
        // This row sits in the table of confirmed items. It must appear neither among the copied
        // items nor in the list's plan tab, so both expect two plan items and not three.
        f.execOnAccount(QStringLiteral("INSERT INTO WORKDETAILINFO (ID, WORKID, WORKTYPE, DETAILCONTEXT, STATE) "
                                       "VALUES (GEN_ID(GEN_WORKDETAILINFO, 1), 7, 0, '已确认的不复制', 1)"));
        f.execOnAccount(QStringLiteral("UPDATE WORKPLANINFO SET PLANSTATE = 2, CURPHASENUM = 1, CURPHASENAME = '审批完成' WHERE ID = 7"));
        ASSERT_TRUE(f.LogIn(1));
    }

    // Plan and summary items share this table, and a plan and a summary can have the same number;
    // WORKTYPE 1 keeps to the summary's. Ordering by the generated ID gives the order in which the
    // items were stored.
    static QList<QVariantList> summaryItems(int id)
    {
        return ReadRows(QStringLiteral("SELECT DETAILCONTEXT, DEGREETYPE, NOTE FROM WORKDETAILINFO WHERE WORKID = %1 AND WORKTYPE = 1 "
                                       "ORDER BY ID").arg(id),
                        {QStringLiteral("DETAILCONTEXT"), QStringLiteral("DEGREETYPE"), QStringLiteral("NOTE")});
    }

    ClientFixture f;
};

TEST_F(WorkSummary, UsingAPlanCopiesItsPeriodAndPendingItems)
{
    TFrmWorkSummaryInfo card;
    // A fixed today makes the expected subject and dates constant. 1 May 2026 is a Friday in the
    // week from Monday 27 April to Sunday 3 May, and the subject is expected to name April, the
    // month of that Monday.
    card.Today = [] { return QDate(2026, 5, 1); };
    card.Mode = TFrmWorkSummaryInfo::ModeAdd;
    card.InitForm();
    // The week type fills the subject and the period. The end of 3 May checked after the next pick
    // is still the one set here.
    PickData(card.EdtSUMMTYPE, 2);
    EXPECT_EQ(card.dtWorkSummaryInfo->value(QStringLiteral("SUMMSUBJECT")).toString(), QStringLiteral("2026年04月第5周工作总结"));
    // A day summary starts on January 1 and keeps subject and end.
    PickData(card.EdtSUMMTYPE, 3);
    EXPECT_EQ(card.dtWorkSummaryInfo->value(QStringLiteral("STARTTIME")).toDateTime().date(), QDate(2026, 1, 1));
    EXPECT_EQ(card.dtWorkSummaryInfo->value(QStringLiteral("ENDTIME")).toDateTime().date(), QDate(2026, 5, 3));
    EXPECT_EQ(card.dtWorkSummaryInfo->value(QStringLiteral("SUMMSUBJECT")).toString(), QStringLiteral("2026年04月第5周工作总结"));

    // One item is written by hand before the copy, so the test can tell whether the plan's items
    // are added to the existing ones or replace them.
    card.BtnAddDetailClick();
    card.dtWorkSummaryDetail->setValue(QStringLiteral("DETAILCONTEXT"), QStringLiteral("自己写的"));
    {
        // The only plan in range is taken without the picker showing.
        ModalDriver<QWidget> driver;
        card.tbAddCopyClick();
        EXPECT_EQ(driver.windows, 0);
    }
    EXPECT_EQ(card.dtWorkSummaryInfo->value(QStringLiteral("PLANID")).toInt(), 7);
    EXPECT_EQ(card.dtWorkSummaryInfo->value(QStringLiteral("PLANSUBJECT")).toString(), QStringLiteral("本周计划"));
    // The start moves from 1 January, set by the day type, to the plan's own Monday.
    EXPECT_EQ(card.dtWorkSummaryInfo->value(QStringLiteral("STARTTIME")).toDateTime().date(), QDate(2026, 4, 27));
    // The plan is of type 2, yet the summary stays at the 3 picked above: the copy takes the
    // period but not the type.
    EXPECT_EQ(card.dtWorkSummaryInfo->value(QStringLiteral("SUMMTYPE")).toInt(), 3);
    // The copied items are in sight before the save.
    EXPECT_EQ(card.dtWorkSummaryDetail->rowCount(), 3);
    // One own item and two copied ones make three. Table and grid model are counted separately,
    // since rows could be in the data without having reached the view.
    EXPECT_EQ(card.cxGridDetail->model()->rowCount(), 3);
    {
        ModalDriver<QWidget> driver;
        // On failure the message prints the warnings the driver caught, which tell why the card
        // refused to save. RecordID is used below as the number of the saved summary.
        ASSERT_TRUE(card.SaveData(false)) << driver.warnings.join(QLatin1Char('|')).toStdString();
    }
    // The own item comes first, then the plan's two in their order. Degree and note come along for
    // the first copied item and stay null for the second; the confirmed item is missing.
    EXPECT_EQ(summaryItems(card.RecordID),
              (QList<QVariantList>{{QStringLiteral("自己写的"), QVariant(), QVariant()},
                                   {QStringLiteral("拜访客户"), QStringLiteral("重要"), QStringLiteral("上午")},
                                   {QStringLiteral("整理报价"), QVariant(), QVariant()}}));
    // The save has also submitted the summary, and the card shows the new phase without being
    // opened again.
    EXPECT_EQ(card.EdtCURPHASENAME->text(), QStringLiteral("待审核"));
}

TEST_F(WorkSummary, TheListShowsThePlansAndTheSummarysItems)
{
    // Summary 1 refers to plan 7 and summary 2 to none, so moving between them shows whether both
    // item tabs follow the focused row.
    f.execOnAccount(QStringLiteral("INSERT INTO WORKSUMMARYINFO (ID, USERID, CREATEDATE, SUMMTYPE, SUMMSUBJECT, PLANID) "
                                   "VALUES (1, 1, '%1', 2, '有计划的总结', 7)").arg(now));
    f.execOnAccount(QStringLiteral("INSERT INTO WORKSUMMARYINFO (ID, USERID, CREATEDATE, SUMMTYPE, SUMMSUBJECT) "
                                   "VALUES (2, 1, '%1', 2, '没有计划的总结')").arg(now));
    f.execOnAccount(QStringLiteral("INSERT INTO WORKDETAILINFO (ID, WORKID, WORKTYPE, DETAILCONTEXT, DETAILSTATE) "
                                   "VALUES (GEN_ID(GEN_WORKDETAILINFO, 1), 1, 1, '总结条目', '完成')"));
    TFrmWorkSummaryList list;
    list.show();
    ASSERT_EQ(DM->dtWorkSummaryList->rowCount(), 2);
    DM->dtWorkSummaryList->locate({QStringLiteral("ID")}, {1});
    // These are the two pending items of plan 7, reached through the summary's PLANID. They still
    // show although the plan is approved.
    EXPECT_EQ(list.dtWorkPlanDetail->rowCount(), 2);
    ASSERT_EQ(list.dtWorkSummaryDetail->rowCount(), 1);
    EXPECT_EQ(list.dtWorkSummaryDetail->value(QStringLiteral("DETAILCONTEXT")).toString(), QStringLiteral("总结条目"));
    // Without a plan and without items of its own, summary 2 must leave both tabs empty, with
    // nothing kept from summary 1.
    DM->dtWorkSummaryList->locate({QStringLiteral("ID")}, {2});
    EXPECT_EQ(list.dtWorkPlanDetail->rowCount(), 0);
    EXPECT_EQ(list.dtWorkSummaryDetail->rowCount(), 0);
    {
        // 查看计划 on a summary without a plan shows nothing.
        ModalDriver<QWidget> driver;
        list.dxBLBBtn4Click();
        EXPECT_EQ(driver.windows, 0);
        EXPECT_TRUE(driver.warnings.isEmpty());
    }
    // Quick search by subject.
    list.cxFastFind->setText(QStringLiteral("没有计划"));
    list.dxBLBFindClick();
    // The search text is part of the second subject only. The first one contains 有计划 but not 没有计划,
    // so exactly one row remains.
    ASSERT_EQ(DM->dtWorkSummaryList->rowCount(), 1);
    EXPECT_EQ(DM->dtWorkSummaryList->value(QStringLiteral("ID")).toInt(), 2);
}

// The 工作总结 memo holds at most what its column does (1000 characters): a
// longer paste is refused whole and said, typing stops there, and the text
// that fits is what 保存 stores.
TEST_F(WorkSummary, TheSummaryTextTakesAtMostItsColumnsCharacters)
{
    TFrmWorkSummaryInfo card;
    card.Mode = TFrmWorkSummaryInfo::ModeAdd;
    card.InitForm();
    card.show();
    // The keyboard steps below, the paste shortcut among them, need the card to be the active
    // window.
    QApplication::setActiveWindow(&card);
    // With a type picked and one item entered, the save at the end is expected to raise no box of
    // its own, so the count of boxes stays that of the length limit.
    PickData(card.EdtSUMMTYPE, 2);
    QTest::mouseClick(card.BtnAddDetail, Qt::LeftButton);
    TypeText(card.EdtDETAILCONTEXT, QStringLiteral("完成三家客户的拜访"));
    QTabBar *tabs = card.cxPageCtl->tabBar();
    // The page is found by its caption, so the test doesn't depend on the order of the tabs.
    for (int page = 0; page < tabs->count(); ++page) {
        if (tabs->tabText(page) == QStringLiteral("总结概况"))
            QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(page).center());
    }
    auto *memo = card.findChild<QPlainTextEdit *>(QStringLiteral("EdtWORKESCRIPTION"));
    ASSERT_NE(memo, nullptr);
    // Confirms that the page really changed; clicks and keys sent to a memo on a hidden page would
    // prove nothing.
    ASSERT_TRUE(memo->isVisible());
    QTest::mouseClick(memo->viewport(), Qt::LeftButton);
    const QString typed = QStringLiteral("本周拜访");
    TypeText(memo, typed);

    // It lives to the end of the test, so its texts add up: one after the long paste, still one
    // after the paste that fits, three after the two keystrokes and still three after the save.
    ModalBoxAnswerer answerer;
    const QString tooLong = QStringLiteral("工作总结 的长度不能超过1000个字符！");
    // Four characters are typed already, so 997 more would make 1001, one over the limit.
    QGuiApplication::clipboard()->setText(QString(997, u'访'));
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(answerer.texts(), QStringList{tooLong});
    EXPECT_EQ(memo->toPlainText(), typed) << "the paste is refused whole";
    // The bound field is checked as well as the memo, since the refused text must not reach the
    // data either.
    EXPECT_EQ(card.dtWorkSummaryInfo->value(QStringLiteral("WORKESCRIPTION")).toString(), typed);

    // Four and 996 make exactly 1000, the longest text that is allowed.
    const QString full = typed + QString(996, u'访');
    QGuiApplication::clipboard()->setText(QString(996, u'访'));
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(memo->toPlainText(), full);
    EXPECT_EQ(answerer.texts().size(), 1) << "a paste that fits";
    // Typing is tried in two ways, through TypeText and with a plain key click. The memo is full,
    // so each one character more is refused with its own message.
    TypeText(memo, QStringLiteral("多"));
    QTest::keyClicks(memo, QStringLiteral("x"));
    EXPECT_EQ(answerer.texts(), (QStringList{tooLong, tooLong, tooLong})) << "typing stops at the limit";
    EXPECT_EQ(memo->toPlainText(), full);

    // Goes through the toolbar button that belongs to the action, as a user would, and not through
    // a direct call of the save.
    QTest::mouseClick(card.dxBarManager1Bar1->widgetForAction(card.tbSave), Qt::LeftButton);
    EXPECT_EQ(answerer.texts().size(), 3) << answerer.texts().join('|').toStdString();
    ASSERT_GT(card.RecordID, 0);
    const auto rows = ReadRows(QStringLiteral("SELECT WORKESCRIPTION FROM WORKSUMMARYINFO WHERE ID = %1").arg(card.RecordID),
                               {QStringLiteral("WORKESCRIPTION")});
    ASSERT_EQ(rows.size(), 1);
    // Comparing the whole text read back from the database shows that the full 1000 characters
    // were stored and nothing was cut off.
    EXPECT_EQ(rows[0][0].toString(), full);
}

TEST_F(WorkSummary, TheAnalysisCountsTheSummariesOfTheDateRange)
{
    // Both summaries are dated at 18:00 on the last day of a month. A range that ends on that day
    // has to include all of it; an end taken as midnight would lose the row.
    f.execOnAccount(QStringLiteral("INSERT INTO WORKSUMMARYINFO (ID, USERID, CREATEDATE, SUMMTYPE, SUMMSUBJECT, PLANID) "
                                   "VALUES (1, 1, '2026-03-31 18:00:00', 1, '三月总结', 7)"));
    f.execOnAccount(QStringLiteral("INSERT INTO WORKSUMMARYINFO (ID, USERID, CREATEDATE, SUMMTYPE, SUMMSUBJECT) "
                                   "VALUES (2, 1, '2026-04-30 18:00:00', 1, '四月总结')"));
    // Four items under summary 1: two done, one undone and one outside the plan, which gives the
    // counts 2, 1 and 1. They must be counted into a single row and not multiply the summary.
    for (const char *state : {"完成", "完成", "未完成", "计划外"})
        f.execOnAccount(QStringLiteral("INSERT INTO WORKDETAILINFO (ID, WORKID, WORKTYPE, DETAILCONTEXT, DETAILSTATE) "
                                       "VALUES (GEN_ID(GEN_WORKDETAILINFO, 1), 1, 1, 'x', '%1')").arg(QString::fromUtf8(state)));
    zelkor::client::TFrmQueryWorkedPlan analysis;
    // Each expected row is the subject, the summary type, the plan type and the three counts.
    // April's summary has no plan, so its plan type is an empty text between two blanks, while its
    // counts are 0 and not empty. The third range starts and ends on the very days of the two
    // summaries, and both belong to it.
    const struct { QDate from, to; QStringList rows; } cases[] = {
        {QDate(2026, 3, 1), QDate(2026, 3, 31), {QStringLiteral("三月总结 1 2 2 1 1")}},
        {QDate(2026, 4, 1), QDate(2026, 4, 30), {QStringLiteral("四月总结 1  0 0 0")}},
        {QDate(2026, 3, 31), QDate(2026, 4, 30), {QStringLiteral("三月总结 1 2 2 1 1"), QStringLiteral("四月总结 1  0 0 0")}},
        {QDate(2026, 5, 1), QDate(2026, 5, 31), {}},
    };
    for (const auto &c : cases) {
        analysis.cxDT1->setDate(c.from);
        analysis.cxDT2->setDate(c.to);
        analysis.DoQuery(QString());
        // Rows are compared as a list without sorting, so the order counts too: March stands
        // before April.
        QStringList rows;
        zelkor::data::MemTable *t = analysis.dtQueryWorkPlan;
        for (int row = 0; row < t->rowCount(); ++row) {
            QStringList parts;
            for (const char *field : {"SUMMSUBJECT", "SUMMTYPE", "PLANTYPE", "DONE", "UNDO", "OVERDO"})
                parts << t->value(row, t->fieldIndex(QLatin1String(field))).toString();
            rows << parts.join(QLatin1Char(' '));
        }
        EXPECT_EQ(rows, c.rows) << c.from.toString(Qt::ISODate).toStdString();
    }
}

} // namespace worksummary_test

namespace worksummary_test {

// A new plan or summary, as its list's 增加 opens it, is the week's: its
// subject and its period are filled, and the subject is typed over through
// the week's mask; its items' 添加 goes on at once, and 保存 stores what the
// card shows.
TEST_F(WorkSummary, ANewPlanOrSummaryOpensWithItsWeeksSubjectAndPeriodAndTheSubjectTypedThroughItsMask)
{
    using zelkor::client::TFrmWorkPlanInfo;
    using zelkor::client::TFrmWorkPlanList;
    using zelkor::client::TZKRDataInfo;
    using zelkor::client::TZKRDataList;
    // One script runs for both windows; what differs is held here: how to create the list, which
    // table and columns to read back, the name of the subject editor and the noun that ends the
    // subject.
    const struct {
        const char *name;
        std::function<TZKRDataList *()> list;
        const char *table, *typeField, *subjectField, *subjectEditor, *noun;
    } cases[] = {
        {"工作计划", [] { return new TFrmWorkPlanList; }, "WORKPLANINFO", "PLANTYPE", "PLANSUBJECT", "EdtPLANSUBJECT", "工作计划"},
        {"工作总结", [] { return new TFrmWorkSummaryList; }, "WORKSUMMARYINFO", "SUMMTYPE", "SUMMSUBJECT", "EdtSUMMSUBJECT",
         "工作总结"},
    };
    zelkor::client::RegisterApprovalWindows();
    // The week masks as the main window takes them from the account after the login.
    zelkor::client::TZKRParams params;
    // Must run before the loop opens a card: the subject editor is expected to have its mask at
    // that point, one for plans and one for summaries.
    for (const auto &[mask, param] : {std::pair{"cxEditRepositoryMaskWeekPlan", "工作周计划主题格式化"},
                                      std::pair{"cxEditRepositoryMaskWeekSumm", "工作周总结主题格式化"}})
        DM->Styles().masks.insert(QLatin1String(mask), params.GetParamStr(QString::fromUtf8(param)));
    // The card is created by its list, so the test works with the real date here and derives the
    // expected subject and period from it.
    const QDate today = QDate::currentDate();
    // Qt counts Monday as 1 and Sunday as 7. On a Friday this goes back four days, on a Sunday
    // six, and on a Monday none.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString noun = QString::fromUtf8(c.noun);
        std::unique_ptr<TZKRDataList> list(c.list());
        list->resize(1400, 860);
        list->show();
        // An ASSERT inside the callback leaves only the callback, not the test. The ID then stays
        // 0, and the check after the call ends the test.
        int id = 0;
        // The callback works on the card while it is open. The call returns the texts of the boxes
        // that came up on the way, and none is expected.
        const QStringList boxes = zelkor::client::testing::AddThroughList(list.get(), [&](TZKRDataInfo *card) {
            auto *subject = card->findChild<QLineEdit *>(QLatin1String(c.subjectEditor));
            ASSERT_NE(subject, nullptr);
            EXPECT_EQ(subject->text(), zelkor::client::WeekSubject(today, noun));
            EXPECT_FALSE(subject->isReadOnly()) << "the subject takes typing";
            EXPECT_FALSE(subject->inputMask().isEmpty()) << "through the week's mask";
            // The prefilled subject has to satisfy the mask as it stands, otherwise the editor
            // would count its own default as incomplete.
            EXPECT_TRUE(subject->hasAcceptableInput());
            const auto *start = card->findChild<zelkor::widgets::DateTimeEditor *>(QStringLiteral("EdtSTARTTIME"));
            const auto *end = card->findChild<zelkor::widgets::DateTimeEditor *>(QStringLiteral("EdtENDTIME"));
            ASSERT_TRUE(start && end);
            EXPECT_EQ(start->dateTime(), QDateTime(monday, QTime(0, 0))) << "the week's Monday";
            EXPECT_EQ(end->dateTime().date(), monday.addDays(6)) << "the week's Sunday";

            // Typed over as a person does: everything selected, the digits typed; the mask keeps its words.
            QTest::mouseClick(subject, Qt::LeftButton);
            QTest::keyClick(subject, Qt::Key_A, Qt::ControlModifier);
            // The digits fill the mask's gaps in turn: 2026 the year, 05 the month, 3 the week.
            // The words between them belong to the mask.
            QTest::keyClicks(subject, QStringLiteral("2026053"));
            EXPECT_EQ(subject->text(), QStringLiteral("2026年05月第3周") + noun);

            auto *add = card->findChild<QPushButton *>(QStringLiteral("BtnAddDetail"));
            ASSERT_NE(add, nullptr);
            QTest::mouseClick(add, Qt::LeftButton);
            auto *item = card->findChild<QLineEdit *>(QStringLiteral("EdtDETAILCONTEXT"));
            ASSERT_NE(item, nullptr);
            QTest::mouseClick(item, Qt::LeftButton);
            TypeText(item, QStringLiteral("拜访三家客户"));
            zelkor::client::testing::ClickAction(card->tbSave);
            // Read inside the callback, after the save and while the card is still there; the
            // queries below need the number.
            id = card->RecordID;
        });
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
        ASSERT_GT(id, 0) << "the card saved";
        const auto stored = ReadRows(QStringLiteral("SELECT %1, %2, STARTTIME, ENDTIME FROM %3 WHERE ID = %4")
                                         .arg(QLatin1String(c.typeField), QLatin1String(c.subjectField),
                                              QLatin1String(c.table))
                                         .arg(id),
                                     {QLatin1String(c.typeField), QLatin1String(c.subjectField), QStringLiteral("STARTTIME"),
                                      QStringLiteral("ENDTIME")});
        ASSERT_EQ(stored.size(), 1);
        // Nobody picked a type in the card, so the stored 2, the week type, is the default of a
        // new record.
        EXPECT_EQ(stored[0][0].toInt(), 2);
        // The stored subject is the typed one, while the period below is still that of the current
        // week: typing over the subject doesn't move the dates.
        EXPECT_EQ(stored[0][1].toString(), QStringLiteral("2026年05月第3周") + noun);
        EXPECT_EQ(stored[0][2].toDateTime(), QDateTime(monday, QTime(0, 0)));
        EXPECT_EQ(stored[0][3].toDateTime().date(), monday.addDays(6));
        // A new plan keeps its items in the table of pending items, a summary in the other one, so
        // the table is chosen by the type column. Searching by the typed text leaves out the
        // seeded items. A missing result would read as 0 through the defaults of value, and so
        // fail instead of crashing.
        EXPECT_EQ(ReadRows(QStringLiteral("SELECT COUNT(*) AS N FROM %1 WHERE WORKID = %2 AND DETAILCONTEXT = '拜访三家客户'")
                               .arg(QLatin1String(c.typeField) == QLatin1String("PLANTYPE") ? QStringLiteral("WORKDETAILINFOOLD")
                                                                                             : QStringLiteral("WORKDETAILINFO"))
                               .arg(id),
                           {QStringLiteral("N")})
                      .value(0)
                      .value(0)
                      .toInt(),
                  1)
            << "the item typed is stored with it";
    }
}

} // namespace worksummary_test
