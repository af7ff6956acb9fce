// bench_collab: the real server in this process with an embedded account of
// 100,000 knowledge items with 500,000 learned marks and 100,000 suggestions,
// and the client's data module logged in over loopback. Measured in the same run:
// - the knowledge list's query as the list sends it (the data module's table
//   over PR_QUERY_THESAURUSINFO, a year of items with the operator's learned
//   marks) against a plain indexed join of the same rows and columns read
//   through the client;
// - opening the suggestion list of an operator who sees 5% of the
//   suggestions against a plain SELECT of those rows through the client.
// Each timing is the best of several runs; the last lines are `name: value`.
#include "bench/benchclient.h"
#include "client/collaboration/tfrm_suggestlist.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/testing/clientfixture.h"
#include "platform/data/memtable.h"
#include "server/core/serverlog.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

using namespace zelkor;
using bench::best;
constexpr int kItems = 100000;
constexpr int kReaders = 50;  // each has learned every 10th item: 500,000 marks
constexpr int kSuggestions = 100000;

// Operator 2 (张三) is in department 101 and reads; every 20th suggestion is visible to all.
void seed(client::testing::ClientFixture &f)
{
    bench::seedStaff(f, {.departments = 10, .employees = kReaders});
    f.execOnAccount(QStringLiteral("UPDATE USERINFO SET USERDEPT = 101 WHERE USERID = 2"));
    f.execOnAccount(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE T TIMESTAMP; BEGIN "
        "WHILE (I <= %1) DO BEGIN "
        "T = DATEADD(SECOND, CAST(I AS BIGINT) * 63072000 / %1, TIMESTAMP '2024-01-01 00:00:00'); "
        "INSERT INTO THESAURUSINFO (ID, CREATEUSER, THNO, CREATETIME, THESAURUSTYPE, VISIBLERIGHT, VISIBLEDEPT, "
        "QUESTION, KEYWORD) VALUES (:I, 10 + MOD(:I, %2), 'K' || :I, SUBSTRING(CAST(:T AS VARCHAR(30)) FROM 1 FOR 19), "
        "'0' || MOD(:I, 5), MOD(:I, 3), IIF(MOD(:I, 3) = 1, 101 + MOD(:I, 10), 0), '问题' || :I, '关键' || :I); "
        "I = I + 1; END END").arg(kItems).arg(kReaders));
    f.execOnAccount(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE U INTEGER = 0; DECLARE I INTEGER; BEGIN "
        "WHILE (U < %1) DO BEGIN I = 1 + MOD(U, 10); "
        "WHILE (I <= %2) DO BEGIN INSERT INTO THESLEARN (USERID, THID, ISLEARN) VALUES (IIF(:U = 0, 2, 10 + :U), :I, 1); "
        "I = I + 10; END U = U + 1; END END").arg(kReaders).arg(kItems));
    f.execOnAccount(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
        "WHILE (I <= %1) DO BEGIN "
        "INSERT INTO SUGGESTINFO (ID, CREATEUSER, DEPTID, CREATETIME, QUESTION, VISIBLERIGHT, VISIBLEDEPT, ISCHECK, "
        "ISDELETE, STATE) VALUES (:I, 10 + MOD(:I, %2), 101 + MOD(:I, 10), '2025-01-01 08:00:00', '建议' || :I, "
        "IIF(MOD(:I, 20) = 0, 0, 2), 0, 0, 0, 0); I = I + 1; END END").arg(kSuggestions).arg(kReaders));
    f.execOnAccount(QStringLiteral("SET STATISTICS INDEX IX_THESAURUSINFO_CREATETIME"));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    server::ServerLog::setQuiet(true);
    client::testing::ClientFixture f;
    if (!f.ok()) {
        std::fprintf(stderr, "bench_collab: the server failed\n");
        return 1;
    }
    const double seedSeconds = bench::secondsOf([&] { seed(f); });
    if (!f.LogIn(2, QStringLiteral("secret"))) {
        std::fprintf(stderr, "bench_collab: the login failed\n");
        return 1;
    }

    // The knowledge list of 2025 for operator 2 of department 101, as the list builds it.
    const QString where = QStringLiteral(
        " CREATETIME >= '2025-01-01 00:00:00' And CREATETIME <='2025-12-31 23:59:59' And ((VISIBLERIGHT = 0) Or "
        "(VISIBLERIGHT = 1 And VISIBLEDEPT = 101) Or (VISIBLERIGHT = 2))");
    const QString plainKnowledge = QStringLiteral(
        "SELECT T.ID, T.CREATEUSER, T.CREATETIME, T.THESAURUSTYPE, T.VISIBLERIGHT, T.VISIBLEDEPT, T.QUESTION, "
        "T.KEYWORD, T.EXTEXT1, T.EXTEXT2, T.EXTEXT3, T.EXTEXT4, U.USERNAME, D.DEPTNAME, CI.NAME AS THESAURUSTYPENAME, "
        "T.THNO, IIF(L.THID IS NULL, 0, 1) AS ISLEARN FROM THESAURUSINFO T "
        "LEFT JOIN USERINFO U ON T.CREATEUSER = U.USERID LEFT JOIN DEPTINFO D ON T.VISIBLEDEPT = D.DEPTID "
        "LEFT JOIN CLASSIFYINFO CI ON CI.CODE = T.THESAURUSTYPE AND CI.CLASSIFY = '知识类别' "
        "LEFT JOIN THESLEARN L ON L.THID = T.ID AND L.USERID = 2 "
        "WHERE T.CREATETIME >= '2025-01-01 00:00:00' And T.CREATETIME <='2025-12-31 23:59:59' And ((T.VISIBLERIGHT = 0) Or "
        "(T.VISIBLERIGHT = 1 And T.VISIBLEDEPT = 101) Or (T.VISIBLERIGHT = 2)) ORDER BY T.ID");
    data::MemTable *knowledge = client::DM->dtThesaurusList;
    data::MemTable plainTable;
    plainTable.setDataSource(&client::DM->RemoteDataAdapter());
    const double knowledgeList = best(5, [&] {
        knowledge->close();
        knowledge->setParam(QStringLiteral("SQLWHERE"), QStringLiteral(" and ") + where);
        knowledge->setParam(QStringLiteral("USERID"), 2);
        knowledge->open();
    });
    const double knowledgePlain = best(5, [&] { client::OpenTableBySQL(plainKnowledge, &plainTable); });
    const int knowledgeRows = knowledge->rowCount(), knowledgePlainRows = plainTable.rowCount();
    int learned = 0;
    for (int r = 0; r < knowledge->rowCount(); ++r)
        learned += knowledge->value(r, knowledge->fieldIndex(QStringLiteral("ISLEARN"))).toInt();

    // The suggestion list of operator 2: what the window loads on opening.
    client::TFrm_SuggestList list;
    const double suggestionList = best(5, [&] { list.QueryList(); });
    const int suggestionRows = client::DM->dtSuggList->rowCount();
    const QString plainSuggestions = QStringLiteral(
        "SELECT s.ID, s.CREATEUSER, s.CREATETIME, s.SUGGESTTYPE, s.VISIBLERIGHT, s.VISIBLEDEPT, s.QUESTION, s.KEYWORD, "
        "s.ANSWER, s.EXTEXT1, s.EXTEXT2, s.EXTEXT3, s.EXTEXT4, s.EXTEXT5, s.EXTEXT6, s.EXTEXT7, s.EXTEXT8, s.SUGNO, "
        "s.DEPTID, s.ISCHECK, s.ISDELETE, s.ISRETURN, s.EXCHECK1, s.STATE, s.EXCHECK2, u.username AS USERNAME, "
        "d.deptname AS DEPTNAME FROM SUGGESTINFO s LEFT JOIN USERINFO U ON s.CREATEUSER = U.USERID "
        "LEFT JOIN DEPTINFO D ON s.DEPTID = D.DEPTID WHERE s.VISIBLERIGHT = 0 ORDER BY s.ID");
    data::MemTable plainSuggestionTable;
    plainSuggestionTable.setDataSource(&client::DM->RemoteDataAdapter());
    const double suggestionPlain = best(5, [&] { client::OpenTableBySQL(plainSuggestions, &plainSuggestionTable); });

    std::printf("seed_seconds: %.1f\n", seedSeconds);
    std::printf("knowledge_rows: %d\n", knowledgeRows);
    std::printf("knowledge_plain_rows: %d\n", knowledgePlainRows);
    std::printf("knowledge_learned_rows: %d\n", learned);
    std::printf("knowledge_list_seconds: %.4f\n", knowledgeList);
    std::printf("knowledge_plain_seconds: %.4f\n", knowledgePlain);
    std::printf("suggestion_rows: %d\n", suggestionRows);
    std::printf("suggestion_plain_rows: %d\n", plainSuggestionTable.rowCount());
    std::printf("suggestion_list_seconds: %.4f\n", suggestionList);
    std::printf("suggestion_plain_seconds: %.4f\n", suggestionPlain);
    std::printf("knowledge_list_over_plain_join: %.2f\n", knowledgeList / knowledgePlain);
    std::printf("suggestion_list_over_plain_select: %.2f\n", suggestionList / suggestionPlain);
    return 0;
}
