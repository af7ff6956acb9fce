// bench_calllog: the call log's query of one month through the server
// against a raw embedded fetch of the same rows in the same run. The
// account holds 500,000 CALLLOG rows spread over two years (a call every
// 126 seconds from 2025-01-01), so June 2025 holds about 20,600 of them.
// The manager window (offscreen) runs its own query: the server reads the
// rows, streams them and the client decodes them into the list's table.
// The raw fetch reads the same rows with the same where text straight from
// the database file, every column as a value. Each side runs five times;
// the medians are compared.
//
//   bench_calllog [runs=5]
#include "bench/benchclient.h"
#include "client/framework/testing/clientfixture.h"
#include "client/telephony/tfrmcalllogmanage.h"
#include "platform/data/memtable.h"
#include "platform/db/attachment.h"
#include "platform/db/resultset.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "server/core/accountdatabase.h"
#include "server/core/accountlist.h"
#include "server/core/servercore.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace zelkor;

constexpr int kRows = 500000;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void seed(client::testing::ClientFixture &f)
{
    f.execOnAccount(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN "
        "WHILE (I < %1) DO BEGIN "
        "INSERT INTO CALLLOG (ID, CALL_TYPE, CALL_PHONE, CALL_DATE, LINKNAME, PHONE_NUM, TALKTOTAL, RECTOTAL, "
        "RECFILE_NAME, CALL_KIND, CALL_NOTE, CLIENT_ID, LINK_TYPE, CREATE_USERID, CREATE_DATE) VALUES ("
        ":I + 1, 1 + MOD(:I, 3), '021' || LPAD(MOD(:I * 7919, 100000000), 8, '0'), "
        "DATEADD(:I * 126 SECOND TO TIMESTAMP '2025-01-01 00:00:00'), '客户' || MOD(:I, 5000), '88880001', "
        "'01:15', '01:15', '/home/zelkor/Record/' || :I || '.mp3', '业务咨询', '询问价格和交货期', "
        "MOD(:I, 5000), 1, 1, DATEADD(:I * 126 SECOND TO TIMESTAMP '2025-01-01 00:00:00')); "
        "I = I + 1; END END").arg(kRows));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    client::testing::ClientFixture f;
    if (!f.ok() || !f.LogIn()) {
        std::fprintf(stderr, "bench_calllog: the server or the login failed\n");
        return 1;
    }
    seed(f);

    client::TFrmCalllogmanage manager;
    manager.cbxDate->blockSignals(true);
    manager.DT1->setDate(QDate(2025, 6, 1));
    manager.DT2->setDate(QDate(2025, 6, 30));
    const QString where = manager.WhereText();

    db::Attachment raw = bench::attachAccount(f);
    std::vector<double> serverMs, rawMs;
    int serverRows = 0, rawRows = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        manager.QueryCallLog(QStringLiteral("2"));
        serverMs.push_back(clock.nsecsElapsed() / 1e6);
        zelkor::data::MemTable *table = manager.dtCalllog();
        table->setFiltered(false);
        serverRows = table->rowCount();

        clock.restart();
        db::Transaction t = raw.begin();
        db::Statement statement = raw.prepare(t, QStringLiteral("SELECT * FROM CALLLOG WHERE ") + where,
                                              QStringLiteral("fetch a month of calls"));
        db::ResultSet rows = statement.openCursor(t);
        const int columns = int(rows.columns().size());
        int count = 0;
        qint64 sink = 0;
        while (rows.fetch()) {
            for (int c = 0; c < columns; ++c)
                sink += rows.value(c).isNull() ? 0 : 1;
            ++count;
        }
        rows.close();
        t.commit();
        rawMs.push_back(clock.nsecsElapsed() / 1e6);
        rawRows = count;
        if (sink < 0)
            return 2;
    }
    const double server = median(serverMs), direct = median(rawMs);
    std::printf("rows_server: %d\n", serverRows);
    std::printf("rows_raw: %d\n", rawRows);
    std::printf("server_ms: %.1f\n", server);
    std::printf("raw_ms: %.1f\n", direct);
    std::printf("ratio: %.2f\n", server / direct);
    return serverRows == rawRows ? 0 : 3;
}
