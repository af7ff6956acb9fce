// bench_customers: the customer list over an embedded account of 100,000
// customers, with the server in this process and the list on the offscreen
// platform. For ADMIN (right 9011) it times QueryClients until the grid's
// model holds every row and the first screen has painted, and sets that
// against a raw embedded fetch of the same rows (the CLIENTINFO dataset's
// statement with the same where text, every column read) in the same run. It
// prints the client's memory growth for the open list and its ratio to the
// stream's bytes; the same open for an operator without 9011 who holds 200
// grants; and one customer-picker search.
//
//   bench_customers [customers=100000]
#include "bench/benchclient.h"
#include "client/customers/clientvisibility.h"
#include "client/customers/customerwindows.h"
#include "client/customers/tfrmclientlist.h"
#include "client/customers/tfrmfindclientinfo.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/testing/clientfixture.h"
#include "platform/data/memtable.h"
#include "platform/data/schema.h"
#include "platform/db/attachment.h"
#include "platform/widgets/datagrid.h"
#include "server/core/accountdatabase.h"
#include "server/core/accountlist.h"
#include "server/core/servercore.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace zelkor;
using bench::attachAccount;
using client::testing::ClientFixture;

// Resident memory from a line such as "VmRSS:   51200 kB": substr(6) drops the label, and stol
// skips the blanks and stops before the unit, giving 51200. Where /proc has no such line the
// result is -1.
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

// Customers of several owners and departments, all created today; operator 2
// (张三, department 5) owns every 50th one and holds grants for 200 others.
void seed(ClientFixture &f, int customers)
{
    f.execOnAccount(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (5, 'D5', '销售部')"));
    f.execOnAccount(QStringLiteral("UPDATE USERINFO SET USERDEPT = 5 WHERE USERID = 2"));
    db::Attachment a = attachAccount(f);
    db::Transaction t = a.begin();
    // Twelve question marks for sixteen columns; the other four are fixed in the text. values[]
    // below is bound by position, so a change to this list needs the same change there.
    db::Statement insert = a.prepare(
        t, QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CLIENTPYM, CTYPE, LINKMAN, "
                          "CONTACTPHONE, TELEPHONE, CADDRESS, CLIENTSTATE, CLIENTFINISH, CREATEDATE, CREATEUSER, "
                          "CLIENTDEPT, HANDOVERDATE) VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?, ?, '意向客户', '项目资金确定-30%', "
                          "?, ?, ?, CURRENT_TIMESTAMP)"),
        QStringLiteral("add customers"));
    // Read once, so the rows share one date even if the inserts run past midnight.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    for (int i = 1; i <= customers; ++i) {
        const bool zhang = i % 50 == 0;
        // For i = 4250: number 000000004250, contact 262 (4250 % 997), phone 13900004250, created
        // today at 02:50:00. As 4250 % 50 is 0, the owner is operator 2 and the department 5.
        const QVariant values[] = {i,
                                   QStringLiteral("%1").arg(i, 12, 10, QLatin1Char('0')),
                                   QStringLiteral("客户%1有限公司").arg(i),
                                   QStringLiteral("客户%1").arg(i),
                                   QStringLiteral("KH%1").arg(i),
                                   QStringLiteral("联系人%1").arg(i % 997),
                                   QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0')),
                                   QStringLiteral("010-%1").arg(i, 8, 10, QLatin1Char('0')),
                                   QStringLiteral("北京市海淀区中关村大街%1号").arg(i),
                                   today + QStringLiteral(" %1:%2:00").arg(i % 24, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')),
                                   zhang ? 2 : 1,
                                   zhang ? 5 : 6};
        for (int p = 0; p < int(std::size(values)); ++p)
            insert.params().setValue(p, values[p]);
        insert.execute(t);
    }
    db::Statement grant = a.prepare(t, QStringLiteral("INSERT INTO CLIENTVISIBLERIGHT (ID, CLIENTID, USERID) VALUES (?, ?, 2)"),
                                    QStringLiteral("add grants"));
    // Granted ids run from 38 to 7401 in steps of 37, so fewer than 7401 customers leave some
    // grants without a seeded row. Some, such as 1000 (g = 27), are multiples of 50 that operator
    // 2 owns already.
    for (int g = 1; g <= 200; ++g) {
        grant.params().setValue(0, g);
        grant.params().setValue(1, g * 37 + 1);
        grant.execute(t);
    }
    // Customers and grants share one transaction. Other connections see none of them before this
    // commit, so it has to come before the list is queried.
    t.commit();
}

// The figures of one open, copied out because the window, and later its fixture, are gone by the
// time main prints them.
struct ListOpen {
    double ms = 0;
    int rows = 0;
    long memoryKiB = 0;
    qsizetype streamBytes = 0;
    QString where;
};

// Needs a logged-in fixture with the shared tables open. The window is built and shown before the
// clock starts, so the time covers the query and the first paint of its rows, not the creation of
// the form.
ListOpen openList()
{
    client::RegisterCustomerWindows();
    // The cast is unchecked: the name passed to CreateTab and the type named here must agree.
    std::unique_ptr<client::TFrmClientList> list(
        static_cast<client::TFrmClientList *>(client::FormRegistry::CreateTab(QStringLiteral("TFrmClientList"))));
    // The unique_ptr owns the window; with delete-on-close set, a close would free it a second
    // time.
    list->setAttribute(Qt::WA_DeleteOnClose, false);
    list->resize(1280, 800);
    list->show();
    QApplication::processEvents();
    // The seeded rows are all created today, so this range takes them in; its end is read after
    // seeding and can't fall before their date.
    list->cxdt1->setDate(QDate(2000, 1, 1));
    list->cxdt2->setDate(QDate::currentDate());
    // Taken with the empty window already up, so the growth leaves out the form itself.
    const long before = residentKiB();
    QElapsedTimer timer;
    timer.start();
    list->QueryClients(QString(), QString());
    auto *grid = list->cxGrid1DBTableView1;
    // repaint() paints before it returns, whereas update() would only queue the work and the clock
    // would miss it.
    grid->viewport()->repaint();
    ListOpen open;
    open.ms = double(timer.nsecsElapsed()) / 1e6;
    open.rows = grid->model()->rowCount();
    // Read before saveToStream(), whose buffer would otherwise count as growth of the list.
    open.memoryKiB = residentKiB() - before;
    open.streamBytes = client::DM->dtClientInfo->saveToStream().size();
    open.where = list->LastWhere();
    return open;
}

// Puts the given condition into the dataset's own statement and reads it through a separate
// attachment. Attaching is outside the time; prepare, fetch and commit are inside. The row count
// goes out through rows.
double rawFetchMs(ClientFixture &f, const QString &where, int *rows)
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
    *rows = count;
    // valid keeps the reads from being optimised away.
    return valid >= 0 ? double(timer.nsecsElapsed()) / 1e6 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Must precede the QApplication, which picks its platform plugin while being constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int customers = argc > 1 ? std::atoi(argv[1]) : 100000;

    ListOpen admin, limited;
    double raw = 0, picker = 0;
    int rawRows = 0, pickerRows = 0;
    {
        // The block ends this fixture, server included, before the second one starts on a newly
        // seeded account.
        ClientFixture f;
        if (!f.ok()) {
            std::fprintf(stderr, "bench_customers: the server could not start\n");
            return 1;
        }
        seed(f, customers);
        if (!f.LogIn()) {
            std::fprintf(stderr, "bench_customers: ADMIN could not log in\n");
            return 1;
        }
        client::OpenSharedTables(1);
        raw = rawFetchMs(f, QStringLiteral("1 = 0"), &rawRows);  // warms the statement cache and the pages
        admin = openList();
        // Replaces the warm-up's figures. It has to follow openList(), since it repeats the
        // condition the list just used.
        raw = rawFetchMs(f, admin.where, &rawRows);
        QElapsedTimer timer;
        // Started ahead of Instance(), so whatever that call costs is part of the picker's time.
        timer.start();
        client::TFrmFindClientInfo *find = client::TFrmFindClientInfo::Instance();
        // With 100,000 customers, eleven seeded names begin with this text: number 4242 and
        // numbers 42420 to 42429.
        find->Search(QStringLiteral("客户4242"));
        picker = double(timer.nsecsElapsed()) / 1e6;
        pickerRows = find->dtData->rowCount();
        delete find;
    }
    {
        ClientFixture f;
        seed(f, customers);
        if (!f.LogIn(2, QStringLiteral("secret"))) {
            std::fprintf(stderr, "bench_customers: 张三 could not log in\n");
            return 1;
        }
        client::OpenSharedTables(2);
        limited = openList();
    }
    std::printf("customers: %d\n", customers);
    std::printf("list_rows: %d\n", admin.rows);
    std::printf("raw_rows: %d\n", rawRows);
    std::printf("list_open_ms: %.1f\n", admin.ms);
    std::printf("raw_fetch_ms: %.1f\n", raw);
    std::printf("list_memory_growth_kib: %ld\n", admin.memoryKiB);
    std::printf("list_stream_bytes: %lld\n", static_cast<long long>(admin.streamBytes));
    // Growth is in KiB and the stream in bytes, hence the 1024: 51200 KiB over 26214400 bytes
    // prints 2.00. An empty stream prints 0.00 instead of dividing by zero.
    std::printf("list_memory_over_stream_bytes: %.2f\n",
                admin.streamBytes > 0 ? double(admin.memoryKiB) * 1024.0 / double(admin.streamBytes) : 0.0);
    std::printf("limited_operator_rows: %d\n", limited.rows);
    std::printf("limited_operator_open_ms: %.1f\n", limited.ms);
    std::printf("picker_search_rows: %d\n", pickerRows);
    std::printf("picker_search_ms: %.1f\n", picker);
    // Above 1 means the list took longer than the raw fetch: 900 ms against 300 ms prints 3.00.
    std::printf("list_open_over_raw_fetch: %.2f\n", raw > 0 ? admin.ms / raw : 0.0);
    return 0;
}
