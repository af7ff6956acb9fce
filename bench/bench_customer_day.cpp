// bench_customer_day: a day on the customer list and card of a large account,
// as a person presses through it, each figure beside its floor measured in the
// same run. The server runs in this process over an embedded account of
// `customers` customers (all created today, half of kind 01 and half of kind
// 02); ADMIN, who sees every customer, works on the offscreen platform:
//
//   查询            the tool bar's 查询(R)         vs a raw engine fetch of its rows
//   tree root       a click on 我的客户              vs the same raw fetch
//   kind node       a click on 客户分类              vs the same raw fetch
//   code node       a click on the kind 01           vs a raw fetch of its rows
//   search column   picking 客户电话 (value empty)   vs the raw fetch of its rows
//   快速查询         客户名称 = one name, then Enter  vs a raw fetch of that row
//   sort            a click on the 客户名称 header    vs a local filter over the loaded rows
//   typing          12 digits into 客户电话 on a card, one every 100 ms: the
//                   longest time the window could not take a key, vs an empty
//                   keystroke into a plain line edit
//
// and the client's memory growth for the loaded list against the stream's
// bytes. A figure is the best of `runs` turns, subject and floor alternating.
//
//   bench_customer_day [customers=100000] [runs=3]
#include "bench/benchclient.h"
#include "client/customers/customerwindows.h"
#include "client/customers/tfrmclientinfo.h"
#include "client/customers/tfrmclientlist.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/testing/clientfixture.h"
#include "platform/data/memtable.h"
#include "platform/data/schema.h"
#include "platform/db/attachment.h"
#include "platform/widgets/datagrid.h"
#include "server/core/servercore.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace {

using namespace zelkor;
using bench::attachAccount;
using client::testing::ClientFixture;

long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void seed(ClientFixture &f, int customers)
{
    f.execOnAccount(QStringList{
        QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME) VALUES ('客户分类', '01', '大客户')"),
        QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME) VALUES ('客户分类', '02', '小客户')"),
    });
    db::Attachment a = attachAccount(f);
    db::Transaction t = a.begin();
    db::Statement insert = a.prepare(
        t, QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CLIENTPYM, CTYPE, LINKMAN, "
                          "CONTACTPHONE, TELEPHONE, CADDRESS, CLIENTSTATE, CLIENTFINISH, CREATEDATE, CREATEUSER, "
                          "CLIENTDEPT, CLIENTTYPE, HANDOVERDATE) VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?, ?, '意向客户', "
                          "'项目资金确定-30%', ?, 1, 1, ?, CURRENT_TIMESTAMP)"),
        QStringLiteral("add customers"));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    for (int i = 1; i <= customers; ++i) {
        // Names in a shuffled order, so that sorting by name moves rows.
        const int n = int((qint64(i) * 7919) % customers) + 1;
        const QVariant values[] = {i,
                                   QStringLiteral("%1").arg(i, 12, 10, QLatin1Char('0')),
                                   QStringLiteral("客户%1有限公司").arg(n),
                                   QStringLiteral("客户%1").arg(n),
                                   QStringLiteral("KH%1").arg(n),
                                   QStringLiteral("联系人%1").arg(i % 997),
                                   QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0')),
                                   QStringLiteral("010-%1").arg(i, 8, 10, QLatin1Char('0')),
                                   QStringLiteral("北京市海淀区中关村大街%1号").arg(i),
                                   today + QStringLiteral(" %1:%2:00").arg(i % 24, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')),
                                   i % 2 ? QStringLiteral("01") : QStringLiteral("02")};
        for (int p = 0; p < int(std::size(values)); ++p)
            insert.params().setValue(p, values[p]);
        insert.execute(t);
    }
    t.commit();
}

// The rows of the CLIENTINFO dataset under a where text, read on the engine
// alone with every column taken: what no client can beat.
double rawFetchMs(ClientFixture &f, const QString &where, int *rows = nullptr)
{
    const data::DatasetDef *dataset = f.server().core().dataSchema().dataset(QStringLiteral("CLIENTINFO"));
    QString sql = dataset->sql;
    sql.replace(QStringLiteral("{Where}"), where);
    db::Attachment a = attachAccount(f);
    QElapsedTimer timer;
    timer.start();
    db::Transaction t = a.begin();
    db::Statement s = a.prepare(t, sql, QStringLiteral("fetch the customers raw"));
    db::ResultSet rs = s.openCursor(t);
    const int columns = int(rs.columns().size());
    int count = 0;
    qsizetype valid = 0;
    while (rs.fetch()) {
        for (int c = 0; c < columns; ++c)
            valid += rs.value(c).isValid() ? 1 : 0;
        ++count;
    }
    t.commit();
    if (rows)
        *rows = count;
    return valid >= 0 ? msSince(timer) : 0;
}

// Until the grid has painted what the action left it.
void settle(client::TFrmClientList *list)
{
    QApplication::processEvents();
    list->cxGrid1DBTableView1->viewport()->repaint();
}

double timed(client::TFrmClientList *list, const std::function<void()> &action)
{
    QElapsedTimer timer;
    timer.start();
    action();
    settle(list);
    return msSince(timer);
}

struct Pair {
    double subject = 1e18, floor = 1e18;
    int rows = 0;
    void take(double s, double f) { subject = std::min(subject, s), floor = std::min(floor, f); }
    // The press first, then the raw fetch of what it shows.
    void press(double s, const std::function<double()> &f) { take(s, f()); }
    double ratio() const { return floor > 0 ? subject / floor : 0.0; }
};

QTreeWidgetItem *nodeNamed(QTreeWidget *tree, const QString &text)
{
    const QList<QTreeWidgetItem *> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

void chooseSearchColumn(client::TFrmClientList *list, const QString &caption)
{
    const int index = list->EdtSearchField->findText(caption);
    list->EdtSearchField->setCurrentIndex(index);
    emit list->EdtSearchField->activated(index);
}

void pressEnter(QWidget *editor)
{
    QTest::keyClick(editor, Qt::Key_Return);
}

// The longest time the window's thread was away from its keys while a person
// typed text into editor, one key every 100 ms, and for a second after the
// last (when a check that waited for the pause runs).
double longestKeyGapMs(QWidget *editor, const QString &text)
{
    editor->setFocus();
    QApplication::processEvents();
    double longest = 0;
    const auto pump = [&longest](int forMs) {
        QElapsedTimer span;
        span.start();
        while (span.elapsed() < forMs) {
            QElapsedTimer one;
            one.start();
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            longest = std::max(longest, msSince(one));
            QTest::qSleep(1);
        }
    };
    for (const QChar ch : text) {
        QElapsedTimer key;
        key.start();
        QTest::keyClick(editor, ch.toLatin1());
        longest = std::max(longest, msSince(key));
        pump(100);
    }
    pump(1000);
    return longest;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int customers = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    ClientFixture f;
    if (!f.ok()) {
        std::fprintf(stderr, "bench_customer_day: the server could not start\n");
        return 1;
    }
    seed(f, customers);
    if (!f.LogIn()) {
        std::fprintf(stderr, "bench_customer_day: ADMIN could not log in\n");
        return 1;
    }
    client::OpenSharedTables(1);
    rawFetchMs(f, QStringLiteral("1 = 0"));  // warms the statement cache

    client::RegisterCustomerWindows();
    std::unique_ptr<client::TFrmClientList> list(
        static_cast<client::TFrmClientList *>(client::FormRegistry::CreateTab(QStringLiteral("TFrmClientList"))));
    list->setAttribute(Qt::WA_DeleteOnClose, false);
    list->resize(1280, 800);
    list->show();
    QApplication::processEvents();
    list->cxdt1->setDate(QDate(2000, 1, 1));
    list->cxdt2->setDate(QDate::currentDate());
    data::MemTable *table = client::DM->dtClientInfo;
    QTreeWidget *tree = list->TV1;
    QTreeWidgetItem *root = nodeNamed(tree, QStringLiteral("我的客户"));
    QTreeWidgetItem *kind = nodeNamed(tree, QStringLiteral("客户分类"));
    QTreeWidgetItem *code = nodeNamed(tree, QStringLiteral("大客户"));
    if (!root || !kind || !code) {
        std::fprintf(stderr, "bench_customer_day: the tree lacks its nodes\n");
        return 1;
    }

    // The first 查询, with the memory it takes.
    const long before = residentKiB();
    const double firstQuery = timed(list.get(), [&] { list->dxBLBFind->trigger(); });
    const long memoryKiB = residentKiB() - before;
    const qsizetype streamBytes = table->saveToStream().size();
    const QString allWhere = list->LastWhere();
    const int listRows = table->rowCount();

    Pair query, rootNode, kindNode, codeNode, column, quick, sort;
    double emptyKey = 1e18, keyGap = 0;
    for (int r = 0; r < runs; ++r) {
        query.press(timed(list.get(), [&] { list->dxBLBFind->trigger(); }), [&] { return rawFetchMs(f, allWhere, &query.rows); });

        tree->setCurrentItem(code);
        settle(list.get());
        rootNode.press(timed(list.get(), [&] { tree->setCurrentItem(root); }), [&] { return rawFetchMs(f, list->LastWhere(), &rootNode.rows); });
        kindNode.press(timed(list.get(), [&] { tree->setCurrentItem(kind); }), [&] { return rawFetchMs(f, list->LastWhere(), &kindNode.rows); });
        codeNode.press(timed(list.get(), [&] { tree->setCurrentItem(code); }), [&] { return rawFetchMs(f, list->LastWhere(), &codeNode.rows); });
        tree->setCurrentItem(root);
        settle(list.get());

        chooseSearchColumn(list.get(), QStringLiteral("无"));
        settle(list.get());
        column.press(timed(list.get(), [&] { chooseSearchColumn(list.get(), QStringLiteral("客户电话")); }),
                     [&] { return rawFetchMs(f, list->LastWhere(), &column.rows); });

        chooseSearchColumn(list.get(), QStringLiteral("客户名称"));
        settle(list.get());
        list->EdtSearchValue->setText(QStringLiteral("客户4242有限公司"));
        quick.press(timed(list.get(), [&] { pressEnter(list->EdtSearchValue); }), [&] { return rawFetchMs(f, list->LastWhere(), &quick.rows); });
        list->EdtSearchValue->clear();
        chooseSearchColumn(list.get(), QStringLiteral("无"));
        settle(list.get());

        // A header click sorts by the column; the floor is one local pass over the loaded rows.
        QHeaderView *header = list->cxGrid1DBTableView1->horizontalHeader();
        const int nameColumn = list->cxGrid1DBTableView1->columnOf(QStringLiteral("CLIENTNAME"));
        const QPoint at(header->sectionViewportPosition(nameColumn) + header->sectionSize(nameColumn) / 2, header->height() / 2);
        const double sortMs = timed(list.get(), [&] { QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at); });
        sort.rows = table->rowCount();
        QElapsedTimer filter;
        filter.start();
        {
            const data::ControlsDisabled off(table);
            table->setSort({});
            table->setFilter(QStringLiteral("CLIENTNAME = '客户4242有限公司'"));
            table->setFiltered(true);
            table->setFiltered(false);
        }
        sort.take(sortMs, msSince(filter));
        settle(list.get());

        // The card over the list's table, as 增加 opens it; twelve digits into 客户电话.
        {
            client::TFrmClientInfo card(table);
            card.Mode = 1;
            card.RecordID = 0;
            card.ListTable = table;
            card.OpenClient();
            card.show();
            QApplication::processEvents();
            keyGap = std::max(keyGap, longestKeyGapMs(card.Editor(QStringLiteral("TELEPHONE")), QStringLiteral("010123456789")));
            table->cancel();
            card.hide();
        }
        {
            QLineEdit plain;
            plain.show();
            emptyKey = std::min(emptyKey, longestKeyGapMs(&plain, QStringLiteral("010123456789")));
        }
        settle(list.get());
    }

    std::printf("customers: %d\n", customers);
    std::printf("load: %s\n", [] {
        std::ifstream avg("/proc/loadavg");
        std::string line;
        std::getline(avg, line);
        return line;
    }().c_str());
    std::printf("list_rows: %d\n", listRows);
    std::printf("first_query_ms: %.1f\n", firstQuery);
    std::printf("query_ms: %.1f raw_fetch_ms: %.1f rows: %d\n", query.subject, query.floor, query.rows);
    std::printf("tree_root_ms: %.1f raw_fetch_ms: %.1f rows: %d\n", rootNode.subject, rootNode.floor, rootNode.rows);
    std::printf("kind_node_ms: %.1f raw_fetch_ms: %.1f rows: %d\n", kindNode.subject, kindNode.floor, kindNode.rows);
    std::printf("code_node_ms: %.1f raw_fetch_ms: %.1f rows: %d\n", codeNode.subject, codeNode.floor, codeNode.rows);
    std::printf("search_column_ms: %.1f raw_fetch_ms: %.1f rows: %d\n", column.subject, column.floor, column.rows);
    std::printf("quick_query_ms: %.1f raw_fetch_ms: %.1f rows: %d\n", quick.subject, quick.floor, quick.rows);
    std::printf("sort_ms: %.1f local_filter_ms: %.1f rows: %d\n", sort.subject, sort.floor, sort.rows);
    std::printf("key_gap_ms: %.1f empty_keystroke_ms: %.1f\n", keyGap, emptyKey);
    std::printf("list_memory_growth_kib: %ld\n", memoryKiB);
    std::printf("list_stream_bytes: %lld\n", static_cast<long long>(streamBytes));
    std::printf("list_memory_over_stream_bytes: %.2f\n",
                streamBytes > 0 ? double(memoryKiB) * 1024.0 / double(streamBytes) : 0.0);
    std::printf("quick_query_over_raw_fetch: %.2f\n", quick.ratio());
    std::printf("code_node_over_raw_fetch: %.2f\n", codeNode.ratio());
    std::printf("sort_over_local_filter: %.2f\n", sort.ratio());
    std::printf("query_over_raw_fetch: %.2f\n", query.ratio());
    std::printf("tree_node_over_raw_fetch: %.2f\n", std::max(rootNode.ratio(), kindNode.ratio()));
    std::printf("search_column_over_raw_fetch: %.2f\n", column.ratio());
    std::printf("longest_key_gap_ms: %.1f\n", keyGap);
    return 0;
}
