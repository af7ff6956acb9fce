// bench_messages: the real server in this process with an embedded account
// of 100 operators and 500,000 message lines (250,000 messages to two
// receivers each), and the client's data module logged in over loopback.
// Measured in the same run: opening one operator's message list as the list
// window does (the shared SMSLIST table with the operator's WHERE and the
// local filter of a wide date range, all messages) against a raw read of a
// plain SELECT of that operator's lines with the same columns. Each timing is
// the best of several runs; the last lines are `name: value`.
#include "bench/benchclient.h"
#include "client/collaboration/tfrmnewscommlist.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/forms/conditionrow.h"
#include "client/framework/testing/clientfixture.h"
#include "platform/data/memtable.h"
#include "server/core/serverlog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QAbstractButton>
#include <QDateEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

using namespace zelkor;
using bench::best;
constexpr int kOperators = 100;
constexpr int kMessages = 250000;

// Operators 1 (the administrator) and 11 … 109; every message goes to two of them.
void seed(client::testing::ClientFixture &f)
{
    f.execOnAccount(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 11; BEGIN "
        "WHILE (I < %1 + 10) DO BEGIN "
        "INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERSTATE, USERTYPE) VALUES (:I, 'E' || :I, '员工' || :I, 1, 1); "
        "INSERT INTO OPERINFO (OPERID, OPERNO, OPERNAME, OPERPYM, OPERPWD, ISUSE) VALUES (:I, 'E' || :I, '员工' || :I, 'YG', '', 1); "
        "I = I + 1; END END").arg(kOperators));
    // Operator k (0 … 99) is 1 for k = 0, else 10 + k.
    f.execOnAccount(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE K INTEGER; DECLARE T TIMESTAMP; BEGIN "
        "WHILE (I <= %1) DO BEGIN "
        "T = DATEADD(SECOND, CAST(I AS BIGINT) * 31536000 / %1, TIMESTAMP '2025-01-01 00:00:00'); "
        "K = MOD(I, %2); "
        "INSERT INTO SMSINFO (ID, SENDUSER, CREATETIME, RECVUSERNAME, SMCONTEXT, ISDELETE) VALUES (:I, "
        "IIF(:K = 0, 1, 10 + :K), SUBSTRING(CAST(:T AS VARCHAR(30)) FROM 1 FOR 19), '', '消息内容' || :I, 0); "
        "K = MOD(I * 7 + 1, %2); "
        "INSERT INTO SMSRECVINFO (ID, SMSID, RECVUSER, ISREAD) VALUES (2 * :I - 1, :I, IIF(:K = 0, 1, 10 + :K), MOD(:I, 2)); "
        "K = MOD(I * 13 + 2, %2); "
        "INSERT INTO SMSRECVINFO (ID, SMSID, RECVUSER, ISREAD) VALUES (2 * :I, :I, IIF(:K = 0, 1, 10 + :K), 0); "
        "I = I + 1; END END").arg(kMessages).arg(kOperators));
    f.execOnAccount(QStringLiteral("SET STATISTICS INDEX IX_SMSRECVINFO_SMSID"));
    f.execOnAccount(QStringLiteral("SET STATISTICS INDEX IX_SMSRECVINFO_RECVUSER"));
    f.execOnAccount(QStringLiteral("SET STATISTICS INDEX IX_SMSINFO_SENDUSER"));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    server::ServerLog::setQuiet(true);
    client::testing::ClientFixture f;
    if (!f.ok() || !f.LogIn()) {
        std::fprintf(stderr, "bench_messages: the server or the login failed\n");
        return 1;
    }
    const double seedSeconds = bench::secondsOf([&] { seed(f); });

    // The administrator's list of every message of the year.
    client::TFrmNewsCommList list;
    list.period->cxDT1->setDate(QDate(2025, 1, 1));
    list.period->cxDT2->setDate(QDate(2025, 12, 31));
    list.RadioGroup1->button(1)->setChecked(true);
    const double listSeconds = best(5, [&] { list.QueryList(); });
    const int listRows = client::DM->dtSMSList->rowCount();

    const QString plain = QStringLiteral(
        "SELECT R.SMSID, R.RECVUSER, R.ISREAD, R.READTIME, R.ID, S.SENDUSER, S.CREATETIME, S.RECVUSERNAME, "
        "S.SMCONTEXT, S.ISDELETE, US.USERNAME AS SENDUSERNAME, UR.USERNAME AS USERNAME "
        "FROM SMSRECVINFO R JOIN SMSINFO S ON S.ID = R.SMSID LEFT JOIN USERINFO UR ON UR.USERID = R.RECVUSER "
        "LEFT JOIN USERINFO US ON US.USERID = S.SENDUSER "
        "WHERE (S.SENDUSER = 1 Or R.RECVUSER = 1) ORDER BY R.ID");
    data::MemTable plainTable;
    plainTable.setDataSource(&client::DM->RemoteDataAdapter());
    const double plainSeconds = best(5, [&] { client::OpenTableBySQL(plain, &plainTable); });

    std::printf("seed_seconds: %.1f\n", seedSeconds);
    std::printf("list_rows: %d\n", listRows);
    std::printf("plain_rows: %d\n", plainTable.rowCount());
    std::printf("list_seconds: %.4f\n", listSeconds);
    std::printf("plain_seconds: %.4f\n", plainSeconds);
    std::printf("operator_list_over_plain_select: %.2f\n", listSeconds / plainSeconds);
    return 0;
}
