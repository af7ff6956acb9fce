// What the knowledge and suggestion tests share.
#include "client/collaboration/tests/knowledgetesting.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "platform/data/delta.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"
#include "platform/data/tablestream.h"
#include "server/core/servercore.h"
#include "testserver.h"

#include <QDate>

#include <gtest/gtest.h>

namespace knowledgetesting {

using zelkor::data::QuotedStr;

// Values follow the order of fields, not of the SELECT list, and are looked up by column name, so
// a computed column needs an alias, as in COUNT(*) AS N. A failed open is a non-fatal EXPECT: the
// test goes on with whatever rows the table holds.
QList<QVariantList> ReadRows(const QString &sql, const QStringList &fields)
{
    zelkor::data::MemTable table;
    table.setDataSource(&zelkor::client::DM->RemoteDataAdapter());
    EXPECT_TRUE(zelkor::client::OpenTableBySQL(sql, &table)) << sql.toStdString();
    QList<QVariantList> rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        QVariantList values;
        for (const QString &field : fields)
            values << table.value(row, table.fieldIndex(field));
        rows << values;
    }
    return rows;
}

// Reads column 0 by position, so the query needs no alias. A NULL becomes 0 and can't be told from
// a real 0.
QList<int> ReadIds(const QString &sql)
{
    zelkor::data::MemTable table;
    table.setDataSource(&zelkor::client::DM->RemoteDataAdapter());
    EXPECT_TRUE(zelkor::client::OpenTableBySQL(sql, &table)) << sql.toStdString();
    QList<int> ids;
    for (int row = 0; row < table.rowCount(); ++row)
        ids << table.value(row, 0).toInt();
    return ids;
}

QString Today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// Operator 2 must already exist: an UPDATE that matches no row changes nothing and raises no
// error.
void AddDepartments(zelkor::client::testing::ClientFixture &f)
{
    f.execOnAccount(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (10, 'D10', '销售部')"));
    f.execOnAccount(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (20, 'D20', '技术部')"));
    f.execOnAccount(QStringLiteral("UPDATE USERINFO SET USERDEPT = 10 WHERE USERID = 2"));
}

// Writes two rows under one id, the employee in USERINFO and the login in OPERINFO, with the same
// number and name in both.
void AddOperator(zelkor::client::testing::ClientFixture &f, int id, const QString &number, const QString &name,
                 int dept)
{
    // The department goes in unquoted: 10 gives USERDEPT 10, while 0 gives the keyword NULL.
    f.execOnAccount(QStringLiteral("INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERPYM, USERSTATE, USERTYPE, "
                                   "USERDEPT, CREATEDATE) VALUES (%1, %2, %3, 'X', 1, 1, %4, '2026-01-01 00:00:00')")
                        .arg(id)
                        .arg(QuotedStr(number), QuotedStr(name), dept > 0 ? QString::number(dept) : QStringLiteral("NULL")));
    // The same scrambled password as operator 2's.
    f.execOnAccount(QStringLiteral("INSERT INTO OPERINFO (OPERID, OPERNO, OPERNAME, OPERPYM, OPERPWD, ISUSE) "
                                   "SELECT %1, %2, %3, 'X', OPERPWD, 1 FROM OPERINFO WHERE OPERID = 2")
                        .arg(id)
                        .arg(QuotedStr(number), QuotedStr(name)));
}

void GrantRight(zelkor::client::testing::ClientFixture &f, int operId, const QString &code)
{
    f.execOnAccount(QStringLiteral("INSERT INTO OPERRIGHT (OPERID, RIGHTCODE) VALUES (%1, %2)").arg(operId).arg(QuotedStr(code)));
}

// Texts are derived from the id: item 7 gets number K7, keyword 关键7 and, when no question is
// passed, 问题7. Items seeded on one day share the time 09:00:00, so creation time can't order them.
void AddItem(zelkor::client::testing::ClientFixture &f, int id, int creator, int visibleRight, int visibleDept,
             const QString &type, const QString &question)
{
    // Each arg call fills the lowest-numbered markers still open, so the calls must keep the order
    // of the column list.
    f.execOnAccount(QStringLiteral("INSERT INTO THESAURUSINFO (ID, CREATEUSER, THNO, CREATETIME, THESAURUSTYPE, "
                                   "VISIBLERIGHT, VISIBLEDEPT, QUESTION, KEYWORD) VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9)")
                        .arg(id)
                        .arg(creator)
                        .arg(QuotedStr(QStringLiteral("K%1").arg(id)), QuotedStr(Today() + QStringLiteral(" 09:00:00")),
                             QuotedStr(type))
                        .arg(visibleRight)
                        .arg(visibleDept)
                        .arg(QuotedStr(question.isEmpty() ? QStringLiteral("问题%1").arg(id) : question),
                             QuotedStr(QStringLiteral("关键%1").arg(id))));
    // An insert with an explicit ID leaves the generator where it was, so ids drawn from it later
    // could repeat a seeded one. The block moves it up to the highest ID and never back: at 0 with
    // item 7 it advances by 7, at 12 it stays.
    f.execOnAccount(QStringLiteral("EXECUTE BLOCK AS DECLARE M INTEGER; DECLARE G BIGINT; BEGIN "
                                   "SELECT MAX(ID) FROM THESAURUSINFO INTO :M; G = GEN_ID(GEN_THESAURUSINFO, 0); "
                                   "IF (M > G) THEN G = GEN_ID(GEN_THESAURUSINFO, M - G); END"));
}

void AddCategory(zelkor::client::testing::ClientFixture &f, const QString &kind, const QString &code,
                 const QString &parent, const QString &name)
{
    f.execOnAccount(QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, PARENTCODE, NAME) VALUES (%1, %2, %3, %4)")
                        .arg(QuotedStr(kind), QuotedStr(code), QuotedStr(parent), QuotedStr(name)));
}

// Builds the change by hand in a second session, apart from the fixture's own client. False means
// the login failed; true means the insert was sent, so a test that depends on the row should read
// it back.
bool InsertFromAnotherClient(zelkor::client::testing::ClientFixture &f, const QString &dataset,
                             const QVariantMap &values)
{
    using namespace zelkor;
    server::testing::TestClient other(f.port());
    if (!other.logIn(zelkor::client::testing::ClientFixture::accountName()))
        return false;
    contract::StringArray names;
    names.push_back(dataset);
    contract::TableRequestInfoArray requests;
    // A condition that matches no row brings back the dataset's field list without data.
    requests.push_back(contract::TableRequestInfo{QStringLiteral("1 = 0"), true, -1, {}});
    const auto tables = data::TableStreamReader::decode(other.data.GetData(names, requests).bytes());
    data::DatasetDelta delta{dataset, tables.front().fields, {}};
    data::Row row;
    // The row must have one value per field, in field order. Keys are looked up in upper case, so
    // a key written "Question" is not found and its column stays null.
    for (const data::FieldDef &field : delta.fields)
        row << values.value(field.name.toUpper());
    delta.changes.append(data::DeltaChange{1, data::ChangeKind::Insert, data::ChangeStatus::Pending, {}, {}, row});
    other.data.UpdateData(data::DeltaCodec::encode({delta}));
    return true;
}

} // namespace knowledgetesting
