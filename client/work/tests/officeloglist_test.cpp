// The office-log list over the real server: what each operator sees by his
// rights, the category prefix and the customer box (quotes included), the
// deletion rules, and the scheduler page's need of exactly one event.
#include "client/work/tests/worktesting.h"
#include "client/work/tfrmofficeloglist.h"
#include "client/work/workwindows.h"
#include "client/framework/classify/tzkrclassifylist.h"
#include "client/framework/registry/formregistry.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/uitesting.h"
#include "client/framework/pickers/clientbox.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datatreelist.h"
#include "platform/widgets/schedulerview.h"
#include "testing/screensize.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTabWidget>

#include <algorithm>
#include <memory>

namespace officeloglist_test {

using zelkor::client::DM;
using zelkor::client::TFrmOfficeLogList;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::NoticeShown;
using namespace zelkor::client::work::testing;

// Computed once when the program starts, as text such as 2026-12-09, because the seeds paste it
// into SQL date literals. The rows must lie on the current day: the scheduler opens on that day
// and the tests set no date of their own.
const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));

// Operator 2 is logged in over five logs by four employees. Users 2, 4 and 5 share department 5
// and user 1 is not put into it, so own rows, department rows and everybody's rows are three
// different sets. Rights 9021, 9022 and 9023 are left out here; a test that needs one grants it
// itself.
class OfficeLogList : public ::testing::Test
{
protected:
    // A fatal assertion in here makes gtest skip the test body, so the tests may rely on the
    // server, the login and the seeded rows.
    void SetUp() override
    {
        ASSERT_TRUE(f.ok());
        f.execOnAccount(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (5, 'D5', '销售部')"));
        f.execOnAccount(QStringLiteral("UPDATE USERINFO SET USERDEPT = 5 WHERE USERID = 2"));
        f.execOnAccount(QStringLiteral("INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERSTATE, USERTYPE, USERDEPT) "
                                       "VALUES (4, 'E004', '王五', 1, 1, 5)"));
        // USERSTATE 2, against 1 for user 4, is what makes this employee one of the departed whom
        // cxNoLeave hides.
        f.execOnAccount(QStringLiteral("INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERSTATE, USERTYPE, USERDEPT) "
                                       "VALUES (5, 'E005', '赵六', 2, 1, 5)"));
        // The doubled quote is SQL's escape, so the stored name is O'Brien贸易 with one quote.
        // Customer 7 is attached to a single log below, which gives the customer cases exactly one
        // possible hit.
        f.execOnAccount(QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR) "
                                       "VALUES (7, '000000000007', 'O''Brien贸易', 'OB')"));
        // These three are in place before the login and stay for the whole test. No case names
        // them, so the differences between cases come from the 902x rights alone.
        for (const char *right : {"9001", "9002", "9003"})
            grant(right);
        ASSERT_TRUE(f.LogIn(2, QStringLiteral("secret")));
        // Subjects name who wrote them and how they are marked.
        seed(1, "管理员的", "'01'", "NULL");
        // The code 0101 starts with 01, so a query for category 01 must find this log too, while
        // the 02 of the next one must stay out.
        seed(2, "张三的", "'0101'", "7");
        seed(2, "张三的另一条", "'02'", "NULL");
        seed(4, "王五的", "'01'", "NULL");
        seed(5, "赵六的", "'01'", "NULL");
        // Only 01 gets a node in the category tree. The codes 0101 and 02 have no row here, so a
        // log is matched by the start of its code and not by a node of its own.
        f.execOnAccount(QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME, PARENTCODE) VALUES "
                                       "('办公类别', '01', '拜访', '0')"));
    }
    // The subject is wrapped in quotes here, but logType and client go into the statement as they
    // come: the caller passes '01' with its quotes, a bare number, or NULL. The log runs from
    // 09:00 to 10:00 today with PROCSTATE 1 and no reminder.
    int seed(int user, const char *subject, const char *logType, const char *client)
    {
        return SeedLog(f, {{"USERID", QString::number(user)},
                           {"SUBJECT", QStringLiteral("'%1'").arg(QString::fromUtf8(subject))},
                           {"LOGTYPE", QString::fromUtf8(logType)},
                           {"CLIENTID", QString::fromUtf8(client)},
                           {"PROCSTATE", "1"},
                           {"ISREMINDER", "0"},
                           {"CREATETIME", QStringLiteral("'%1 10:00:00'").arg(today)},
                           {"STARTTIME", QStringLiteral("'%1 09:00:00'").arg(today)},
                           {"ENDTIME", QStringLiteral("'%1 10:00:00'").arg(today)}});
    }
    // Works for operator 2 only, the one SetUp logs in. It writes to the database after the login
    // as well, and the next query of the list already follows it.
    void grant(const char *right)
    {
        f.execOnAccount(QStringLiteral("INSERT INTO OPERRIGHT (OPERID, RIGHTCODE) VALUES (2, '%1')").arg(QLatin1String(right)));
    }
    // Removes each row with this code for operator 2, so a grant is undone completely and the next
    // case starts from the rights of SetUp.
    void revoke(const char *right)
    {
        f.execOnAccount(QStringLiteral("DELETE FROM OPERRIGHT WHERE OPERID = 2 AND RIGHTCODE = '%1'").arg(QLatin1String(right)));
    }
    // Reads the shared table in DM that the window fills, not the grid. The names are sorted
    // because the order of the rows is not under test; compare the result with a list put through
    // sorted().
    QStringList subjects() const
    {
        QStringList names;
        zelkor::data::MemTable *t = DM->dtOfficeLogList;
        for (int row = 0; row < t->rowCount(); ++row)
            names << t->value(row, t->fieldIndex(QStringLiteral("SUBJECT"))).toString();
        std::sort(names.begin(), names.end());
        return names;
    }
    int idOf(const QString &subject) const
    {
        return LogValueIdBySubject(subject);
    }
    // Asks the database and not the list, so it also finds logs the operator cannot see. A subject
    // without a row gives 0, and with several rows the first one counts, so the seeded subjects
    // have to differ.
    static int LogValueIdBySubject(const QString &subject)
    {
        const auto rows = ReadRows(QStringLiteral("SELECT ID FROM OFFICELOGINFO WHERE SUBJECT = '%1'").arg(subject), {"ID"});
        return rows.isEmpty() ? 0 : rows[0][0].toInt();
    }
    // gtest builds a new fixture object for each test, so rows and rights changed by one test do
    // not reach the next through this member.
    ClientFixture f;
};

// Takes its own copy, so the caller's list keeps its order. It sorts by the same comparison as
// subjects(), which lets the expected names be written in any order.
QStringList sorted(QStringList names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// One window serves all cases, so each case sets the customer box, the departed box and the tree
// node anew; a value left from the case before would narrow the rows unnoticed.
TEST_F(OfficeLogList, RightsCategoryAndCustomerNarrowTheRows)
{
    TFrmOfficeLogList list;
    list.show();
    // Example for category 01 with right 9021: 张三的 (0101), 王五的 (01) and 管理员的 (01) stay, 张三的另一条
    // (02) drops out by its code, and 赵六的 (01) drops out because its author has left. The customer
    // cases expect the full name to match; the part Brien finds nothing.
    const struct {
        const char *name;
        const char *right;      // granted for the case
        const char *category;   // code of the focused node, "" the root
        const char *client;     // typed in the customer box
        bool hideDeparted;
        QStringList expected;
    } cases[] = {
        {"own rows without 9021 or 9022", nullptr, "", "", true, {"张三的", "张三的另一条"}},
        {"the department with 9022", "9022", "", "", true, {"张三的", "张三的另一条", "王五的"}},
        {"everybody with 9021", "9021", "", "", true, {"张三的", "张三的另一条", "王五的", "管理员的"}},
        {"departed employees shown", "9021", "", "", false, {"张三的", "张三的另一条", "王五的", "管理员的", "赵六的"}},
        {"a category and those below it", "9021", "01", "", true, {"张三的", "王五的", "管理员的"}},
        {"a customer name with a quote", "9021", "", "O'Brien贸易", true, {"张三的"}},
        {"a part of the name finds nothing", "9021", "", "Brien", true, {}},
        {"a quote cannot widen the query", "9021", "", "x' Or '1'='1", true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The right has to be in the database before the query is triggered below.
        if (c.right)
            grant(c.right);
        list.client->box->setText(QString::fromUtf8(c.client));
        list.cxNoLeave->setChecked(c.hideDeparted);
        // The category's node (the root: every category) chosen in the tree, then 查询.
        const QString root = list.dtTreeList->value(0, list.dtTreeList->fieldIndex(QStringLiteral("TREEKEY"))).toString();
        // An empty category stands for the root, whose key is read from the first row of the
        // tree's table instead of being written down here.
        list.TreeList->setCurrentKey(*c.category ? QString::fromUtf8(c.category) : root);
        list.dxBLBFind->trigger();
        QStringList expected;
        for (const QString &e : c.expected)
            expected << e;
        // On a mismatch the condition the window builds is printed. It is built while the case's
        // right is still granted, which is why the revoke comes after this check.
        EXPECT_EQ(subjects(), sorted(expected)) << list.BuildWhere().toStdString();
        if (c.right)
            revoke(c.right);
    }
}

// Three rows go through the same action in turn: another employee's, an own one already gone from
// the server, and an own one still there. The order matters little to the list, but the ids must
// be known before the first row disappears.
TEST_F(OfficeLogList, DeleteIsForTheOwnerOnlyAndAGoneLogDeletesNothing)
{
    // Without 9021 the log of user 1 would not be in the list and could not be located. With both
    // 9021 and 9023 granted the refusal still comes, so neither lifts the owner rule.
    grant("9021");
    grant("9023");
    TFrmOfficeLogList list;
    list.show();
    // On this page the action works on the table's current row, which is why each step first calls
    // locate(). On the scheduler page it works on the selected events instead.
    list.PageCtrlList->setCurrentWidget(list.tsBrowse);
    zelkor::data::MemTable *t = DM->dtOfficeLogList;
    const int others = LogValueIdBySubject(QStringLiteral("管理员的"));
    const int mine = LogValueIdBySubject(QStringLiteral("张三的另一条"));
    const int gone = LogValueIdBySubject(QStringLiteral("张三的"));
    {
        // The driver has to exist before the action runs, since it answers and records the boxes.
        // Each step has its own, so its lists hold that step's boxes alone.
        zelkor::client::testing::ModalDriver<QWidget> driver;
        ASSERT_TRUE(t->locate({QStringLiteral("ID")}, {others}));
        list.dxBLBDelete->trigger();
        EXPECT_EQ(driver.warnings, QStringList{QStringLiteral("对不起，您不能删除他人数据！")});
        EXPECT_TRUE(driver.questions.isEmpty());
    }
    EXPECT_EQ(ReadRows(QStringLiteral("SELECT ID FROM OFFICELOGINFO WHERE ID = %1").arg(others), {"ID"}).size(), 1);
    {
        // Another client deleted it after the list was read: nothing is asked or deleted.
        ASSERT_TRUE(t->locate({QStringLiteral("ID")}, {gone}));
        // Deleted straight in the database, so the list still holds the row and it is still the
        // current one.
        f.execOnAccount(QStringLiteral("DELETE FROM OFFICELOGINFO WHERE ID = %1").arg(gone));
        // Counted after the outside deletion, so any difference later would be a row the action
        // itself removed, for example a neighbour of the missing one.
        const int before = ReadRows(QStringLiteral("SELECT COUNT(*) AS N FROM OFFICELOGINFO"), {"N"})[0][0].toInt();
        zelkor::client::testing::ModalDriver<QWidget> driver;
        list.dxBLBDelete->trigger();
        EXPECT_TRUE(driver.questions.isEmpty());
        EXPECT_EQ(ReadRows(QStringLiteral("SELECT COUNT(*) AS N FROM OFFICELOGINFO"), {"N"})[0][0].toInt(), before);
        EXPECT_FALSE(subjects().contains(QStringLiteral("张三的"))) << "the list was refreshed";
    }
    {
        zelkor::client::testing::ModalDriver<QWidget> driver;
        ASSERT_TRUE(t->locate({QStringLiteral("ID")}, {mine}));
        list.dxBLBDelete->trigger();
        // The question appears only for this third row, and the driver lets it be confirmed: the
        // row is gone afterwards.
        EXPECT_EQ(driver.questions, QStringList{QStringLiteral("您确定要删除当前记录吗？")});
        EXPECT_TRUE(NoticeShown(QStringLiteral("删除成功！")));
    }
    // Checked on both sides: the row has left the database, and the list was read again without
    // it.
    EXPECT_TRUE(ReadRows(QStringLiteral("SELECT ID FROM OFFICELOGINFO WHERE ID = %1").arg(mine), {"ID"}).isEmpty());
    EXPECT_FALSE(subjects().contains(QStringLiteral("张三的另一条")));
}

// 删除 of a log takes its problems with it; the problems of the other logs stay.
TEST_F(OfficeLogList, ADeletedLogTakesItsProblemsWithIt)
{
    const int mine = LogValueIdBySubject(QStringLiteral("张三的另一条"));
    const int other = LogValueIdBySubject(QStringLiteral("张三的"));
    // Problems 1 and 2 belong to the log to be deleted, problem 3 to the one that stays. The first
    // arg() fills both places of %1, so the first row becomes (1, mine, '问题1').
    for (const auto &[id, log] : {std::pair{1, mine}, std::pair{2, mine}, std::pair{3, other}})
        f.execOnAccount(QStringLiteral("INSERT INTO OFFICEPROBLEM (ID, OFFICEID, PROBLEM) VALUES (%1, %2, '问题%1')").arg(id).arg(log));
    TFrmOfficeLogList list;
    list.show();
    list.PageCtrlList->setCurrentWidget(list.tsBrowse);
    ASSERT_TRUE(DM->dtOfficeLogList->locate({QStringLiteral("ID")}, {mine}));
    {
        zelkor::client::testing::ModalDriver<QWidget> driver;
        list.dxBLBDelete->trigger();
        EXPECT_EQ(driver.questions, QStringList{QStringLiteral("您确定要删除当前记录吗？")});
    }
    EXPECT_TRUE(ReadRows(QStringLiteral("SELECT ID FROM OFFICELOGINFO WHERE ID = %1").arg(mine), {"ID"}).isEmpty());
    // One row with one column must remain. A leftover of the deleted log would make the list
    // longer, and a deletion that went too far would leave it empty.
    EXPECT_EQ(ReadRows(QStringLiteral("SELECT OFFICEID FROM OFFICEPROBLEM ORDER BY ID"), {"OFFICEID"}),
              (QList<QVariantList>{{other}}));
}

TEST_F(OfficeLogList, TheSchedulerPageNeedsExactlyOneEvent)
{
    // Done before the list opens, because the last step has the list open a log card.
    zelkor::client::RegisterWorkWindows();
    TFrmOfficeLogList list;
    list.show();
    list.PageCtrlList->setCurrentWidget(list.tsScheduler);
    // Without 9021 and 9022 the operator sees his own two logs only. Two is also the least that
    // allows the case of too many selected events.
    ASSERT_EQ(list.cxScheduler1->events().size(), 2);
    const QVariant first = list.cxScheduler1->events()[0].id, second = list.cxScheduler1->events()[1].id;
    const struct {
        const char *name;
        QList<QVariant> selected;
    } cases[] = {{"none", {}}, {"two", {first, second}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both actions are refused for no event and for two alike. The refusal is a notice and not
        // a modal box, so the driver must count no window and no question.
        list.cxScheduler1->selectIds(c.selected);
        zelkor::client::testing::ModalDriver<QWidget> driver;
        list.dxBLBModify->trigger();
        list.dxBLBDelete->trigger();
        EXPECT_EQ(driver.windows, 0);
        EXPECT_TRUE(driver.questions.isEmpty());
        EXPECT_TRUE(NoticeShown(QStringLiteral("办公日程中无有效记录，无法执行修改操作！")));
        EXPECT_TRUE(NoticeShown(QStringLiteral("办公日程中无有效记录，无法执行删除操作！")));
    }
    // One event opens the card on that log.
    list.cxScheduler1->selectIds({second});
    // The trigger below does not return while the card is open, so the callback has to close it.
    // Mode 2 is the value the card carries when it opens on an existing log.
    zelkor::client::testing::ModalDriver<zelkor::client::TZKRDataInfo> driver([](zelkor::client::TZKRDataInfo *card) {
        EXPECT_EQ(card->Mode, 2);
        card->tbClose->trigger();
    });
    list.dxBLBModify->trigger();
    EXPECT_EQ(driver.windows, 1);
}

// New logs keep their start as their finish: on the day view each is at
// least one line of its subject high, the subject whole in its box, and logs
// of one slot (or of slots so near that their boxes would meet) stand side by
// side rather than over each other, on a small and a large screen.
TEST_F(OfficeLogList, LogsWithoutDurationShowTheirSubjectsOnTheDayViewWithoutOverlapping)
{
    // These three start and end at 14:00, so they have no height of their own and all want the
    // same place.
    for (const char *subject : {"拜访甲客户", "拜访乙客户", "拜访丙客户"})
        SeedLog(f, {{"USERID", "2"}, {"SUBJECT", QStringLiteral("'%1'").arg(QString::fromUtf8(subject))},
                    {"PROCSTATE", "1"}, {"ISREMINDER", "0"}, {"CREATETIME", QStringLiteral("'%1 14:00:00'").arg(today)},
                    {"STARTTIME", QStringLiteral("'%1 14:00:00'").arg(today)},
                    {"ENDTIME", QStringLiteral("'%1 14:00:00'").arg(today)}});
    // Five minutes later, again without duration: a different time, yet so near that a box one
    // text line high would reach into those of 14:00.
    SeedLog(f, {{"USERID", "2"}, {"SUBJECT", QStringLiteral("'电话回访'")}, {"PROCSTATE", "1"}, {"ISREMINDER", "0"},
                {"CREATETIME", QStringLiteral("'%1 14:05:00'").arg(today)},
                {"STARTTIME", QStringLiteral("'%1 14:05:00'").arg(today)},
                {"ENDTIME", QStringLiteral("'%1 14:05:00'").arg(today)}});
    zelkor::client::RegisterWorkWindows();
    for (const QSize size : {QSize(1024, 700), QSize(1400, 900)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        // Made before the window and kept until the end of the pass, so the window is laid out for
        // this screen size.
        const zelkor::testing::ScreenSize screen(size);
        ASSERT_TRUE(screen.ok());
        TFrmOfficeLogList list;
        list.resize(size);
        list.show();
        list.PageCtrlList->setCurrentWidget(list.tsScheduler);
        // Lets the resize and the page change take effect before any geometry is read.
        QApplication::processEvents();
        zelkor::widgets::SchedulerView *view = list.cxScheduler1;
        ASSERT_EQ(view->view(), zelkor::widgets::SchedulerView::View::Day);
        ASSERT_EQ(view->date(), QDate::currentDate());
        // Taken from the canvas, the widget whose font the subjects are measured in, and not from
        // the window.
        const QFontMetrics metrics = view->canvas()->fontMetrics();
        const QList<zelkor::widgets::EventPlacement> placed = view->placements();
        ASSERT_EQ(placed.size(), 6) << "the two logs of the morning and the four of the afternoon";
        for (int i = 0; i < placed.size(); ++i) {
            // A placement holds an index into events(), so the subject is looked up through it and
            // not by the position i.
            const QString subject = view->events()[placed[i].event].caption;
            SCOPED_TRACE(subject.toStdString());
            const QRectF box = placed[i].rect;
            // The text stands 1 pixel below the box's top and 3 from its left.
            EXPECT_GE(box.height() - 2, metrics.height()) << "a line of the subject fits the box's height";
            // Three pixels on the left and two on the right: a subject 60 pixels wide needs a box
            // of at least 65.
            EXPECT_GE(box.width() - 5, metrics.horizontalAdvance(subject)) << "the subject fits the box's width";
            // Starting at i + 1 checks each pair once. Boxes that merely share an edge do not
            // count as intersecting in QRectF, so side by side without a gap is allowed.
            for (int j = i + 1; j < placed.size(); ++j)
                EXPECT_FALSE(box.intersects(placed[j].rect))
                    << "over " << view->events()[placed[j].event].caption.toStdString();
        }
    }
}

} // namespace officeloglist_test

namespace officeloglist_more_test {

using zelkor::client::DM;
using zelkor::client::FormRegistry;
using zelkor::client::TFrmOfficeLogList;
using zelkor::client::TZKRClassifyList;
using zelkor::client::testing::ClientFixture;
using namespace zelkor::client::work::testing;

// Needs none of the OfficeLogList rows, so it sets up its own server and logs in with the default
// account. Windows are made through the registry by class name, as a menu would, and the
// unique_ptr owns each one.
TEST(OfficeLogWindows, TheListAndTheCategoriesOpenByClassNameAndAFilterOutlivesAQuery)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    zelkor::client::RegisterWorkWindows();
    {
        std::unique_ptr<QWidget> window(FormRegistry::CreateTab(QStringLiteral("TFrmOfficeLogType")));
        auto *types = qobject_cast<TZKRClassifyList *>(window.get());
        // The name TFrmOfficeLogType leads to a TZKRClassifyList set up for this category; the
        // cast gives null if any other class was made.
        ASSERT_NE(types, nullptr);
        EXPECT_EQ(types->windowTitle(), QStringLiteral("办公类别"));
        EXPECT_EQ(types->tag(), 1018);
    }
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    for (const char *subject : {"甲的", "乙的"})
        SeedLog(f, {{"USERID", "1"}, {"SUBJECT", QStringLiteral("'%1'").arg(QString::fromUtf8(subject))},
                    {"PROCSTATE", "1"}, {"ISREMINDER", "0"}, {"CREATETIME", QStringLiteral("'%1 10:00:00'").arg(today)}});
    std::unique_ptr<QWidget> window(FormRegistry::CreateTab(QStringLiteral("TFrmOfficeLogList")));
    auto *list = qobject_cast<TFrmOfficeLogList *>(window.get());
    ASSERT_NE(list, nullptr);
    list->show();
    // Both logs are counted before the filter is set, so the single row later can only come from
    // the filter.
    EXPECT_EQ(DM->dtOfficeLogList->rowCount(), 2);
    // The employee centre narrows the shared table; the next query keeps it narrowed.
    list->FilterList(QStringLiteral("SUBJECT = '甲的'"));
    EXPECT_EQ(DM->dtOfficeLogList->rowCount(), 1);
    // The query reads the table again. If it dropped the filter, 乙的 would come back and the count
    // would be 2.
    list->dxBLBFind->trigger();
    ASSERT_EQ(DM->dtOfficeLogList->rowCount(), 1);
    EXPECT_EQ(DM->dtOfficeLogList->value(QStringLiteral("SUBJECT")).toString(), QStringLiteral("甲的"));
    // The table belongs to DM and not to this window, so the filter would outlast the window if it
    // were not switched off here.
    DM->dtOfficeLogList->setFiltered(false);
}

} // namespace officeloglist_more_test
