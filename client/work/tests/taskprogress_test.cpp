// The task progress view over the real server: the department tree with its
// employees, the filter of a department, its direct sub-department, an
// employee and the root, the boss view's owner condition on every click, odd
// tasks, and the progress bars of the Gantt chart.
#include "client/work/tests/tasktesting.h"
#include "client/work/tests/worktesting.h"
#include "client/work/tfrm_alltasklist.h"

#include "client/framework/controls/ttreeinfo.h"
#include "client/framework/data/tdm.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modaldriver.h"
#include "client/work/tfrm_taskinfo.h"
#include "platform/data/memtable.h"
#include "platform/widgets/schedulerview.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QSpinBox>
#include <QTest>
#include <QScrollBar>
#include <QScrollArea>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <memory>
#include <set>

namespace taskprogress_test {

using zelkor::client::DM;
using zelkor::client::TFrm_AllTaskList;
using zelkor::client::testing::ClientFixture;
using namespace zelkor::client::work::testing;

class TaskProgress : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.ok());
        ASSERT_TRUE(f.LogIn());
        for (const char *sql : {
                 "INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME, DEPTPARENT) VALUES (31, 'a', '研发部', 0)",
                 "INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME, DEPTPARENT) VALUES (32, 'b', '测试组', 31)",
                 "INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME, DEPTPARENT) VALUES (33, 'c', '销售部', 0)",
                 "INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERPYM, USERSTATE, USERTYPE, USERDEPT) "
                 "VALUES (11, 'E011', '李四', 'LS', 1, 1, 31)",
                 "INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERPYM, USERSTATE, USERTYPE, USERDEPT) "
                 "VALUES (12, 'E012', '王五', 'WW', 1, 1, 32)",
                 "INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERPYM, USERSTATE, USERTYPE, USERDEPT) "
                 "VALUES (13, 'E013', '赵六', 'ZL', 2, 1, 33)",
             })
            f.execOnAccount(QString::fromUtf8(sql));
        DM->dtDeptInfo->close();
        DM->dtDeptInfo->open();
        const auto at = [](int day) { return Stamp(QDateTime(QDate(2030, 4, day), QTime(9, 0))); };
        task("研发任务", 11, 1, at(1), at(5), "40");
        task("测试任务", 12, 1, at(2), at(9), "70");
        task("销售任务", 13, 1, at(3), at(4), "10");
        task("候选任务", 12, 0, at(3), at(4), "0");
        task("无人任务", 0, 1, at(3), at(4), "0");
        task("无日期超额", 11, 1, "NULL", "NULL", "250");
        task("倒序负数", 12, 1, at(9), at(2), "-5");
        task("离职部门", 13, 1, at(1), at(2), "NULL");
        f.execOnAccount(QStringLiteral("DELETE FROM DEPTINFO WHERE DEPTID = 33"));  // a department deleted meanwhile
    }
    void task(const QString &subject, int owner, int valid, const QString &start, const QString &finish,
              const QString &percent)
    {
        SeedTask(f, {{"TASKSUBJECT", "'" + subject + "'"}, {"TASKTYPE", "1"}, {"OWNERID", QString::number(owner)},
                     {"IS_VALID", QString::number(valid)}, {"PRODONETIME", start}, {"CLOSETIME", finish},
                     {"TASKPERCENT", percent}, {"TASKTYPENAME", "'开发'"}});
    }
    static std::set<QString> shown()
    {
        std::set<QString> names;
        zelkor::data::MemTable *t = DM->dtTaskList;
        for (int row = 0; row < t->rowCount(); ++row)
            names.insert(t->value(row, t->fieldIndex(QStringLiteral("TASKSUBJECT"))).toString());
        return names;
    }
    static QTreeWidgetItem *node(QTreeWidget *tree, const QString &caption)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->text(0) == caption)
                return *it;
        return nullptr;
    }
    ClientFixture f;
};

TEST_F(TaskProgress, TheTreeListsDepartmentsThenTheirEmployees)
{
    TFrm_AllTaskList view;
    QTreeWidgetItem *root = view.TreeView->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QStringLiteral("所有部门"));
    QTreeWidgetItem *rd = node(view.TreeView, QStringLiteral("研发部"));
    ASSERT_NE(rd, nullptr);
    QStringList children;
    for (int i = 0; i < rd->childCount(); ++i)
        children << rd->child(i)->text(0);
    EXPECT_EQ(children, (QStringList{QStringLiteral("测试组"), QStringLiteral("李四")}));
    QTreeWidgetItem *test = node(view.TreeView, QStringLiteral("测试组"));
    ASSERT_NE(test, nullptr);
    ASSERT_EQ(test->childCount(), 1);
    EXPECT_EQ(test->child(0)->text(0), QStringLiteral("王五"));
}

TEST_F(TaskProgress, ANodeClickNarrowsToTheTasksOwnedThereAndTheBossConditionStays)
{
    struct Case {
        const char *extra;
        const char *node;  // nullptr: the root
        std::set<QString> expected;
    };
    const Case cases[] = {
        {"", nullptr, {"研发任务", "测试任务", "销售任务", "无人任务", "无日期超额", "倒序负数", "离职部门"}},
        {"", "研发部", {"研发任务", "测试任务", "无日期超额", "倒序负数"}},
        {"", "测试组", {"测试任务", "倒序负数"}},
        {"", "李四", {"研发任务", "无日期超额"}},
        {" And  ownerid = 12", "研发部", {"测试任务", "倒序负数"}},
        {" And  ownerid = 12", nullptr, {"测试任务", "倒序负数"}},
        {" And  ownerid = 12", "李四", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.extra) + " / " + (c.node ? c.node : "root"));
        TFrm_AllTaskList view;
        view.ExtraWhere = QString::fromUtf8(c.extra);
        view.show();  // the first query: every active task, within the extra condition
        QTreeWidgetItem *clicked = c.node ? node(view.TreeView, QString::fromUtf8(c.node)) : view.TreeView->topLevelItem(0);
        ASSERT_NE(clicked, nullptr);
        view.TreeViewClick(clicked);
        std::set<QString> expected;
        for (const QString &s : c.expected)
            expected.insert(s);
        EXPECT_EQ(shown(), expected);
        EXPECT_EQ(view.cxScheduler1->events().size(), qsizetype(expected.size()));
        view.close();
    }
}

TEST_F(TaskProgress, TheGanttBarsShowTheCompletion)
{
    TFrm_AllTaskList view;
    view.resize(1200, 800);
    view.show();
    view.TreeViewClick(view.TreeView->topLevelItem(0));
    zelkor::widgets::SchedulerView *chart = view.cxScheduler1;
    QHash<QString, double> progress;
    for (const auto &event : chart->events())
        progress.insert(event.caption, event.progress);
    EXPECT_EQ(progress.value(QStringLiteral("研发任务")), 40);
    EXPECT_EQ(progress.value(QStringLiteral("无日期超额")), 100);
    EXPECT_EQ(progress.value(QStringLiteral("倒序负数")), 0);
    // The task without dates is listed but not drawn.
    int drawn = 0;
    QRectF bar;
    for (const auto &placement : chart->placements()) {
        ++drawn;
        if (chart->events()[placement.event].caption == QStringLiteral("测试任务"))
            bar = placement.rect;
    }
    EXPECT_EQ(drawn, int(chart->events().size()) - 1);
    ASSERT_FALSE(bar.isEmpty());
    // 70 %: the strip at the bar's foot is darker at 60 % of its length than at 80 %.
    const QImage image = chart->canvas()->grab().toImage();
    const int y = int(bar.bottom()) - 3;
    const QColor done = image.pixelColor(int(bar.left() + bar.width() * 0.6), y);
    const QColor open = image.pixelColor(int(bar.left() + bar.width() * 0.8), y);
    EXPECT_LT(done.lightness(), open.lightness());
}

// Fifty tasks around today: on a small screen the chart keeps room for its
// days and a few tasks, opens at the first task running today and at today's
// date, and its days stay in sight while the tasks scroll below them.
TEST_F(TaskProgress, TheChartOpensAtTodaysFirstTaskWithRoomOnASmallScreen)
{
    const QDate today = QDate::currentDate();
    for (int i = 0; i < 50; ++i) {
        const QDate from = today.addDays(i - 60);
        task(QStringLiteral("进度任务%1").arg(i, 2, 10, QLatin1Char('0')), 11, 1,
             Stamp(QDateTime(from, QTime(9, 0))), Stamp(QDateTime(from.addDays(45), QTime(18, 0))), "50");
    }
    TFrm_AllTaskList view;
    // The room of its tab in the main window on a 1024×700 screen.
    view.resize(1000, 460);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    zelkor::widgets::SchedulerView *chart = view.cxScheduler1;
    EXPECT_GE(chart->height(), TFrm_AllTaskList::kChartMinimumHeight);

    const auto todayInSight = [chart, today] {
        const QRect bars = chart->ganttBarsInSight();
        const int x = chart->ganttDayX(today);
        return x >= bars.left() && x + 45 <= bars.right();
    };
    ASSERT_TRUE(ClientFixture::waitFor(todayInSight)) << "today at x " << chart->ganttDayX(today) << ", in sight from "
                                                       << chart->ganttBarsInSight().left();
    // The first lane whose task runs today (the 16th: the first fifteen ended
    // before today) is at the top of what is seen, its bar at today's date.
    ASSERT_GT(chart->placements().size(), 15);
    const QRectF first = chart->placements()[15].rect;
    const QRect sight = chart->ganttBarsInSight();
    EXPECT_TRUE(first.intersects(QRectF(sight.left(), sight.top(), sight.width(), 36)));
    EXPECT_TRUE(sight.contains(QPoint(chart->ganttDayX(today) + 22, int(first.center().y()))));
    EXPECT_FALSE(chart->placements()[14].rect.intersects(sight)) << "the lane of a task ended before today is above";
    // Lanes below the first three are seen with the days still above them.
    EXPECT_GE(chart->ganttBarsInSight().height(), 3 * 36);

    auto *area = chart->findChild<QScrollArea *>();
    ASSERT_NE(area, nullptr);
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    ASSERT_GT(area->verticalScrollBar()->value(), 0);
    const QRect bars = chart->ganttBarsInSight();
    const QImage seen = chart->canvas()->grab(QRect(bars.left() - 220, bars.top() - 44, bars.width() + 220, 44)).toImage();
    // The band above the bars is the days' strip, not lanes or blank canvas.
    const QColor strip = chart->canvas()->palette().button().color();
    int stripPixels = 0;
    for (int x : {seen.width() - 3, seen.width() - 20, 230})
        stripPixels += seen.pixelColor(x, 2) == strip ? 1 : 0;
    EXPECT_GE(stripPixels, 2);
    // A click there picks no task hidden below it.
    EXPECT_EQ(chart->eventAt(QPoint(bars.left() + 10, bars.top() - 10)), -1);
}

} // namespace taskprogress_test

namespace taskprogress_test {

TEST_F(TaskProgress, TheCardOpensInEditModeFromTheGridAndFromOneEventAndTheViewReadsAgain)
{
    TFrm_AllTaskList view;
    view.show();
    zelkor::data::MemTable *t = DM->dtTaskList;
    ASSERT_TRUE(t->locate({QStringLiteral("TASKSUBJECT")}, {QStringLiteral("研发任务")}));
    const int id = t->value(QStringLiteral("TASKID")).toInt();
    {
        zelkor::client::testing::ModalDriver<zelkor::client::TFrm_TaskInfo> driver([](zelkor::client::TFrm_TaskInfo *card) {
            EXPECT_EQ(card->Mode, zelkor::client::TFrm_TaskInfo::ModeModify);
            card->cxDBCalcEdit1->setValue(90);
            card->tbSaveClose->trigger();
        });
        view.tbView->trigger();
        EXPECT_EQ(driver.windows, 1);
    }
    EXPECT_EQ(t->value(QStringLiteral("TASKID")).toInt(), id) << "the task's row is current again";
    EXPECT_EQ(t->value(QStringLiteral("TASKPERCENT")).toInt(), 90) << "read again";
    double progress = -1;
    for (const auto &event : view.cxScheduler1->events())
        if (event.id.toInt() == id)
            progress = event.progress;
    EXPECT_EQ(progress, 90);

    // The chart: nothing without a selected event, the card with exactly one.
    {
        zelkor::client::testing::ModalDriver<zelkor::client::TFrm_TaskInfo> driver(
            [](zelkor::client::TFrm_TaskInfo *card) { card->tbClose->trigger(); });
        view.cxScheduler1->selectIds({});
        view.SchedulerDblClick();
        EXPECT_EQ(driver.windows, 0);
        int openedId = 0;
        zelkor::client::testing::ModalDriver<zelkor::client::TFrm_TaskInfo> second([&](zelkor::client::TFrm_TaskInfo *card) {
            openedId = card->RecordID;
            card->tbClose->trigger();
        });
        view.cxScheduler1->selectIds({id});
        view.SchedulerDblClick();
        EXPECT_EQ(openedId, id);
    }
}

} // namespace taskprogress_test

namespace taskprogress_test {

// A node lists the employees of every department of its caption, a quote in a
// name included; an employee without department is under no node.
TEST_F(TaskProgress, TheTreeGroupsEmployeesByTheirDepartmentsName)
{
    for (const char *sql : {
             "INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME, DEPTPARENT) VALUES (34, 'd', '研发部', 0)",
             "INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME, DEPTPARENT) VALUES (35, 'e', 'O''Brien组', 31)",
             "INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERSTATE, USERTYPE, USERDEPT) VALUES (14, 'E014', '周七', 1, 1, 34)",
             "INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERSTATE, USERTYPE, USERDEPT) VALUES (15, 'E015', '吴八', 1, 1, 35)",
             "INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERSTATE, USERTYPE, USERDEPT) VALUES (16, 'E016', '郑九', 1, 1, 0)",
         })
        f.execOnAccount(QString::fromUtf8(sql));
    DM->dtDeptInfo->close();
    DM->dtDeptInfo->open();
    TFrm_AllTaskList view;
    QStringList leaves;  // "department/employee" for every employee node (one without a department record)
    for (QTreeWidgetItemIterator it(view.TreeView); *it; ++it)
        if ((*it)->parent() && !zelkor::client::TTreeInfo::of(*it))
            leaves << (*it)->parent()->text(0) + QLatin1Char('/') + (*it)->text(0);
    QStringList expected{QStringLiteral("研发部/李四"), QStringLiteral("研发部/周七"), QStringLiteral("研发部/李四"),
                         QStringLiteral("研发部/周七"), QStringLiteral("测试组/王五"), QStringLiteral("O'Brien组/吴八")};
    leaves.sort();
    expected.sort();
    EXPECT_EQ(leaves, expected);
    EXPECT_TRUE(view.TreeView->findItems(QStringLiteral("郑九"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty());

    // A click on the quoted name narrows to its employee's tasks.
    task("引号任务", 15, 1, Stamp(QDateTime(QDate(2030, 4, 1), QTime(9, 0))), Stamp(QDateTime(QDate(2030, 4, 2), QTime(9, 0))),
         "5");
    view.show();
    view.TreeViewClick(node(view.TreeView, QStringLiteral("O'Brien组")));
    EXPECT_EQ(shown(), (std::set<QString>{QStringLiteral("引号任务")}));
}

// The names the view adds from its one read of the employees are those that
// TASKLIST joins to every task: an owner of a deleted department, a task
// without owner and an owner without parent department included.
TEST_F(TaskProgress, TheOwnerNamesAreThoseOfTheTaskList)
{
    TFrm_AllTaskList view;
    view.show();
    zelkor::data::MemTable *progress = DM->dtTaskList;
    zelkor::data::MemTable *list = DM->dtTaskList1;
    list->close();
    list->setWhere(QStringLiteral("c.tasktype = 1 and c.is_valid = 1"));
    list->open();
    ASSERT_EQ(progress->rowCount(), list->rowCount());
    ASSERT_EQ(progress->rowCount(), 7);
    const QStringList names{QStringLiteral("OWNERNAME"), QStringLiteral("USER_PYM"), QStringLiteral("OWNERDEPTNAME"),
                            QStringLiteral("PARENTDEPTNAME")};
    for (int row = 0; row < list->rowCount(); ++row) {
        const QVariant id = list->value(row, list->fieldIndex(QStringLiteral("TASKID")));
        ASSERT_TRUE(progress->locate({QStringLiteral("TASKID")}, {id}));
        for (const QString &name : names) {
            const QVariant expected = list->value(row, list->fieldIndex(name));
            const QVariant actual = progress->value(name);
            EXPECT_EQ(actual.isNull(), expected.isNull()) << name.toStdString() << " of task " << id.toInt();
            EXPECT_EQ(actual.toString(), expected.toString()) << name.toStdString() << " of task " << id.toInt();
        }
    }
    // Spot checks that the comparison covers what matters.
    ASSERT_TRUE(progress->locate({QStringLiteral("TASKSUBJECT")}, {QStringLiteral("测试任务")}));
    EXPECT_EQ(progress->value(QStringLiteral("OWNERNAME")).toString(), QStringLiteral("王五"));
    EXPECT_EQ(progress->value(QStringLiteral("USER_PYM")).toString(), QStringLiteral("WW"));
    EXPECT_EQ(progress->value(QStringLiteral("OWNERDEPTNAME")).toString(), QStringLiteral("测试组"));
    EXPECT_EQ(progress->value(QStringLiteral("PARENTDEPTNAME")).toString(), QStringLiteral("研发部"));
    ASSERT_TRUE(progress->locate({QStringLiteral("TASKSUBJECT")}, {QStringLiteral("离职部门")}));
    EXPECT_EQ(progress->value(QStringLiteral("OWNERNAME")).toString(), QStringLiteral("赵六"));
    EXPECT_TRUE(progress->value(QStringLiteral("OWNERDEPTNAME")).isNull());
}

} // namespace taskprogress_test
