// Every list window of the client, opened in the main window as the program
// opens it and queried as a person queries it (its 查询 button) while the
// server is gone and after it restarted: the client lives, and the user is
// told once, in Chinese, how to log in again, and asked once whether to.
#include "cardhands.h"
#include "conflictsweep.h"
#include "pellardfixture.h"

#include "client/framework/testing/uitesting.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/mainwindow/tfrmmainform.h"
#include "common/guardedapplication.h"
#include "common/tzkrform.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datatreelist.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QDateTime>
#include <QPointer>
#include <QSet>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <tuple>

namespace listsweep_test {

using zelkor::PlainCaption;
using zelkor::TZKRForm;
using zelkor::client::DM;
using namespace zelkor::client::testing;

// The window's own action or button captioned caption (not of a window it
// embeds); nothing when it has none.
std::function<void()> pressOf(QWidget *window, const QString &caption)
{
    if (QAction *action = OwnAction(window, caption); action && action->isVisible())
        return [action] { Press(action); };
    for (QAction *action : window->findChildren<QAction *>()) {
        auto *holder = qobject_cast<QWidget *>(action->parent());
        if (holder && TZKRForm::FormOf(holder) == window && PlainCaption(action->text()) == caption && action->isVisible())
            return [action] { Press(action); };
    }
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        auto *owner = qobject_cast<QWidget *>(TZKRForm::FormOf(button));
        if (owner == window && PlainCaption(button->text()) == caption && button->isVisible())
            return [button] { Press(button); };
    }
    return {};
}

// The window's own 查询: a tool-bar action, else a button of its own (not of
// a window it embeds); nothing when the window is no list.
std::function<void()> queryOf(QWidget *window)
{
    if (QAction *action = OwnAction(window, QStringLiteral("查询")))
        return [action] { Press(action); };
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        auto *owner = qobject_cast<QWidget *>(TZKRForm::FormOf(button));
        if (owner == window && PlainCaption(button->text()) == QStringLiteral("查询"))
            return [button] { Press(button); };
    }
    return {};
}

struct LostServer {
    const char *name;
    std::function<void(PellardFixture &)> lose;
    std::function<void(PellardFixture &)> back;
};

const LostServer kWays[] = {
    {"ServerStopped", [](PellardFixture &p) { p.StopServer(); }, [](PellardFixture &p) { p.StartServer(); }},
    {"ServerRestartedSessionGone", [](PellardFixture &p) { p.RestartServer(); }, [](PellardFixture &) {}},
};

// Tabbed windows without a 查询 of their own (they read on opening, or through
// a tree or a press of another name), by upper-case class.
const QSet<QString> kWindowsWithoutAQuery = {
    QStringLiteral("TFRMCALLING"), QStringLiteral("TFRMCALLMSG"), QStringLiteral("TFRMCLIENTFROMLIST"),
    QStringLiteral("TFRMCLIENTKINDLIST"), QStringLiteral("TFRMDATADICTLIST"), QStringLiteral("TFRMDEPTLIST"),
    QStringLiteral("TFRMDOCMGRTYPE"), QStringLiteral("TFRMINDUSTRYKINDLIST"), QStringLiteral("TFRMNAV"),
    QStringLiteral("TFRMOFFICELOGTYPE"), QStringLiteral("TFRMOPERLIST"), QStringLiteral("TFRMREGIONLIST"),
    QStringLiteral("TFRMROLELIST"), QStringLiteral("TFRMTHESAURUSTYPE"), QStringLiteral("TFRM_ALLTASKLIST"),
    QStringLiteral("TFRM_CLASSFY"), QStringLiteral("TFRM_MEMBERCENTER"), QStringLiteral("TFRM_PLAT"),
    QStringLiteral("TFRM_SUGGESTTYPE"), QStringLiteral("TFRM_TASKALARM"),
};

// Every list window with a 查询, once per way of losing the server: one test
// each, so that the sweep runs side by side and a slow one is a list, not
// the sweep.
using WindowAndWay = std::tuple<std::string, int>;

class ListSweepLostServer : public ::testing::TestWithParam<WindowAndWay>
{
};

TEST_P(ListSweepLostServer, AQueryWithoutTheServerOrItsSessionIsToldOnceInChinese)
{
    const QString className = QString::fromStdString(std::get<0>(GetParam()));
    const LostServer &way = kWays[std::get<1>(GetParam())];
    PellardFixture f;
    ASSERT_TRUE(f.ok());
    QPointer<QWidget> window = f.OpenTab(className);
    const std::function<void()> query = window ? queryOf(window) : std::function<void()>();
    ASSERT_TRUE(query) << "the window has no 查询 of its own";
    SCOPED_TRACE(window->windowTitle().toStdString());
    const int tabs = f.mainForm().cxPageControl()->count();
    {
        ToldUser told;
        way.lose(f);
        query();
        // The notice, and the one question to log in again (answered 否)
        // where the 查询 met the lost connection (a 查询 that reads nothing
        // of the server asks nothing); no other box.
        const QStringList texts = told.texts();
        const QStringList questions = told.logInQuestions();
        EXPECT_LE(questions.size(), 1) << texts.join(QStringLiteral(" | ")).toStdString();
        ASSERT_EQ(texts.size(), 1 + questions.size()) << texts.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(texts.filter(QStringLiteral("更换操作员")).size(), 1) << texts.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(told.english().isEmpty()) << told.english().join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(window);
        EXPECT_EQ(f.mainForm().cxPageControl()->count(), tabs);
        way.back(f);
        ASSERT_TRUE(f.LogInAgain());
    }
    f.CloseTabs();
    // Every failure was the action guard's: none escaped to the application's last guard.
    const QString log = TodaysErrorLog(f.client().home());
    EXPECT_FALSE(log.contains(QStringLiteral("未处理"))) << log.toStdString();
}

std::string windowAndWayName(const ::testing::TestParamInfo<WindowAndWay> &info)
{
    return PellardFixture::ParamName({std::get<0>(info.param), info.index}) + kWays[std::get<1>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(Windows, ListSweepLostServer,
                         ::testing::Combine(::testing::ValuesIn(PellardFixture::TabParams(kWindowsWithoutAQuery)),
                                            ::testing::Range(0, int(std::size(kWays)))),
                         &windowAndWayName);

// The windows the lost-server sweep leaves out have no 查询 of their own, and
// the lists of every module are in it (a sweep of none proves nothing).
TEST(ListSweepLostServerWindows, TheWindowsLeftOutHaveNoQueryOfTheirOwn)
{
    EXPECT_GE(PellardFixture::TabParams(kWindowsWithoutAQuery).size(), 20u);
    PellardFixture f;
    ASSERT_TRUE(f.ok());
    for (const QString &className : PellardFixture::TabClasses()) {
        if (!kWindowsWithoutAQuery.contains(className.toUpper()))
            continue;
        SCOPED_TRACE(className.toStdString());
        QPointer<QWidget> window = f.OpenTab(className);
        EXPECT_FALSE(window && queryOf(window)) << "it has a 查询 now: sweep it";
        f.CloseTabs();
    }
}

// A row in the lists of announcements, knowledge and bugs.
void seedRows(ClientFixture &f)
{
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    f.execOnAccount(QStringLiteral("INSERT INTO ANNOUNCEINFO (ANNID, OPERUSERID, RELEASETIME, ANNSTATE, SUBJECT, ANNTYPE, ANNDEPT) "
                                   "VALUES (GEN_ID(GEN_ANNOUNCEINFO, 1), 1, '%1', 0, '公告', 0, -1)").arg(now));
    f.execOnAccount(QStringLiteral("INSERT INTO THESAURUSINFO (ID, CREATEUSER, THNO, CREATETIME, VISIBLERIGHT, QUESTION) "
                                   "VALUES (GEN_ID(GEN_THESAURUSINFO, 1), 1, 'T1', '%1', 0, '问题')").arg(now));
    f.execOnAccount(QStringLiteral("INSERT INTO BUGINFO (BUGID, BUGNO, CREATERID, CREATETIME, BUGSUBJECT, STATE, ISDANHER, "
                                   "BUGTYPENAME) VALUES (GEN_ID(GEN_BUGINFO_ID, 1), 'B', 1, '%1', '问题', 0, 0, 'BUG')").arg(now));
}

// The server's ports close the moment the user is asked (while he reads the question).
class StopServerWhenAsked : public QObject
{
public:
    explicit StopServerWhenAsked(PellardFixture &f) : m_f(f) { qApp->installEventFilter(this); }
    ~StopServerWhenAsked() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_stopped && event->type() == QEvent::Show && qobject_cast<QMessageBox *>(watched)) {
            m_stopped = true;
            m_f.client().server().core().stopPorts();
        }
        return false;
    }

private:
    PellardFixture &m_f;
    bool m_stopped = false;
};

// 删除 of a list's current row, the server gone while the user was asked:
// the question to log in again alone (no box saying the delete failed, no
// notice beside it).
TEST(ListSweep, ADeleteWhoseServerWentAwayIsToldOnce)
{
    PellardFixture f(&seedRows);
    ASSERT_TRUE(f.ok());
    QStringList swept;
    for (const QString &className : PellardFixture::TabClasses()) {
        SCOPED_TRACE(className.toStdString());
        QPointer<QWidget> window = f.OpenTab(className);
        if (const std::function<void()> query = window ? queryOf(window) : std::function<void()>())
            query();
        QAction *remove = window ? OwnAction(window, QStringLiteral("删除")) : nullptr;
        auto *rows = window ? window->findChild<zelkor::widgets::DataGrid *>(QStringLiteral("cxGrid1DBTableView1")) : nullptr;
        if (!remove || !remove->isVisible() || !rows || !rows->table() || rows->table()->isEmpty()) {
            f.CloseTabs();
            continue;
        }
        swept << window->windowTitle();
        {
            ToldUser told(true);
            // The server is still away: the question to log in again is answered 否.
            told.AnswerLogInAgain(false);
            {
                const StopServerWhenAsked stop(f);
                Press(remove);
            }
            ClientFixture::waitFor([] { return DM->Disconnected(); });
            ASSERT_EQ(told.questions().size(), 2) << told.questions().join(QStringLiteral(" | ")).toStdString();
            EXPECT_EQ(told.logInQuestions().size(), 1);
            QStringList said = told.texts();
            for (const QString &question : told.questions())
                said.removeOne(question);
            // The notice of the lost connection when the channel saw it while
            // the person read the first question; gone when the second is put.
            ASSERT_LE(said.size(), 1) << said.join(QStringLiteral(" | ")).toStdString();
            EXPECT_EQ(said.filter(QStringLiteral("更换操作员")).size(), said.size()) << said.join(QStringLiteral(" | ")).toStdString();
            EXPECT_TRUE(told.noticesBesideLogInQuestions().isEmpty())
                << told.noticesBesideLogInQuestions().join(QStringLiteral(" | ")).toStdString();
            EXPECT_TRUE(window);
            f.StartServer();
            ASSERT_TRUE(f.LogInAgain());
        }
        f.CloseTabs();
    }
    EXPECT_GE(swept.size(), 3) << "swept: " << swept.join(QStringLiteral("、")).toStdString();
}

// ---------------------------------------------------------------- rows kept while the server is away

using zelkor::data::MemTable;
using zelkor::widgets::DataGrid;
using zelkor::widgets::DataTreeList;

// A list's read: its 查询, else its 刷新.
std::function<void()> readOf(QWidget *window)
{
    if (std::function<void()> query = pressOf(window, QStringLiteral("查询")))
        return query;
    return pressOf(window, QStringLiteral("刷新"));
}

// Where a list shows its records: its first own grid that shows some (the
// list's grid by name first), else its tree of records (not the category
// tree on its left).
struct RecordView {
    DataGrid *grid = nullptr;
    DataTreeList *tree = nullptr;

    QAbstractItemView *view() const { return grid ? static_cast<QAbstractItemView *>(grid) : tree; }
    MemTable *table() const { return grid ? grid->table() : tree ? tree->table() : nullptr; }
    int rows() const { return table() && table()->isOpen() ? table()->rowCount() : -1; }
    QHeaderView *header() const { return grid ? grid->horizontalHeader() : tree->header(); }
};

RecordView recordsOf(QWidget *window, int atLeast)
{
    // A list on a page of its own (a log's list beside its calendar) is looked at on its page.
    const auto shows = [&](QAbstractItemView *view, MemTable *table) {
        if (TZKRForm::FormOf(view) != window || view->isHidden() || !table || !table->isOpen() || table->rowCount() < atLeast)
            return false;
        conflictsweep::BringToFront(view);
        return view->isVisible();
    };
    QList<DataGrid *> grids = window->findChildren<DataGrid *>();
    std::stable_sort(grids.begin(), grids.end(), [](const DataGrid *a, const DataGrid *b) {
        const auto named = [](const DataGrid *g) {
            return g->objectName() == QLatin1String("cxGrid1DBTableView1") || g->objectName() == QLatin1String("cxGrid1");
        };
        return named(a) && !named(b);
    });
    for (DataGrid *grid : std::as_const(grids)) {
        if (shows(grid, grid->table()))
            return {grid, nullptr};
    }
    for (DataTreeList *tree : window->findChildren<DataTreeList *>()) {
        if (tree->objectName() != QLatin1String("TreeList") && shows(tree, tree->table()))
            return {nullptr, tree};
    }
    return {};
}

// A record as the list holds it: its values (the client's own columns left out).
QString recordAt(const MemTable *table, int row)
{
    QStringList values;
    for (int field = 0; field < table->fields().size(); ++field) {
        if (!table->fields()[field].has(zelkor::data::FieldClientOnly))
            values << table->value(row, field).toString();
    }
    return values.join(QLatin1Char('|'));
}

std::string shown(const QStringList &records)
{
    return records.join(QStringLiteral(" / ")).toStdString();
}

// What the person sees of the list: its records, the one current and the
// ones chosen, the columns' widths and whether the list says it may be old.
struct Seen {
    int rows = -1;
    QString current;
    QStringList chosen;
    QList<int> chosenRows;
    int currentRow = -1;
    QList<int> widths;
    bool old = false;

    // Where the person stands, for a failure's message.
    std::string where() const
    {
        QStringList rows;
        for (int row : chosenRows)
            rows << QString::number(row);
        return QStringLiteral("row %1 current, rows %2 chosen").arg(currentRow).arg(rows.join(QLatin1Char(','))).toStdString();
    }

    static Seen of(const RecordView &v)
    {
        Seen seen;
        const MemTable *table = v.table();
        seen.rows = v.rows();
        if (seen.rows > 0 && table->currentRow() >= 0)
            seen.current = recordAt(table, table->currentRow());
        seen.currentRow = seen.rows > 0 ? table->currentRow() : -1;
        if (v.grid) {
            for (const QModelIndex &index : v.grid->selectionModel()->selectedRows()) {
                seen.chosen << recordAt(table, index.row());
                seen.chosenRows << index.row();
            }
            seen.chosen.sort();
            std::sort(seen.chosenRows.begin(), seen.chosenRows.end());
            seen.old = v.grid->footerNote().contains(QStringLiteral("未连接，数据可能不是最新的"));
        } else {
            for (const QLabel *label : v.tree->findChildren<QLabel *>())
                seen.old = seen.old || (label->isVisible() && label->text().contains(QStringLiteral("未连接，数据可能不是最新的")));
        }
        for (int c = 0; c < v.header()->count(); ++c)
            seen.widths << v.header()->sectionSize(c);
        return seen;
    }
};

// Two records chosen as a person chooses them: a click on the second row and
// a Ctrl+click on the third (the current one then); in a tree, a click on its
// second node.
void chooseTwo(const RecordView &v)
{
    if (v.grid) {
        int column = 0;
        while (column < v.grid->model()->columnCount() && v.grid->isColumnHidden(column))
            ++column;
        for (const auto &[row, modifiers] : {std::pair{1, Qt::KeyboardModifiers()}, std::pair{2, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
            const QModelIndex at = v.grid->model()->index(row, column);
            v.grid->scrollTo(at);
            QTest::mouseClick(v.grid->viewport(), Qt::LeftButton, modifiers, v.grid->visualRect(at).center());
        }
        return;
    }
    v.tree->expandAllNodes();
    QTreeWidgetItem *second = v.tree->itemBelow(v.tree->topLevelItem(0));
    v.tree->scrollToItem(second);
    QTest::mouseClick(v.tree->viewport(), Qt::LeftButton, {}, v.tree->visualItemRect(second).center());
}

// Three rows in the lists of the modules: announcements, calls, customers
// and their contacts, departments, documents, office logs, plans, summaries,
// messages, suggestions, knowledge, bugs, delay applications.
void seedThreeOfEach(ClientFixture &f)
{
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QStringList sql;
    sql << QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME, DEPTPARENT) VALUES (10, 'D10', '销售部', 0)")
        << QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME, DEPTPARENT) VALUES (11, 'D11', '销售一组', 10)")
        << QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME, DEPTPARENT) VALUES (12, 'D12', '财务部', 0)")
        << QStringLiteral("UPDATE USERINFO SET USERDEPT = 10 WHERE USERID IN (1, 2)")
        << QStringLiteral("INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERPYM, USERSTATE, USERTYPE, USERDEPT) "
                          "VALUES (50, 'E50', '王五', 'WW', 1, 1, 10)");
    for (int i = 1; i <= 3; ++i) {
        const QString n = QString::number(i);
        const QString at = now.left(11) + QStringLiteral("0%1:00:00").arg(i + 6);
        sql << QStringLiteral("INSERT INTO ANNOUNCEINFO (ANNID, OPERUSERID, RELEASETIME, ANNSTATE, SUBJECT, ANNTYPE, ANNDEPT) "
                              "VALUES (%1, 1, '%2', 0, '公告%1', 0, -1)").arg(n, at)
            << QStringLiteral("INSERT INTO THESAURUSINFO (ID, CREATEUSER, THNO, CREATETIME, VISIBLERIGHT, QUESTION) "
                              "VALUES (%1, 1, 'T%1', '%2', 0, '问题%1')").arg(n, at)
            << QStringLiteral("INSERT INTO BUGINFO (BUGID, BUGNO, CREATERID, CREATETIME, BUGSUBJECT, STATE, ISDANHER, BUGTYPENAME) "
                              "VALUES (%1, 'B%1', 1, '%2', '问题%1', 0, 0, 'BUG')").arg(n, at)
            << QStringLiteral("INSERT INTO CALLLOG (ID, CALL_TYPE, CALL_PHONE, CALL_DATE, LINKNAME) "
                              "VALUES (%1, 2, '1380000000%1', '%2', '来电%1')").arg(n, at)
            << QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CLIENTSTATE, CREATEUSER, CREATEDATE) "
                              "VALUES (90%1, '00000000090%1', '客户%1', '客户%1', '潜在客户', 1, '%2')").arg(n, at)
            << QStringLiteral("INSERT INTO OFFICELOGINFO (ID, USERID, CLIENTID, CREATETIME, LOGTYPE, SUBJECT, PROCSTATE) "
                              "VALUES (%1, 1, 90%1, '%2', '拜访', '日志%1', 0)").arg(n, at)
            << QStringLiteral("INSERT INTO WORKPLANINFO (ID, USERID, CREATEDATE, PLANTYPE, PLANSUBJECT, STARTTIME, ENDTIME) "
                              "VALUES (%1, 1, '%2', 2, '计划%1', '%2', '%2')").arg(n, at)
            << QStringLiteral("INSERT INTO WORKSUMMARYINFO (ID, USERID, CREATEDATE, SUMMTYPE, SUMMSUBJECT) "
                              "VALUES (%1, 1, '%2', 2, '总结%1')").arg(n, at)
            << QStringLiteral("INSERT INTO SMSINFO (ID, SENDUSER, CREATETIME, SMCONTEXT, ISDELETE) VALUES (%1, 1, '%2', '消息%1', 0)")
                   .arg(n, at)
            << QStringLiteral("INSERT INTO SMSRECVINFO (ID, SMSID, RECVUSER, ISREAD) VALUES (%1, %1, 1, 0)").arg(n)
            << QStringLiteral("INSERT INTO DOCMGRINFO (ID, USERID, CREATEDATE, DOCTYPE, DOCSUBJECT, SAFELEVEL) "
                              "VALUES (%1, 1, '%2', '合同', '文档%1', 0)").arg(n, at)
            << QStringLiteral("INSERT INTO SUGGESTINFO (ID, CREATEUSER, CREATETIME, SUGGESTTYPE, VISIBLERIGHT, QUESTION, SUGNO, STATE, ISCHECK) "
                              "VALUES (%1, 1, '%2', '建议', 0, '建议%1', 'S%1', 0, 0)").arg(n, at)
            << QStringLiteral("INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERTYPE, USERPARENT, CREATEUSERID, CREATEDATE) "
                              "VALUES (6%1, 'L%1', '联系人%1', 3, 90%1, 1, '%2')").arg(n, at)
            << QStringLiteral("INSERT INTO GOSEAAPPROVALINFO (ID, CLIENTID, APPLYUSERID, APPLYTIME, APPLYSTATE, CURPHASENUM, APPLYDAYS) "
                              "VALUES (%1, 90%1, 1, '%2', 0, 1, 7)").arg(n, at)
            << QStringLiteral("INSERT INTO OPERLOGINFO (LOGID, OPERID, OPERTIME, OPERDEV, OPERNOTE) "
                              "VALUES (GEN_ID(GEN_OPERLOGINFO, 1), 1, '%1', '127.0.0.1', '登录%2')").arg(at, n);
    }
    for (const QString &each : std::as_const(sql))
        f.execOnAccount(each);
}

// Lists whose read shows no records of the seed (categories, analyses, the
// dictionary …), by upper-case class.
const QSet<QString> kListsWithoutRecords = {
    QStringLiteral("TFRMCLIENTKINDLIST"),     QStringLiteral("TFRMCLIENTFROMLIST"),     QStringLiteral("TFRMDATADICTLIST"),
    QStringLiteral("TFRMDOCMGRTYPE"),         QStringLiteral("TFRMINDUSTRYKINDLIST"),   QStringLiteral("TFRMOFFICELOGTYPE"),
    QStringLiteral("TFRMOPERLIST"),           QStringLiteral("TFRMQUERYCLIENTCLASSIFY"), QStringLiteral("TFRMQUERYCLIENTRELATION"),
    QStringLiteral("TFRMQUERYCLIENTSTATE"),   QStringLiteral("TFRMREGIONLIST"),         QStringLiteral("TFRMROLELIST"),
    QStringLiteral("TFRMTHESAURUSTYPE"),      QStringLiteral("TFRM_CLASSFY"),           QStringLiteral("TFRM_SUGGESTTYPE"),
    QStringLiteral("TFRM_TASKALARM"),
};

class ListSweepKept : public ::testing::TestWithParam<std::string>
{
};

TEST_P(ListSweepKept, TheListKeepsItsRowsWithoutTheServerAndReadsThemAgainOnTheSameRecords)
{
    const QString className = QString::fromStdString(GetParam());
    PellardFixture f(&seedThreeOfEach);
    ASSERT_TRUE(f.ok());
    QPointer<QWidget> window = f.OpenTab(className);
    const std::function<void()> read = window ? readOf(window) : std::function<void()>();
    ASSERT_TRUE(read) << "the window has no 查询 or 刷新 of its own";
    {
        // A list that reads on its 查询 alone shows its records now.
        ToldUser told;
        read();
    }
    const RecordView records = recordsOf(window, 3);
    ASSERT_TRUE(records.view()) << "no records shown";
    const QString title = window->windowTitle();
    SCOPED_TRACE(title.toStdString());
    chooseTwo(records);
    const Seen before = Seen::of(records);
    EXPECT_FALSE(before.current.isEmpty());
    EXPECT_FALSE(before.old);

    f.StopServer();
    {
        ToldUser told;
        read();
        EXPECT_EQ(told.logInQuestions().size(), 1) << told.texts().join(QStringLiteral(" | ")).toStdString();
    }
    ASSERT_TRUE(window);
    const Seen kept = Seen::of(records);
    EXPECT_EQ(kept.rows, before.rows) << "the records were not kept";
    EXPECT_TRUE(kept.old) << "no note that the records may be old";
    EXPECT_EQ(kept.widths, before.widths) << "the columns changed width";
    EXPECT_EQ(kept.current.toStdString(), before.current.toStdString()) << "another record is current: " << kept.where() << " (before " << before.where() << ")";
    EXPECT_EQ(shown(kept.chosen), shown(before.chosen)) << "other records are chosen: " << kept.where() << " (before " << before.where() << ")";

    f.StartServer();
    ASSERT_TRUE(f.LogInAgain());
    QTest::qWaitFor([&] { return !Seen::of(records).old; }, 5000);
    const Seen after = Seen::of(records);
    EXPECT_FALSE(after.old) << "not read again after the login";
    EXPECT_EQ(after.rows, before.rows);
    EXPECT_EQ(after.widths, before.widths) << "the columns changed width";
    EXPECT_EQ(after.current.toStdString(), before.current.toStdString()) << "another record is current after the login: " << after.where() << " (before " << before.where() << ")";
    EXPECT_EQ(shown(after.chosen), shown(before.chosen)) << "other records are chosen after the login: " << after.where() << " (before " << before.where() << ")";
    f.CloseTabs();
}

// Every registered list with records, without the server: its read asks once,
// 否 keeps the records with the note below them, the columns as wide as the
// person left them and the records chosen still chosen; the server back and
// the same operator logged in again, the list reads anew and stays on the
// chosen records, its columns as they were.
INSTANTIATE_TEST_SUITE_P(Windows, ListSweepKept,
                         ::testing::ValuesIn(PellardFixture::TabParams(cardsweep::WindowsWithoutAReadOfTheirOwn() + kListsWithoutRecords)),
                         &PellardFixture::ParamName);

} // namespace listsweep_test
