// The task lists, the deadline views and the task alarms over the real
// server: the lists' where texts, the deadline kinds on their edges, the
// alarm lines of the server opening the personal list, delete at once.
#include "client/work/tests/tasktesting.h"
#include "client/work/tests/worktesting.h"
#include "client/work/tfrm_taskalarm.h"
#include "client/work/tfrm_taskbeta.h"
#include "client/work/tfrm_tasklist.h"
#include "client/work/tfrm_tasklistself.h"

#include "client/framework/data/tdm.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modalboxanswerer.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/uitesting.h"
#include "client/work/tfrm_taskinfo.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/datatreelist.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>

#include <memory>
#include <set>

namespace tasklists_test {

using zelkor::client::DM;
using zelkor::client::TaskListBase;
using zelkor::client::TFrm_TaskAlarm;
using zelkor::client::TFrm_TaskBeta;
using zelkor::client::TFrm_TaskList;
using zelkor::client::TFrm_TaskListSelf;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalBoxAnswerer;
using namespace zelkor::client::work::testing;

// Row order and repeated subjects are lost in the set, so the tests seed subjects that differ. A
// closed table gives the empty set, just as an open one without rows does.
std::set<QString> subjects(zelkor::data::MemTable *table)
{
    std::set<QString> names;
    const int field = table->fieldIndex(QStringLiteral("TASKSUBJECT"));
    for (int row = 0; table->isOpen() && row < table->rowCount(); ++row)
        names.insert(table->value(row, field).toString());
    return names;
}

class TaskLists : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.ok());
        ASSERT_TRUE(f.LogIn());
        TFrm_TaskListSelf::Clock = [] { return QDateTime::currentDateTime(); };
    }
    // Clock is static and outlives the fixture, so a test that pins it would hand its date to the
    // next test in the same process.
    void TearDown() override { TFrm_TaskListSelf::Clock = [] { return QDateTime::currentDateTime(); }; }
    // Seeds one task and returns the id that the tests use as TASKID. The column values are SQL
    // text: the subject is put between quotes without doubling any inside it, so it must hold
    // none, and extraValue must come ready for SQL, as Stamp() delivers it.
    int task(const QString &subject, const QString &type, int owner, int valid, const QString &extra = {},
             const QString &extraValue = {})
    {
        QList<std::pair<QString, QString>> columns{{"TASKSUBJECT", "'" + subject + "'"},
                                                   {"TASKTYPE", "1"},
                                                   {"OWNERID", QString::number(owner)},
                                                   {"IS_VALID", QString::number(valid)}};
        // A null type leaves the column out of the insert, while an empty but non-null one would
        // be written as an empty text. The type goes through QuotedStr, so it may hold a quote, as
        // 测'试 does.
        if (!type.isNull())
            columns.append({"TASKTYPENAME", zelkor::data::QuotedStr(type)});
        if (!extra.isEmpty())
            columns.append({extra, extraValue});
        return SeedTask(f, columns);
    }
    ClientFixture f;
};

TEST_F(TaskLists, TheWhereTextsOfTheThreeListsAreHonouredByTheServer)
{
    task("候选", "开发", 0, 0);
    task("通过的", "测'试", 1, 1);
    // The task has no type name, and no case below expects it: even the empty type, which brings
    // the tasks of both named types, leaves it out.
    task("无类别", QString(), 1, 1);
    task("别人的", "开发", 2, 1);
    TFrm_TaskBeta beta;
    TFrm_TaskList all;
    TFrm_TaskListSelf self;
    struct Case {
        TaskListBase *list;
        const char *type;
        std::set<QString> expected;
    };
    // Of the four tasks the candidate list takes the one with IS_VALID 0, and the personal list
    // those that are valid and owned by 1. Combined with a type this can leave nothing: 测'试 exists
    // only on a passed task, so the candidate list is empty, and owner 1 has no 开发 task, so the
    // personal list is too.
    const Case cases[] = {
        {&beta, "", {"候选"}},
        {&all, "", {"候选", "通过的", "别人的"}},
        {&self, "", {"通过的"}},
        {&all, "测'试", {"通过的"}},
        {&beta, "测'试", {}},
        {&self, "开发", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.list->windowTitle().toStdString() + " / " + c.type);
        c.list->QueryList(QString::fromUtf8(c.type));
        std::set<QString> expected;
        for (const QString &s : c.expected)
            expected.insert(s);
        EXPECT_EQ(subjects(c.list->Table()), expected);
    }
}

TEST_F(TaskLists, ANewTaskIsACandidateUntilPassedAndOwnedByTheOperator)
{
    const int id = task("新任务", "开发", 0, 0);
    TFrm_TaskBeta beta;
    TFrm_TaskList all;
    TFrm_TaskListSelf self;
    // Queries all three lists anew at each call, because the updates below go straight to the
    // database and the client tables don't see them. The flags come in the order candidate, all,
    // personal.
    const auto listed = [&] {
        std::vector<bool> in;
        for (TaskListBase *list : std::initializer_list<TaskListBase *>{&beta, &all, &self}) {
            list->QueryList(QString());
            in.push_back(subjects(list->Table()).count(QStringLiteral("新任务")) == 1);
        }
        return in;
    };
    EXPECT_EQ(listed(), (std::vector<bool>{true, true, false}));
    f.execOnAccount(QStringLiteral("UPDATE TASKINFO SET IS_VALID = 1 WHERE TASKID = %1").arg(id));
    // Passing moves the task out of the candidates, but with owner 0 it is still on nobody's
    // personal list.
    EXPECT_EQ(listed(), (std::vector<bool>{false, true, false}));
    f.execOnAccount(QStringLiteral("UPDATE TASKINFO SET OWNERID = 1 WHERE TASKID = %1").arg(id));
    EXPECT_EQ(listed(), (std::vector<bool>{false, true, true}));
}

TEST_F(TaskLists, EachDeadlineKindOnItsEdges)
{
    // The time is well after midnight on purpose: a task finished today at 0:00 is already past at
    // 14:00, yet must not count as overdue, since kind 1 goes by the start of the day.
    const QDateTime now(QDate(2030, 3, 10), QTime(14, 0));
    TFrm_TaskListSelf::Clock = [now] { return now; };
    const QDate t = now.date();
    const QDateTime longAgo(t.addYears(-1), QTime(9, 0));
    const auto at = [](const QDate &d, int h, int m) { return Stamp(QDateTime(d, QTime(h, m))); };
    task("昨天23:59完成", "开发", 1, 1, "CLOSETIME", at(t.addDays(-1), 23, 59));
    task("今天0:00完成", "开发", 1, 1, "CLOSETIME", at(t, 0, 0));
    task("六天后完成", "开发", 1, 1, "CLOSETIME", at(t.addDays(6), 18, 0));
    task("今天开始", "开发", 1, 1, "PRODONETIME", at(t, 0, 0));
    // The first instant outside kind 3, whose days run from today's midnight up to, but not
    // including, midnight seven days on. The task six days ahead at 18:00 is still inside.
    task("七天后0点完成", "开发", 1, 1, "CLOSETIME", at(t.addDays(7), 0, 0));
    task("二十天后开始", "开发", 1, 1, "PRODONETIME", at(t.addDays(20), 8, 0));
    task("两月后完成", "开发", 1, 1, "CLOSETIME", at(t.addMonths(2), 8, 0));
    // Gives the five tasks seeded with a finish only a start a year back, which is why kind 2
    // lists them all, even yesterday's. The two seeded with a start keep it and have no finish.
    f.execOnAccount(QStringLiteral("UPDATE TASKINFO SET PRODONETIME = %1 WHERE PRODONETIME IS NULL").arg(Stamp(longAgo)));
    TFrm_TaskListSelf self;
    self.QueryList(QString());
    struct Case {
        int kind;
        std::set<QString> expected;
    };
    const Case cases[] = {
        {1, {"昨天23:59完成"}},
        // finish after the start of today, or started by then
        {2, {"昨天23:59完成", "今天0:00完成", "六天后完成", "今天开始", "七天后0点完成", "两月后完成"}},
        {3, {"今天0:00完成", "六天后完成", "今天开始"}},
        {4, {"今天0:00完成", "六天后完成", "今天开始", "七天后0点完成", "二十天后开始"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        self.ShowByDeadline(c.kind);
        EXPECT_EQ(self.DeadlineKind(), c.kind);
        EXPECT_EQ(subjects(self.Table()), c.expected);
        // A later query of the list keeps the view.
        self.QueryList(QString());
        EXPECT_EQ(subjects(self.Table()), c.expected);
    }
    // The loop ended on kind 4, so that is the kind which must survive.
    self.ShowByDeadline(9);
    EXPECT_EQ(self.DeadlineKind(), 4) << "an unknown kind changes nothing";
}

TEST_F(TaskLists, AlarmLinesOpenThePersonalListInTheirKind)
{
    // The database's day also sets the list's clock, so the counts in the alarm lines and the rows
    // of the list rest on the same day, even if the test runs over midnight.
    const QDate t = DatabaseToday();
    ASSERT_TRUE(t.isValid());
    TFrm_TaskListSelf::Clock = [t] { return QDateTime(t, QTime(12, 0)); };
    const QDateTime longAgo(t.addYears(-1), QTime(9, 0));
    const auto at = [](const QDate &d) { return Stamp(QDateTime(d, QTime(10, 0))); };
    task("过期一", "开发", 1, 1, "CLOSETIME", at(t.addDays(-2)));
    task("过期二", "开发", 1, 1, "CLOSETIME", at(t.addDays(-1)));
    task("本周完成", "开发", 1, 1, "CLOSETIME", at(t.addDays(3)));
    task("本月完成", "开发", 1, 1, "CLOSETIME", at(t.addDays(20)));
    // This task and the next are overdue too, but one has another owner and the other isn't
    // passed, so neither may be counted.
    task("别人的过期", "开发", 2, 1, "CLOSETIME", at(t.addDays(-2)));
    task("候选过期", "开发", 1, 0, "CLOSETIME", at(t.addDays(-2)));
    // With every start a year back, the four tasks that count give kind 1 two tasks, kind 2 four,
    // kind 3 one (three days ahead) and kind 4 two (three and twenty days ahead).
    f.execOnAccount(QStringLiteral("UPDATE TASKINFO SET PRODONETIME = %1").arg(Stamp(longAgo)));

    TFrm_TaskAlarm alarms;
    alarms.LoadAlarms();
    zelkor::data::MemTable *lines = DM->dtAlarmList;
    ASSERT_EQ(lines->rowCount(), 4);
    for (int row = 0; row < lines->rowCount(); ++row) {
        // The button takes its kind from the current alarm line, so the row must be set before the
        // trigger.
        lines->setCurrentRow(row);
        const int kind = lines->value(QStringLiteral("ALARMTYPE")).toInt();
        SCOPED_TRACE(kind);
        // A list still open from the round before would only be activated and would keep its old
        // kind.
        ASSERT_EQ(TFrm_TaskListSelf::Instance, nullptr);
        alarms.dxBarLargeButton1->trigger();
        TFrm_TaskListSelf *self = TFrm_TaskListSelf::Instance;
        ASSERT_NE(self, nullptr);
        EXPECT_EQ(self->DeadlineKind(), kind);
        self->QueryList(QString());  // its first query when shown
        const int shown = self->Table()->rowCount();
        // Without this an empty list would agree with a line of "0 项任务" and the comparison below
        // would prove nothing.
        EXPECT_GT(shown, 0);
        EXPECT_TRUE(lines->value(QStringLiteral("ALARMNOTE")).toString().startsWith(QString::number(shown) + " 项任务"))
            << lines->value(QStringLiteral("ALARMNOTE")).toString().toStdString();
        self->close();
        // Deleted right here, so that the next round starts without an Instance.
        delete self;
    }
}

TEST_F(TaskLists, WithoutTasksFlagOneListsNoAlarmAndAnyOtherFlagListsEveryKind)
{
    // Owner 2 has an overdue task, so the zeros expected for user 1 come from the owner condition
    // and not from an empty table.
    task("别人的过期", "开发", 2, 1, "CLOSETIME", Stamp(QDateTime(DatabaseToday().addDays(-3), QTime(8, 0))));
    zelkor::data::MemTable *lines = DM->dtAlarmList;
    for (const int flag : {1, 0}) {
        SCOPED_TRACE(flag);
        // Closed first, so that open() runs the query again with the new parameters.
        lines->close();
        lines->setParam(QStringLiteral("USERID"), 1);
        lines->setParam(QStringLiteral("FLAG"), flag);
        lines->open();
        QList<int> kinds;
        for (int row = 0; row < lines->rowCount(); ++row) {
            kinds << lines->value(row, lines->fieldIndex(QStringLiteral("ALARMTYPE"))).toInt();
            EXPECT_TRUE(lines->value(row, lines->fieldIndex(QStringLiteral("ALARMNOTE"))).toString().startsWith("0 项任务"));
        }
        EXPECT_EQ(kinds, flag == 1 ? QList<int>{} : (QList<int>{1, 2, 3, 4}));
    }
}

TEST_F(TaskLists, AnAlarmWithAnOpenPersonalListOnlyActivatesItAndAnUnknownKindOpensNothing)
{
    const QDate t = DatabaseToday();
    task("过期", "开发", 1, 1, "CLOSETIME", Stamp(QDateTime(t.addDays(-3), QTime(8, 0))));
    TFrm_TaskAlarm alarms;
    alarms.LoadAlarms();
    ASSERT_FALSE(DM->dtAlarmList->isEmpty());
    // An unknown kind opens nothing.
    DM->dtAlarmList->first();
    DM->dtAlarmList->edit();
    DM->dtAlarmList->setValue(QStringLiteral("ALARMTYPE"), 7);
    DM->dtAlarmList->post();
    alarms.dxBarLargeButton1->trigger();
    EXPECT_EQ(TFrm_TaskListSelf::Instance, nullptr);

    // Reads the lines again to replace the kind 7 set above; otherwise the second half would only
    // repeat the unknown kind.
    alarms.LoadAlarms();
    auto open = std::make_unique<TFrm_TaskListSelf>();
    open->QueryList(QString());
    const int rows = open->Table()->rowCount();
    alarms.dxBarLargeButton1->trigger();
    EXPECT_EQ(TFrm_TaskListSelf::Instance, open.get());
    // Kind 0 is the state of a list that was never given a deadline view.
    EXPECT_EQ(open->DeadlineKind(), 0);
    EXPECT_EQ(open->Table()->rowCount(), rows);
}

TEST_F(TaskLists, DeleteRemovesTheTaskAtOnceWithoutAQuestion)
{
    const int id = task("要删除的", "开发", 0, 0);
    TFrm_TaskBeta beta;
    beta.QueryList(QString());
    // Delete works on the current row, so the task is made current first.
    ASSERT_TRUE(beta.Table()->locate({QStringLiteral("TASKID")}, {id}));
    ModalBoxAnswerer boxes;
    beta.dxBLBDelete->trigger();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    // Asks the database itself, as a row missing from the list alone wouldn't prove the delete.
    EXPECT_TRUE(ReadRows(QStringLiteral("SELECT TASKID FROM TASKINFO WHERE TASKID = %1").arg(id), {"TASKID"}).isEmpty());
    EXPECT_TRUE(subjects(beta.Table()).empty());
}

} // namespace tasklists_test

namespace tasklists_test {

TEST_F(TaskLists, ClosingTheCandidateAndAllTaskListsClosesTheirTablesThePersonalListKeepsItsOwn)
{
    task("一条", "开发", 1, 1);
    TFrm_TaskBeta beta;
    TFrm_TaskList all;
    TFrm_TaskListSelf self;
    for (TaskListBase *list : std::initializer_list<TaskListBase *>{&beta, &all, &self}) {
        list->show();
        list->QueryList(QString());
        // Makes sure each table was open, or the checks for closed ones below could pass without
        // any closing.
        ASSERT_TRUE(list->Table()->isOpen());
        list->close();
    }
    EXPECT_FALSE(DM->dtTaskList3->isOpen());
    EXPECT_FALSE(DM->dtTaskList2->isOpen());
    EXPECT_TRUE(DM->dtTaskList1->isOpen());
}

} // namespace tasklists_test

namespace tasklists_test {

TEST_F(TaskLists, TheDetailButtonBrowsesOnTheCandidateListAndModifiesOnTheAllTaskList)
{
    const int first = task("第一个", "开发", 0, 0);
    task("第二个", "开发", 0, 0);
    struct Case {
        TaskListBase *list;
        int mode;
        bool reread;
    };
    TFrm_TaskBeta beta;
    TFrm_TaskList all;
    // The order matters: the candidate list comes first and expects the old subject, which the
    // round of the all-task list then changes in the database.
    for (const Case &c : {Case{&beta, 3, false}, Case{&all, 2, true}}) {
        SCOPED_TRACE(c.list->windowTitle().toStdString());
        c.list->QueryList(QString());
        ASSERT_TRUE(c.list->Table()->locate({QStringLiteral("TASKID")}, {first}));
        int mode = 0;
        // The driver must exist before the trigger, because the card is modal and the trigger
        // returns only once the card is closed.
        zelkor::client::testing::ModalDriver<zelkor::client::TFrm_TaskInfo> driver([&](zelkor::client::TFrm_TaskInfo *card) {
            mode = card->Mode;
            if (card->Mode == 2) {
                // Typing replaces the selected text, so the subject becomes exactly 第一个改.
                card->edtName1->selectAll();
                zelkor::client::testing::TypeText(card->edtName1, QStringLiteral("第一个改"));
                card->tbSaveClose->trigger();
            } else {
                card->tbClose->trigger();
            }
        });
        c.list->dxBLBBrowser->trigger();
        EXPECT_EQ(driver.windows, 1);
        EXPECT_EQ(mode, c.mode);
        // The row must still be current after the card closes, also where the list was read again;
        // the second task is there so that another row could be.
        EXPECT_EQ(c.list->Table()->value(QStringLiteral("TASKID")).toInt(), first);
        EXPECT_EQ(c.list->Table()->value(QStringLiteral("TASKSUBJECT")).toString(),
                  c.reread ? QStringLiteral("第一个改") : QStringLiteral("第一个"));
    }
    EXPECT_FALSE(all.dxBLBAdd->isVisible());
}

} // namespace tasklists_test

namespace tasklists_test {

// The lists open on every kind: the type tree shows its root as the current
// node, not the last kind it read.
TEST_F(TaskLists, TheTypeTreeOpensOnItsRoot)
{
    task("一条", "开发", 1, 1);
    TFrm_TaskBeta beta;
    TFrm_TaskList all;
    TFrm_TaskListSelf self;
    for (TaskListBase *list : std::initializer_list<TaskListBase *>{&beta, &all, &self}) {
        list->show();
        ASSERT_NE(list->TreeList->currentItem(), nullptr);
        // An item without a parent is a top-level one, so the current node is no kind below the
        // root.
        EXPECT_EQ(list->TreeList->currentItem()->parent(), nullptr) << list->windowTitle().toStdString();
        EXPECT_EQ(list->TreeList->currentItem()->text(0), QStringLiteral("任务类别"));
        list->close();
    }
}

} // namespace tasklists_test
