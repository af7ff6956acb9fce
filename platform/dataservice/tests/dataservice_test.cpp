// The data service on a real embedded database: GetData, UpdateData, commands, raw SQL.
#include "platform/data/dataerror.h"
#include "platform/dataservice/dataservice.h"
#include "platform/data/delta.h"
#include "platform/data/statementtext.h"
#include "platform/dataservice/tests/fixturedatabase.h"
#include "platform/data/schemaloader.h"

#include <gtest/gtest.h>

#include <functional>

namespace dataservice_test {

using namespace zelkor::data;
using zelkor::data::testsupport::FixtureDatabase;

// Reads one dataset through the whole encode and decode path. The answer is a list with one table
// per request, so callers take element 0. A maxRecords of -1 means no limit.
QList<DataTable> read(DataService &service, const QString &dataset, const QString &where = {},
                      const DataParameterList &params = {}, int maxRecords = -1)
{
    return TableStreamReader::decode(service.getData({dataset}, {TableRequest{where, true, maxRecords, params}}));
}

// Answers the rows' integer values in one column, in row order, so a comparison with a list checks
// both which rows came and their order. A NULL would show up as 0.
QList<int> ids(const DataTable &table, int column = 0)
{
    QList<int> list;
    for (const Row &r : table.rows)
        list.append(r[column].toInt());
    return list;
}

// The name must be one of the table's fields, since the index found is used as it is. The
// reference points into the table, which has to outlive it.
const FieldDef &field(const DataTable &t, const char *name)
{
    return t.fields[fieldIndex(t.fields, QString::fromUtf8(name))];
}

TEST(DataService, GetDataReadsSeveralTablesWithFiltersAndParameters)
{
    FixtureDatabase db;
    auto connection = db.open();
    DataService service(db.schema, connection);
    // Names and requests are paired by position, so one dataset can be asked for twice with
    // different requests: CLIENTINFO comes back as table 0 with a filter and as table 3 with a row
    // limit.
    const auto tables = TableStreamReader::decode(service.getData(
        {QStringLiteral("CLIENTINFO"), QStringLiteral("LINKMAN"), QStringLiteral("DEPTINFO"), QStringLiteral("CLIENTINFO")},
        {TableRequest{QStringLiteral("C.CLIENTDEPT <> -2"), true, -1, {}},
         TableRequest{{}, true, -1, {{QStringLiteral("userparent"), 1}}},
         TableRequest{QStringLiteral("DEPTNAME = '技术部'"), true, -1, {}},
         TableRequest{{}, true, 2, {}}}));
    ASSERT_EQ(tables.size(), 4);
    EXPECT_EQ(tables[0].name, QStringLiteral("CLIENTINFO"));
    // Client 3 is the one with CLIENTDEPT -2, so the filter leaves 1 and 2. Table 3 holds the same
    // two ids for another reason: it has no filter but stops after two rows.
    EXPECT_EQ(ids(tables[0]), (QList<int>{1, 2}));
    EXPECT_EQ(tables[0].rows[1][1].toString(), QStringLiteral("O'Neil 公司"));
    EXPECT_TRUE(field(tables[0], "CLIENTID").has(FieldKey));
    EXPECT_TRUE(field(tables[0], "CLIENTID").has(FieldGenerated));
    EXPECT_TRUE(field(tables[0], "CLIENTID").has(FieldRequired));
    // DEPTNAME has no column of its own in the saved table, and the dataset can be saved, so the
    // streamer marks the field as joined and read-only. CLIENTNAME does have one and stays
    // writable.
    EXPECT_TRUE(field(tables[0], "DEPTNAME").has(FieldJoined));
    EXPECT_TRUE(field(tables[0], "CLIENTNAME").writable());
    EXPECT_EQ(field(tables[0], "CLIENTNAME").size, 50u);
    EXPECT_EQ(field(tables[0], "MONEY").type, FieldType::Float);
    EXPECT_EQ(field(tables[0], "NOTE").type, FieldType::Memo);
    EXPECT_EQ(field(tables[0], "PHOTO").type, FieldType::Blob);
    EXPECT_DOUBLE_EQ(tables[0].rows[0][3].toDouble(), 12.5);
    EXPECT_EQ(tables[1].rows.size(), 1);
    EXPECT_EQ(tables[1].rows[0][2].toString(), QStringLiteral("张三"));
    EXPECT_EQ(ids(tables[2]), QList<int>{2});
    EXPECT_EQ(ids(tables[3]), (QList<int>{1, 2})) << "MaxRecords 2";
    // Client 3, filtered out above, is read alone here to check the department name the dataset
    // gives for CLIENTDEPT -2.
    const auto pool = read(service, QStringLiteral("CLIENTINFO"), QStringLiteral("C.CLIENTID = 3"));
    EXPECT_EQ(pool[0].rows[0][fieldIndex(pool[0].fields, QStringLiteral("DEPTNAME"))].toString(), QStringLiteral("公海客户"));
}

TEST(DataService, OrFilterStaysInsideItsParentheses)
{
    FixtureDatabase db;
    auto connection = db.open();
    DataService service(db.schema, connection);
    const DataParameterList dept1{{QStringLiteral("DEPTID"), 1}};
    // Department 1 holds only client 1. Joined to the dataset's own condition without parentheses,
    // "DEPTID = 1 AND CLIENTID = 2 OR 1=1" would be true for every client. Inside them the filter
    // is true for each row, and the department still limits the result to client 1.
    EXPECT_EQ(ids(read(service, QStringLiteral("DEPTCLIENTS"), QStringLiteral("C.CLIENTID = 2 OR 1=1"), dept1)[0]), QList<int>{1});
    EXPECT_EQ(ids(read(service, QStringLiteral("DEPTCLIENTS"), {}, dept1)[0]), QList<int>{1});
    // This text closes the parenthesis placed around it and opens another, so the finished
    // statement would be balanced and the OR would escape. It has to be refused before it reaches
    // the engine.
    EXPECT_THROW(read(service, QStringLiteral("DEPTCLIENTS"), QStringLiteral("1=1) OR (1=1"), dept1), DataError);
}

TEST(DataService, ValuesNamingAColumnFilterOnItLikeADetailsMasterKey)
{
    FixtureDatabase db;
    auto connection = db.open();
    DataService service(db.schema, connection);
    // None of these names is a parameter written in the dataset's SQL. Such a value becomes an
    // equality on the column behind the field of that name, added to the other conditions:
    // CLIENTDEPT 2 beside "C.CLIENTID = 1 Or 1 = 1" still answers client 2 alone.
    const struct { const char *dataset; const char *where; const char *name; QVariant value; QList<int> ids; } cases[] = {
        {"CLIENTINFO", "", "CLIENTDEPT", 1, {1}},                       // written SQL, qualified column
        {"CLIENTINFO", "", "clientdept", QStringLiteral("2"), {2}},      // any case, converted by the column's type
        {"CLIENTINFO", "C.CLIENTID > 1", "CLIENTDEPT", -2, {3}},         // beside a WHERE text
        {"CLIENTINFO", "C.CLIENTID = 1 Or 1 = 1", "CLIENTDEPT", 2, {2}}, // the OR stays inside
        {"CLIENTINFO", "", "CLIENTDEPT", QVariant(), {}},                // no master row: no detail rows
        {"CLIENTALIAS", "", "ID", 3, {3}},                               // an aliased column
        {"DEPTINFO", "", "DEPTNAME", QStringLiteral("技术部"), {2}},      // SELECT * of a generated dataset
    };
    for (const auto &c : cases) {
        const auto t = read(service, QString::fromUtf8(c.dataset), QString::fromUtf8(c.where), {{QString::fromUtf8(c.name), c.value}});
        EXPECT_EQ(ids(t[0]), c.ids) << c.dataset << " " << c.name;
    }
    // A computed field, a field the dataset does not select, and a dataset without {Where} cannot take a condition.
    for (const char *name : {"DEPTNAME", "NOSUCH"})
        EXPECT_THROW(read(service, QStringLiteral("CLIENTINFO"), {}, {{QString::fromUtf8(name), 1}}), DataError) << name;
    // This dataset does take parameters, MINID for one, but it has no place where a condition on
    // CLIENTID could be put.
    EXPECT_THROW(read(service, QStringLiteral("PR_QUERY_NAMES"), {}, {{QStringLiteral("CLIENTID"), 1}}), DataError);
}

TEST(DataService, MaxRecordsLimitsEveryKindOfRead)
{
    FixtureDatabase db;
    auto connection = db.open();
    DataService service(db.schema, connection);
    // Zero asks for no rows at all. Only a negative limit means unlimited, so the two must not be
    // mixed up.
    EXPECT_EQ(ids(read(service, QStringLiteral("CLIENTINFO"), {}, {}, 0)[0]), QList<int>{});
    EXPECT_EQ(ids(read(service, QStringLiteral("DEPTINFO"), {}, {}, 1)[0]).size(), 1);
    // The limit counts rows of the finished, ordered result. The union holds 1, 2, 3, 11 and 12,
    // and sorted downwards its first two are 12 and 11. A statement's own "first 1" stays in force
    // under the larger limit of 2.
    const struct { const char *sql; int max; QList<int> ids; } cases[] = {
        {"select CLIENTID from CLIENTINFO order by CLIENTID", 2, {1, 2}},
        {"select first 1 CLIENTID from CLIENTINFO order by CLIENTID", 2, {1}},
        {"select CLIENTID from CLIENTINFO union select DEPTID + 10 from DEPTINFO order by 1 desc", 2, {12, 11}},
        {"with T as (select CLIENTID from CLIENTINFO) select CLIENTID from T order by 1", 1, {1}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ids(TableStreamReader::decode(service.sqlGetData(QString::fromUtf8(c.sql), true, c.max))[0]), c.ids) << c.sql;
}

TEST(DataService, UntypedParametersAreBoundByTheStatementsTypes)
{
    FixtureDatabase db;
    auto connection = db.open();
    DataService service(db.schema, connection);
    // The value is sent as text, and the statement's parameter decides what it becomes: "2" is
    // bound as the number 2 and the ids from 2 upwards come back.
    const auto t = read(service, QStringLiteral("PR_QUERY_NAMES"), {}, {{QStringLiteral("MINID"), QStringLiteral("2")}});
    EXPECT_EQ(ids(t[0]), (QList<int>{2, 3}));
    EXPECT_TRUE(t[0].fields[0].has(FieldReadOnly));
    // "two" has no number to become, so the read fails. Only the failure is checked here, not
    // which exception type carries it.
    EXPECT_THROW(read(service, QStringLiteral("PR_QUERY_NAMES"), {}, {{QStringLiteral("MINID"), QStringLiteral("two")}}),
                 std::exception);
    // A name that is neither a parameter of the statement nor a field of the dataset is an error
    // and is not silently dropped, since the caller would otherwise get unfiltered rows.
    EXPECT_THROW(read(service, QStringLiteral("LINKMAN"), {}, {{QStringLiteral("NOSUCH"), 1}}), DataError);
    EXPECT_THROW(read(service, QStringLiteral("NOSUCH")), DataError);
    // Two names with a single request cannot be paired by position, so the call is refused as a
    // whole.
    EXPECT_THROW(service.getData({QStringLiteral("LINKMAN"), QStringLiteral("DEPTINFO")}, {TableRequest{}}), DataError)
        << "one request per table";
}

TEST(DataService, EveryFixtureDatasetPrepares)
{
    FixtureDatabase db;
    auto connection = db.open();
    auto transaction = connection.begin();
    for (const DatasetDef *d : db.schema.datasets()) {
        // Preparing makes the engine resolve each table and column without running the query. A
        // slip in the fixture's SQL is thus reported here under the dataset's name, rather than as
        // an odd failure in another test.
        EXPECT_NO_THROW(connection.prepare(transaction, StatementText::build(d->sql, {}).text, QStringLiteral("prepare"), d->name))
            << d->name.toStdString();
    }
}

// A delta built the way the client builds one: every field of the read table.
struct DeltaBuilder {
    DatasetDelta delta;
    // Change ids count up from 1 in the order the changes are added. Tests rely on this when they
    // look for "#3" in a message.
    quint32 nextId = 1;

    // As a memory table sends it: with the stamp of the read its rows came from.
    explicit DeltaBuilder(const DataTable &table) : delta{table.name, table.fields, {}, table.stamp} {}
    // For deltas that do not come from a read: the caller chooses name and fields freely, even
    // ones the schema does not have, and no stamp is set.
    DeltaBuilder(const QString &name, const FieldList &fields) : delta{name, fields, {}} {}

    // A row with an invalid QVariant in every field, which stands for NULL. Tests then fill in
    // only what the user would have typed.
    Row blank() const { return Row(delta.fields.size()); }
    int index(const char *name) const { return fieldIndex(delta.fields, QString::fromUtf8(name)); }
    // Which rows a change carries depends on its kind: an insert has only new values, an update
    // both, a delete only the old ones. The old values are what the save later compares with the
    // stored row.
    void insert(const Row &row) { delta.changes.append({nextId++, ChangeKind::Insert, ChangeStatus::Pending, {}, {}, row}); }
    void update(const Row &oldRow, const Row &newRow) { delta.changes.append({nextId++, ChangeKind::Update, ChangeStatus::Pending, {}, oldRow, newRow}); }
    void remove(const Row &row) { delta.changes.append({nextId++, ChangeKind::Delete, ChangeStatus::Pending, {}, row, {}}); }
};

// One delta mixes two inserts, an update and a delete, so that a single save shows generated keys,
// NULLs, blobs and joined fields at once. The checks look first at the processed delta and then at
// a fresh read.
TEST(DataService, DeltaOfInsertsUpdatesAndDeletesAppliesAtomicallyWithGeneratedKeys)
{
    FixtureDatabase db;
    auto connection = db.open();
    DataService service(db.schema, connection);
    const DataTable clients = read(service, QStringLiteral("CLIENTINFO"))[0];
    DeltaBuilder b(clients);
    Row a = b.blank();
    a[b.index("CLIENTNAME")] = QStringLiteral("新客户甲");
    a[b.index("CLIENTDEPT")] = 1;
    a[b.index("CREATED")] = QDateTime(QDate(2024, 5, 1), QTime(13, 45, 10), Qt::UTC);
    a[b.index("NOTE")] = QStringLiteral("备注");
    a[b.index("PHOTO")] = QByteArray("\x01\x02", 2);
    a[b.index("OK")] = true;
    // The client sends this text along with the row, but the field belongs to the joined
    // department. The read at the end must show the name of department 1 instead.
    a[b.index("DEPTNAME")] = QStringLiteral("joined values are never written");
    b.insert(a);
    // Only the name is given here. The key stays NULL and must be filled by the generator, as for
    // the first insert.
    Row second = b.blank();
    second[b.index("CLIENTNAME")] = QStringLiteral("新客户乙");
    b.insert(second);
    Row changed = clients.rows[0];
    changed[b.index("CLIENTNAME")] = QStringLiteral("改名了");
    // An invalid QVariant as the new value writes NULL. The field differs from the old row, so it
    // counts as changed and is not taken for a value left out.
    changed[b.index("MONEY")] = QVariant();
    b.update(clients.rows[0], changed);
    b.remove(clients.rows[2]);

    const UpdateResult result = service.updateData(DeltaCodec::encode({b.delta}));
    // Four changes to one dataset are announced as one name.
    EXPECT_EQ(result.changedDatasets, QStringList{QStringLiteral("CLIENTINFO")});
    const auto processed = DeltaCodec::decode(result.processedDelta);
    ASSERT_EQ(processed.size(), 1);
    for (const DeltaChange &c : processed[0].changes)
        EXPECT_EQ(c.status, ChangeStatus::Applied) << c.id;
    // The processed delta brings the generated keys back to the client in the order of the
    // inserts: the first gets 101, the second 102.
    EXPECT_EQ(processed[0].changes[0].newValues[0].toInt(), 101);
    EXPECT_EQ(processed[0].changes[1].newValues[0].toInt(), 102);

    const DataTable after = read(service, QStringLiteral("CLIENTINFO"))[0];
    // Client 3 is gone, 1 and 2 are kept and the two new rows follow. Row index 2 below is
    // therefore client 101.
    EXPECT_EQ(ids(after), (QList<int>{1, 2, 101, 102}));
    EXPECT_EQ(after.rows[0][b.index("CLIENTNAME")].toString(), QStringLiteral("改名了"));
    EXPECT_FALSE(after.rows[0][b.index("MONEY")].isValid());
    const Row &inserted = after.rows[2];
    // The time was sent as UTC and must come back to the second as 13:45:10 UTC. A conversion
    // through local time on either way would shift it on a machine in another zone.
    EXPECT_EQ(inserted[b.index("CREATED")].toDateTime(), QDateTime(QDate(2024, 5, 1), QTime(13, 45, 10), Qt::UTC));
    EXPECT_EQ(inserted[b.index("NOTE")].toString(), QStringLiteral("备注"));
    EXPECT_EQ(inserted[b.index("PHOTO")].toByteArray(), QByteArray("\x01\x02", 2));
    EXPECT_EQ(inserted[b.index("DEPTNAME")].toString(), QStringLiteral("销售部"));
}

TEST(DataService, FailingRowRollsEverythingBackAndIsNamed)
{
    FixtureDatabase db;
    auto connection = db.open();
    DataService service(db.schema, connection);
    const DataTable clients = read(service, QStringLiteral("CLIENTINFO"))[0];
    DeltaBuilder b(clients);
    Row good = b.blank();
    // The first two changes are valid by themselves, and both come before the failing one. They
    // would stay in the database if the save committed row by row.
    good[b.index("CLIENTNAME")] = QStringLiteral("好的一行");
    b.insert(good);
    Row renamed = clients.rows[1];
    renamed[b.index("CLIENTNAME")] = QStringLiteral("会被撤销");
    b.update(clients.rows[1], renamed);
    Row bad = b.blank();
    bad[b.index("CLIENTDEPT")] = 1;  // CLIENTNAME is required
    b.insert(bad);
    try {
        service.updateData(DeltaCodec::encode({b.delta}));
        FAIL() << "accepted";
    } catch (const DataError &e) {
        // The failing insert was added third, so its change id is 3. The message has to name the
        // dataset, that id and the field, for the user to find the row.
        EXPECT_TRUE(e.message().contains(QStringLiteral("CLIENTINFO 记录 #3"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("CLIENTNAME"))) << e.what();
    }
    const DataTable after = read(service, QStringLiteral("CLIENTINFO"))[0];
    // No fourth client is there, so the valid insert was undone, and client 2 has its old name
    // again.
    EXPECT_EQ(ids(after), (QList<int>{1, 2, 3}));
    EXPECT_EQ(after.rows[1][b.index("CLIENTNAME")].toString(), QStringLiteral("O'Neil 公司"));

    // A malformed delta is refused before anything is written.
    for (const char *name : {"NOSUCH", "PR_QUERY_NAMES"}) {
        // The first name is not in the schema, and the second is a dataset that can only be read.
        // The row itself would be acceptable, so the refusal can only come from the dataset.
        DeltaBuilder other(QString::fromUtf8(name), clients.fields);
        other.insert(good);
        EXPECT_THROW(service.updateData(DeltaCodec::encode({other.delta})), DataError) << name;
    }
    // Bytes that cannot be decoded as a delta end in the same DataError type, so a caller needs no
    // separate handling for them.
    EXPECT_THROW(service.updateData(QByteArray("ZDD1garbage")), DataError);
}

TEST(DataService, RowChangedMeanwhileIsAConflictNamingFieldAndStoredValue)
{
    FixtureDatabase db;
    auto connection = db.open();
    DataService service(db.schema, connection);
    const DataTable clients = read(service, QStringLiteral("CLIENTINFO"))[0];
    // The change falls between the read and the save, so the old values in the delta no longer
    // match the stored row.
    db.exec({"update CLIENTINFO set CLIENTNAME = '别人改的' where CLIENTID = 1"});
    DeltaBuilder b(clients);
    Row mine = clients.rows[0];
    mine[b.index("CLIENTNAME")] = QStringLiteral("我改的");
    b.update(clients.rows[0], mine);
    try {
        service.updateData(DeltaCodec::encode({b.delta}));
        FAIL() << "a stale row was overwritten";
    } catch (const DataError &e) {
        // The message gives the field with the value now stored, and the key of the row, which is
        // what a user needs to decide whose change should stay.
        EXPECT_TRUE(e.message().contains(QStringLiteral("CLIENTNAME 现为 别人改的"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("CLIENTID=1"))) << e.what();
    }
    // A field nobody else touched still saves over the other's change.
    DeltaBuilder other(clients);
    Row dept = clients.rows[0];
    // Only CLIENTDEPT differs between the old and the new row. The old CLIENTNAME in this delta is
    // out of date as well, yet an update compares just the fields it changes, so the save goes
    // through.
    dept[other.index("CLIENTDEPT")] = 2;
    other.update(clients.rows[0], dept);
    EXPECT_NO_THROW(service.updateData(DeltaCodec::encode({other.delta})));
    // Deleting a row that is gone is a conflict too.
    db.exec({"delete from CLIENTINFO where CLIENTID = 3"});
    DeltaBuilder gone(clients);
    gone.remove(clients.rows[2]);
    EXPECT_THROW(service.updateData(DeltaCodec::encode({gone.delta})), DataError);
}

// A memo or a blob another user changed since it was read is refused like a
// short text: RowChanged naming the field, with the stored row.
TEST(DataService, ChangedMemosAndBlobsAreRefusedLikeShortTexts)
{
    FixtureDatabase db;
    auto connection = db.open();
    DataService service(db.schema, connection);
    // Five characters repeated 20000 times make 100000 characters, or 300000 bytes in UTF-8, since
    // each of them takes three bytes. One blob segment holds less than 64 KB, so the stored text
    // has to be read in several pieces.
    const QString longText = QStringLiteral("很长的备注").repeated(20000);
    db.exec({"update CLIENTINFO set NOTE = 'note', PHOTO = x'0102' where CLIENTID = 1"});
    const struct { const char *name; const char *field; const char *otherChange; QVariant mine; QVariant stored; } cases[] = {
        {"memo", "NOTE", "update CLIENTINFO set NOTE = 'their note' where CLIENTID = 1", QStringLiteral("my note"),
         QStringLiteral("their note")},
        {"long memo", "NOTE", nullptr, QStringLiteral("my note"), longText},
        {"blob", "PHOTO", "update CLIENTINFO set PHOTO = x'0103' where CLIENTID = 1", QByteArray("\x09", 1),
         QByteArray("\x01\x03", 2)},
    };
    // The cases build on each other: each reads the row anew, so its old values are what the case
    // before it left behind. The long memo, for example, replaces "their note".
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const DataTable clients = read(service, QStringLiteral("CLIENTINFO"), QStringLiteral("CLIENTID = 1"))[0];
        if (c.otherChange) {
            db.exec({c.otherChange});
        } else {
            // Another user's long text, beyond one blob segment.
            auto other = db.open();
            zelkor::db::Transaction t = other.begin();
            zelkor::db::Statement s = other.prepare(t, QStringLiteral("update CLIENTINFO set NOTE = ? where CLIENTID = 1"),
                                                    QStringLiteral("another user's save"));
            s.params().setValue(0, longText);
            s.execute(t);
            // The commit has to come before the save below. With the transaction still open the
            // save would meet a locked row and not a changed value, which is another kind of
            // error.
            t.commit();
        }
        DeltaBuilder b(clients);
        const int i = b.index(c.field);
        Row mine = clients.rows[0];
        // The new value differs from both the value read and the one the other user stored. Were
        // it equal to the stored one, a lost change could not be told from a refused save.
        mine[i] = c.mine;
        b.update(clients.rows[0], mine);
        try {
            service.updateData(DeltaCodec::encode({b.delta}));
            ADD_FAILURE() << "the other user's change was written over";
        } catch (const RefusalError &e) {
            EXPECT_EQ(e.code(), QStringLiteral("RowChanged"));
            EXPECT_EQ(e.fact(QStringLiteral("field")), QString::fromUtf8(c.field));
            EXPECT_TRUE(e.message().contains(QStringLiteral("字段 %1 现为").arg(QString::fromUtf8(c.field)))) << e.what();
            // The refusal carries the stored row in encoded form. It is decoded with the field
            // list of the read, so the same index finds the field in both rows.
            const Row stored = RowCodec::decodeRow(clients.fields, e.row());
            EXPECT_TRUE(sameValue(stored[i], c.stored));
            // The whole row comes with the refusal, not only the field in conflict, so a client
            // can show or take over the other values without another read.
            EXPECT_EQ(stored[b.index("CLIENTNAME")].toString(), QStringLiteral("上海华东贸易"));
        }
        // A new read proves that the refused save wrote nothing: the other user's value is still
        // there.
        EXPECT_TRUE(sameValue(read(service, QStringLiteral("CLIENTINFO"), QStringLiteral("CLIENTID = 1"))[0].rows[0][i],
                              c.stored));
    }
}

// Every change another user stored since the read is a conflict, one that
// differs only in trailing blanks too (the engine compares texts as if blank
// padded), and a delete compares the row as it was read as an update
// compares what it changes: refused as RowChanged naming the field, with the
// stored row, and nothing deleted or written over.
TEST(DataService, EveryStoredChangeIsComparedTrailingBlanksAndDeletesToo)
{
    FixtureDatabase db;
    auto connection = db.open();
    DataService service(db.schema, connection);
    const QString customer = QStringLiteral("CLIENTID = 2");
    // The good case first: a row nobody changed since the read is deleted.
    {
        // Reading the row right before deleting it makes each old value match. Without this case,
        // a comparison that refused every delete would still pass the cases below.
        const DataTable read3 = read(service, QStringLiteral("CLIENTINFO"), QStringLiteral("CLIENTID = 3"))[0];
        DeltaBuilder b(read3);
        b.remove(read3.rows[0]);
        EXPECT_NO_THROW(service.updateData(DeltaCodec::encode({b.delta})));
        EXPECT_TRUE(read(service, QStringLiteral("CLIENTINFO"), QStringLiteral("CLIENTID = 3"))[0].rows.isEmpty());
    }
    struct Case {
        const char *name;
        ChangeKind kind;
        const char *otherChange;
        const char *field;   // the field the refusal names
        QVariant stored;     // its value as the other user stored it
    };
    // To the engine 'orig' equals 'orig   ', so a plain comparison in a WHERE clause would find
    // the row unchanged and write over it. The expected values keep their three blanks, so that
    // the exact text is checked.
    const Case cases[] = {
        {"a text saved with trailing blanks, then updated here", ChangeKind::Update,
         "update CLIENTINFO set CLIENTNAME = 'orig   ' where CLIENTID = 2", "CLIENTNAME", QStringLiteral("orig   ")},
        {"a memo saved with trailing blanks, then updated here", ChangeKind::Update,
         "update CLIENTINFO set NOTE = 'note   ' where CLIENTID = 2", "NOTE", QStringLiteral("note   ")},
        {"a text saved with trailing blanks, then the row deleted here", ChangeKind::Delete,
         "update CLIENTINFO set CLIENTNAME = 'orig   ' where CLIENTID = 2", "CLIENTNAME", QStringLiteral("orig   ")},
        {"another field changed, then the row deleted here", ChangeKind::Delete,
         "update CLIENTINFO set CLIENTDEPT = 1 where CLIENTID = 2", "CLIENTDEPT", 1},
        {"a memo changed, then the row deleted here", ChangeKind::Delete,
         "update CLIENTINFO set NOTE = 'their note' where CLIENTID = 2", "NOTE", QStringLiteral("their note")},
        {"a blob changed, then the row deleted here", ChangeKind::Delete,
         "update CLIENTINFO set PHOTO = x'0103' where CLIENTID = 2", "PHOTO", QByteArray("\x01\x03", 2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same four values, whatever the one before it left. The row is
        // read after this reset and before the other user's change, so the delta's old values are
        // exactly these.
        db.exec({"update CLIENTINFO set CLIENTNAME = 'orig', NOTE = 'note', CLIENTDEPT = 2, PHOTO = x'0102' where CLIENTID = 2"});
        const DataTable clients = read(service, QStringLiteral("CLIENTINFO"), customer)[0];
        db.exec({c.otherChange});
        DeltaBuilder b(clients);
        const int i = b.index(c.field);
        if (c.kind == ChangeKind::Delete) {
            b.remove(clients.rows[0]);
        } else {
            Row mine = clients.rows[0];
            // The update changes the very field the other user changed. An update of a different
            // field would be allowed and would show no conflict.
            mine[i] = QStringLiteral("mine");
            b.update(clients.rows[0], mine);
        }
        try {
            service.updateData(DeltaCodec::encode({b.delta}));
            ADD_FAILURE() << "the other user's change was not seen";
        } catch (const RefusalError &e) {
            EXPECT_EQ(e.code(), QStringLiteral("RowChanged"));
            EXPECT_EQ(e.fact(QStringLiteral("field")), QString::fromUtf8(c.field));
            const Row stored = RowCodec::decodeRow(clients.fields, e.row());
            EXPECT_TRUE(sameValue(stored[i], c.stored)) << stored[i].toString().toStdString();
        }
        // The stored row is read once more after the refusal. A delete carried out in spite of it
        // would leave no row, and an update would leave "mine" in the field.
        const QList<Row> now = read(service, QStringLiteral("CLIENTINFO"), customer)[0].rows;
        ASSERT_EQ(now.size(), 1) << "the row was deleted";
        EXPECT_TRUE(sameValue(now[0][i], c.stored)) << now[0][i].toString().toStdString();
    }
}

// An update answers the row as stored: the fields it left alone come back as
// another user stored them meanwhile, memos and blobs included, and the
// names joined to them as the dataset reads them then.
TEST(DataService, AnUpdatedRowComesBackAsStoredWithItsBlobs)
{
    FixtureDatabase db;
    auto connection = db.open();
    DataService service(db.schema, connection);
    const DataTable clients = read(service, QStringLiteral("CLIENTINFO"), QStringLiteral("CLIENTID = 1"))[0];
    // Three fields change behind the caller's back, and the caller changes a fourth. None of them
    // overlap, so the save is accepted and the answer has to bring both sides together.
    db.exec({"update CLIENTINFO set NOTE = '别人的备注', PHOTO = x'0a0b', CLIENTNAME = '别人改的名字' where CLIENTID = 1"});
    DeltaBuilder b(clients);
    Row mine = clients.rows[0];
    mine[b.index("CLIENTDEPT")] = 2;
    b.update(clients.rows[0], mine);
    const auto processed = DeltaCodec::decode(service.updateData(DeltaCodec::encode({b.delta})).processedDelta);
    // The new values of the processed change are not what the client sent. They hold the row as
    // stored after the save, which lets a client refresh its copy without reading again.
    const Row &stored = processed[0].changes[0].newValues;
    EXPECT_EQ(stored[b.index("CLIENTDEPT")].toInt(), 2);
    EXPECT_EQ(stored[b.index("CLIENTNAME")].toString(), QStringLiteral("别人改的名字"));
    EXPECT_EQ(stored[b.index("NOTE")].toString(), QStringLiteral("别人的备注"));
    EXPECT_EQ(stored[b.index("PHOTO")].toByteArray(), QByteArray("\x0a\x0b", 2));
    // Another user changed the row: the joined names come back as the dataset reads them now.
    const DataTable now = read(service, QStringLiteral("CLIENTINFO"), QStringLiteral("CLIENTID = 1"))[0];
    // The row now belongs to department 2, so its joined name must differ from that of department
    // 1. This guards the next check, which would also pass if both sides were equally out of date.
    EXPECT_NE(now.rows[0][b.index("DEPTNAME")].toString(), QStringLiteral("销售部"));
    EXPECT_EQ(stored[b.index("DEPTNAME")].toString(), now.rows[0][b.index("DEPTNAME")].toString())
        << "a joined field as stored, not the caller's";
}

// Commands and raw statements the engine refuses by its codes are refusals
// too, in the engine's words: a procedure's exception, a key another row
// holds, a NULL into a NOT NULL column. Other failures stay database errors.
TEST(DataService, CommandsAndStatementsTheEngineRefusesAreRefusals)
{
    FixtureDatabase db;
    // The exception has a default text of its own, but the procedure raises it with other words.
    // The refusal must carry the words that were raised, and the exception's name as a separate
    // fact.
    db.exec({"create exception E_CLOSED '已关闭'",
             "create procedure PR_CLOSE (ID integer) as begin if (ID = 1) then exception E_CLOSED '客户已关闭，不能修改'; end"});
    // The schema declares nothing but the command. The raw statements below work on DEPTINFO
    // without a dataset for it, which is why their facts name the table and leave the dataset
    // empty.
    const Schema schema = SchemaLoader::loadText(QStringLiteral("-- @command PR_CLOSE\n-- @in ID integer\n"),
                                                 QStringLiteral("close.sql"));
    auto connection = db.open();
    DataService service(schema, connection);
    // With ID 2 the procedure raises nothing, which shows that the command itself works and that
    // the refusal further down comes from the exception.
    EXPECT_EQ(service.executeCommand(QStringLiteral("PR_CLOSE"), {{QStringLiteral("ID"), 2}}), 0) << "the good case";

    // Each case keeps its call in a function, so that it runs inside the try block of the loop.
    // The facts are compared as a whole: a missing fact fails the test, and so does one too many.
    const struct { const char *name; std::function<void()> run; const char *code; RefusalError::Facts facts; } cases[] = {
        {"a procedure's exception", [&] { service.executeCommand(QStringLiteral("PR_CLOSE"), {{QStringLiteral("ID"), 1}}); },
         "RecordFixed", {{"words", "客户已关闭，不能修改"}, {"exception", "E_CLOSED"}}},
        {"a key another row holds",
         [&] { service.sqlExecuteCommand(QStringLiteral("insert into DEPTINFO values (2, '又一个')")); },
         "NumberTaken", {{"dataset", ""}, {"table", "DEPTINFO"}, {"field", "DEPTID"}, {"value", "2"}}},
        {"no value for a required column",
         [&] { service.sqlExecuteCommand(QStringLiteral("update DEPTINFO set DEPTNAME = null where DEPTID = 1")); },
         "ValueRequired", {{"dataset", ""}, {"table", "DEPTINFO"}, {"field", "DEPTNAME"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.run();
            ADD_FAILURE() << "not refused";
        } catch (const RefusalError &e) {
            EXPECT_EQ(e.code(), QString::fromLatin1(c.code));
            EXPECT_EQ(e.facts(), c.facts);
            // A stored row is sent along when a row was changed meanwhile. The engine's own
            // refusals have none to offer.
            EXPECT_TRUE(e.row().isEmpty());
        }
    }
    // A missing table is a broken statement and not a rule the data violates, so it must stay a
    // DbError and not turn into a refusal.
    EXPECT_THROW(service.sqlExecuteCommand(QStringLiteral("update NOSUCHTABLE set A = 1")), zelkor::db::DbError);
}

TEST(DataService, MasterAndDetailInsertInOneDeltaPassTheNewKey)
{
    FixtureDatabase db;
    auto connection = db.open();
    DataService service(db.schema, connection);
    const DataTable clients = read(service, QStringLiteral("CLIENTINFO"))[0];
    const DataTable linkmen = read(service, QStringLiteral("LINKMAN"))[0];
    DeltaBuilder master(clients);
    Row client = master.blank();
    client[0] = -1;  // temporary key the details refer to
    client[master.index("CLIENTNAME")] = QStringLiteral("带联系人的客户");
    master.insert(client);
    DeltaBuilder detail(linkmen);
    // Detail ids start at 10 and do not meet the master's id 1, so a change can be told by its id
    // across the whole delta.
    detail.nextId = 10;
    // Both details carry the same temporary key -5 for themselves, and -1, the master's temporary
    // key, as their parent. The save replaces the first with generated keys and the second with
    // the key the client received.
    for (const char *name : {"李四", "王五"})
        detail.insert(Row{-5, -1, QString::fromUtf8(name)});
    const UpdateResult result = service.updateData(DeltaCodec::encode({master.delta, detail.delta}));
    // Only the master's dataset is announced, although rows of LINKMAN were saved by the same
    // delta.
    EXPECT_EQ(result.changedDatasets, QStringList{QStringLiteral("CLIENTINFO")});
    const auto processed = DeltaCodec::decode(result.processedDelta);
    const int newClient = processed[0].changes[0].newValues[0].toInt();
    EXPECT_EQ(newClient, 101);
    ASSERT_EQ(processed[1].changes.size(), 2);
    // The parent -1 has become 101 in the answer too, so the client's copy of the details points
    // at the real master.
    EXPECT_EQ(processed[1].changes[0].newValues[1].toInt(), newClient);
    EXPECT_EQ(processed[1].changes[1].newValues[0].toInt(), 102);
    // The key is also checked in the database, by reading the details of client 101 through the
    // dataset's own parameter.
    const auto saved = read(service, QStringLiteral("LINKMAN"), {}, {{QStringLiteral("USERPARENT"), newClient}})[0];
    EXPECT_EQ(ids(saved), (QList<int>{101, 102}));
}

TEST(DataService, KeySelectedThroughAnAliasLocatesItsRow)
{
    FixtureDatabase db;
    auto connection = db.open();
    DataService service(db.schema, connection);
    const DataTable rows = read(service, QStringLiteral("CLIENTALIAS"))[0];
    // The key is declared for the column CLIENTID, but the field is named by its alias. The mark
    // must still reach it, because the save finds its row by the key fields.
    EXPECT_TRUE(rows.fields[0].has(FieldKey));
    DeltaBuilder b(rows);
    Row renamed = rows.rows[1];
    renamed[1] = QStringLiteral("经别名修改");
    b.update(rows.rows[1], renamed);
    // An insert with no key value gets one from the generator, here too through the alias: the
    // answer shows 101 in field 0.
    b.insert(Row{QVariant(), QStringLiteral("经别名新增"), QVariant()});
    const auto processed = DeltaCodec::decode(service.updateData(DeltaCodec::encode({b.delta})).processedDelta);
    EXPECT_EQ(processed[0].changes[1].newValues[0].toInt(), 101);
    // The result is read through CLIENTINFO, which selects the columns under their own names, so a
    // mix-up of alias and column in the save would show.
    const auto after = read(service, QStringLiteral("CLIENTINFO"), QStringLiteral("C.CLIENTID IN (2, 101)"))[0];
    EXPECT_EQ(after.rows[0][1].toString(), QStringLiteral("经别名修改"));
    EXPECT_EQ(after.rows[1][1].toString(), QStringLiteral("经别名新增"));
}

TEST(DataService, ExecuteCommandExMatchesNamesAndAnswersOutputsInDeclaredOrder)
{
    FixtureDatabase db;
    auto connection = db.open();
    DataService service(db.schema, connection);
    DataParameterList outputs;
    // Names in another case, the outputs announced among the inputs with empty values, inputs out of order.
    service.executeCommandEx(QStringLiteral("pr_echo"),
                             {{QStringLiteral("b"), QStringLiteral("文字")}, {QStringLiteral("a"), 21},
                              {QStringLiteral("isuccess"), QString()}, {QStringLiteral("SMSG"), QString()},
                              {QStringLiteral("Total"), QString()}},
                             &outputs);
    // The outputs come back under their declared names and in their declared order, not in the
    // spelling or order of the call. TOTAL is twice the input A: 21 gives 42.
    ASSERT_EQ(outputs.size(), 3);
    EXPECT_EQ(outputs[0].name, QStringLiteral("ISUCCESS"));
    EXPECT_EQ(outputs[0].value.toInt(), 1);
    EXPECT_EQ(outputs[1].value.toString(), QStringLiteral("B=文字"));
    EXPECT_EQ(outputs[2].value.toInt(), 42);
    // An input not sent is NULL.
    service.executeCommandEx(QStringLiteral("PR_ECHO"), {{QStringLiteral("A"), QStringLiteral("5")}}, &outputs);
    EXPECT_EQ(outputs[1].value.toString(), QStringLiteral("B=null"));
    // The same list was passed in again. Position 2 now holds 10, twice the 5 sent as text, so the
    // call replaced the earlier outputs and did not append to them.
    EXPECT_EQ(outputs[2].value.toInt(), 10);
    service.executeCommandEx(QStringLiteral("PR_GETNUM"), {{QStringLiteral("typeid"), 1}, {QStringLiteral("num"), QString()}}, &outputs);
    EXPECT_EQ(outputs[0].value.toString(), QStringLiteral("N1-100"));
    // These three calls fail in turn on a parameter the command does not declare, on a command the
    // schema does not know, and on a text that cannot become the number A needs.
    EXPECT_THROW(service.executeCommandEx(QStringLiteral("PR_ECHO"), {{QStringLiteral("C"), 1}}, &outputs), DataError);
    EXPECT_THROW(service.executeCommandEx(QStringLiteral("PR_NOSUCH"), {}, &outputs), DataError);
    EXPECT_THROW(service.executeCommandEx(QStringLiteral("PR_ECHO"), {{QStringLiteral("A"), QStringLiteral("x")}}, &outputs), DataError);
}

TEST(DataService, RawSqlSchemaTextsAndPlatformOperations)
{
    FixtureDatabase db;
    auto connection = db.open();
    DataService service(db.schema, connection);
    const auto t = TableStreamReader::decode(service.sqlGetData(
        QStringLiteral("Select CURRENT_TIMESTAMP As Now19, CLIENTNAME From CLIENTINFO order by CLIENTID"), true, 2));
    ASSERT_EQ(t.size(), 1);
    EXPECT_EQ(t[0].rows.size(), 2);
    // The engine stores an unquoted alias in upper case, so "Now19" in the statement arrives as
    // NOW19. Clients have to look fields up by that name or without regard to case.
    EXPECT_EQ(t[0].fields[0].name, QStringLiteral("NOW19"));
    EXPECT_EQ(t[0].fields[0].type, FieldType::DateTime);
    // The answer is the number of rows changed: clients 1 and 2 match.
    EXPECT_EQ(service.sqlExecuteCommand(QStringLiteral("update CLIENTINFO set FLAG = 1 where CLIENTID < 3")), 2);
    EXPECT_THROW(service.sqlExecuteCommand(QStringLiteral("update NOSUCH set X = 1")), std::exception);
    // The dataset is found although its name is given in lower case, and the text that comes back
    // includes its SQL with the parameter still in place.
    EXPECT_TRUE(service.getTableSchema({QStringLiteral("linkman")}).contains(QStringLiteral("USERPARENT = :USERPARENT")));
    EXPECT_TRUE(service.getCommandSchema({QStringLiteral("PR_GETNUM")}).contains(QStringLiteral("@out NUM text(50)")));
    // An empty list of names does not mean an empty answer: the text still contains the dataset
    // DEPTINFO.
    EXPECT_TRUE(service.getSchema({}).contains(QStringLiteral("-- @dataset DEPTINFO")));
    EXPECT_THROW(service.getTableSchema({QStringLiteral("NOSUCH")}), DataError);
    // The statement alone would run, as rdb$database is the engine's one-row system table. It is
    // the where argument that makes both calls refuse, so a caller is never given rows with its
    // condition ignored.
    EXPECT_THROW(service.sqlGetDataEx(QStringLiteral("select 1 from rdb$database"), true, -1, QStringLiteral("<where/>")), DataError);
    EXPECT_THROW(service.sqlExecuteCommandEx(QStringLiteral("select 1 from rdb$database"), QStringLiteral("<where/>")), DataError);
    EXPECT_NO_THROW(service.registerForDataChangeNotification(QStringLiteral("CLIENTINFO")));
    EXPECT_NO_THROW(service.unregisterForDataChangeNotification(QStringLiteral("CLIENTINFO")));
    EXPECT_TRUE(service.getDatasetScripts(QStringLiteral("CLIENTINFO")).isEmpty());
}

// A raw read answers one table named SQL whose fields are named as the
// statement's columns: the alias, else the engine's own name (COUNT for count(*)).
TEST(DataService, ARawReadIsOneTableNamedSqlWithTheColumnsNames)
{
    FixtureDatabase db;
    auto connection = db.open();
    DataService service(db.schema, connection);
    // The second case matches no client, yet count(*) still answers one row holding 0. For that
    // reason the check for exactly one row below applies to all the cases. Counts are 64-bit in
    // the engine and therefore arrive as LargeInt.
    const struct {
        const char *sql;
        QStringList fields;
        FieldType firstType;
        QVariant firstValue;
    } cases[] = {
        {"select count(*) from CLIENTINFO", {"COUNT"}, FieldType::LargeInt, 3LL},
        {"select count(*) from CLIENTINFO where CLIENTID < 0", {"COUNT"}, FieldType::LargeInt, 0LL},
        {"select count(*) as N from CLIENTINFO", {"N"}, FieldType::LargeInt, 3LL},
        {"select CLIENTID, CLIENTNAME from CLIENTINFO where CLIENTID = 1", {"CLIENTID", "CLIENTNAME"}, FieldType::Integer, 1},
    };
    for (const auto &c : cases) {
        const auto tables = TableStreamReader::decode(service.sqlGetData(QString::fromUtf8(c.sql), true, -1));
        ASSERT_EQ(tables.size(), 1) << c.sql;
        EXPECT_EQ(tables[0].name, QStringLiteral("SQL")) << c.sql;
        QStringList names;
        for (const FieldDef &f : tables[0].fields)
            names << f.name;
        EXPECT_EQ(names, c.fields) << c.sql;
        ASSERT_EQ(tables[0].rows.size(), 1) << c.sql;
        EXPECT_EQ(tables[0].fields[0].type, c.firstType) << c.sql;
        EXPECT_EQ(tables[0].rows[0][0], c.firstValue) << c.sql;
    }
}

} // namespace dataservice_test

namespace dataservice_test {

// Field names of a generated dataset come from the client: they must not carry SQL.
TEST(DataService, ForgedFieldNamesOfAGeneratedDatasetAreRefused)
{
    FixtureDatabase db;
    auto connection = db.open();
    DataService service(db.schema, connection);
    // Put between double quotes as it stands, the second name would turn one assignment of an
    // UPDATE into two: "DEPTNAME" = 'x', "DEPTID" = the new value. The names have to be checked
    // against the dataset before any SQL is built from them.
    const FieldList fields{{QStringLiteral("DEPTID"), FieldType::Integer, 0, FieldKey},
                           {QStringLiteral("DEPTNAME\" = 'x', \"DEPTID"), FieldType::Text, 10, 0}};
    DatasetDelta delta{QStringLiteral("DEPTINFO"), fields, {}};
    delta.changes.append({1, ChangeKind::Update, ChangeStatus::Pending, {}, Row{1, QStringLiteral("a")}, Row{1, QStringLiteral("b")}});
    EXPECT_THROW(service.updateData(DeltaCodec::encode({delta})), DataError);
    // Department 1 still has its name, so the refusal came before anything was written.
    const auto depts = read(service, QStringLiteral("DEPTINFO"));
    EXPECT_EQ(depts[0].rows[0][1].toString(), QStringLiteral("销售部"));
}

// Rows that are nothing but their key are members of a set: a member another
// session added meanwhile, or took out, is as this save wants it, and the rest
// of the delta applies; a row with more than its key is still refused.
TEST(DataService, MembersOfASetMergeWithWhatAnotherSessionSaved)
{
    FixtureDatabase db;
    // Both columns form the primary key, so a row has no value besides it. That is what makes it a
    // member of a set: adding it twice or removing it twice leads to the same result.
    db.exec({"create table DEPTRIGHT (DEPTID integer not null, RIGHTCODE varchar(20) not null,"
             " constraint PK_DEPTRIGHT primary key (DEPTID, RIGHTCODE))",
             "insert into DEPTRIGHT values (1, '3001')", "insert into DEPTRIGHT values (1, '3002')"});
    // A schema of its own is loaded because the added table is declared here. DEPTINFO is included
    // as the counterpart, with a column besides its key.
    const Schema schema = SchemaLoader::loadText(QStringLiteral("-- @dataset DEPTRIGHT\n-- @table DEPTRIGHT\n-- @key DEPTID, RIGHTCODE\n"
                                                                "SELECT DEPTID, RIGHTCODE FROM DEPTRIGHT WHERE {Where};\n"
                                                                "-- @dataset DEPTINFO\n-- @table DEPTINFO\n-- @key DEPTID\n"
                                                                "SELECT DEPTID, DEPTNAME FROM DEPTINFO WHERE {Where};\n"),
                                                 QStringLiteral("sets.sql"));
    auto connection = db.open();
    DataService service(schema, connection);
    const DataTable rights = read(service, QStringLiteral("DEPTRIGHT"))[0];
    // Another session adds 9001 and takes 3002 out.
    db.exec({"insert into DEPTRIGHT values (1, '9001')", "delete from DEPTRIGHT where RIGHTCODE = '3002'"});
    DeltaBuilder b(rights);
    // Three situations in one delta: 9001 is already there, 9002 is really new, and 3002 is
    // already gone. The first and the last would be a taken key and a missing row for an ordinary
    // table.
    b.insert({1, QStringLiteral("9001")});
    b.insert({1, QStringLiteral("9002")});
    b.remove({1, QStringLiteral("3002")});
    const UpdateResult result = service.updateData(DeltaCodec::encode({b.delta}));
    const QList<DatasetDelta> processed = DeltaCodec::decode(result.processedDelta);
    ASSERT_EQ(processed.size(), 1);
    // Also the two changes that found their work done count as applied, so the client does not
    // keep them as unsaved.
    for (const DeltaChange &c : processed[0].changes)
        EXPECT_EQ(c.status, ChangeStatus::Applied) << c.id;
    QStringList stored;
    const DataTable after = read(service, QStringLiteral("DEPTRIGHT"), QStringLiteral("1 = 1"))[0];
    for (const Row &r : after.rows)
        stored << r[1].toString();
    // The dataset has no ORDER BY, so the engine may answer in any order. Sorting makes the
    // comparison independent of it.
    stored.sort();
    EXPECT_EQ(stored, (QStringList{QStringLiteral("3001"), QStringLiteral("9001"), QStringLiteral("9002")}));

    // A row with a value besides its key taken is no member: refused as before.
    const DataTable depts = read(service, QStringLiteral("DEPTINFO"))[0];
    DeltaBuilder taken(depts);
    // Department 1 exists under another name. Treating this insert as done would silently drop the
    // new DEPTNAME, so the taken key has to be reported.
    taken.insert({1, QStringLiteral("又一个部门")});
    EXPECT_THROW(service.updateData(DeltaCodec::encode({taken.delta})), DataError);
}

} // namespace dataservice_test
