// The row checks by table: which saves meet one, and that a save runs the
// check of each inserted or updated row's table, and no other, inside its
// transaction.
#include "platform/data/dataerror.h"
#include "platform/dataservice/dataservice.h"
#include "platform/dataservice/rowchecks.h"
#include "platform/dataservice/tests/fixturedatabase.h"

#include <gtest/gtest.h>

namespace rowchecks_test {

using namespace zelkor::data;
using zelkor::data::testsupport::FixtureDatabase;

// Asks for a single dataset with a single request, so the decoded stream is expected to hold one
// table, and front() takes it.
DataTable readAll(DataService &service, const QString &dataset)
{
    return TableStreamReader::decode(service.getData({dataset}, {TableRequest{{}, true, -1, {}}})).front();
}

// The table name goes straight into the SQL text, so callers pass fixed names only. COUNT(*)
// answers one row with one column even for an empty table, so both front() calls have something to
// take.
int rowsOf(DataService &service, const char *table)
{
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromUtf8(table));
    return TableStreamReader::decode(service.sqlGetData(sql, true, -1)).front().rows.front().front().toInt();
}

// One change of a dataset, its row built from (field, value) pairs.
DatasetDelta change(const DataTable &table, ChangeKind kind, const QList<std::pair<const char *, QVariant>> &values,
                    const QString &dataset = {})
{
    // The row is as wide as the table's whole field list; fields not named in the values keep
    // their default, empty value.
    Row row(table.fields.size());
    // The index is used unchecked, so each name given must be a field of the table.
    for (const auto &[field, value] : values)
        row[fieldIndex(table.fields, QString::fromUtf8(field))] = value;
    // With no dataset given, the change goes under the table's own name. Naming another one sends
    // the same fields through that dataset, as the DEPTCLIENTS and NOSUCH cases do.
    DatasetDelta delta{dataset.isEmpty() ? table.name : dataset, table.fields, {}};
    const Row none;
    // The old values come first, then the new ones. An insert has no old row and a delete no new
    // one; an update carries the same row on both sides.
    delta.changes.append({1, kind, ChangeStatus::Pending, {}, kind == ChangeKind::Insert ? none : row,
                          kind == ChangeKind::Delete ? none : row});
    return delta;
}

// Works in two stages: first meets() is asked about changes that are not saved, then updateData()
// runs real saves through the dispatcher, and the row counts show what was stored.
TEST(RowChecks, ASaveRunsTheCheckOfEachRowsTableAndNoOther)
{
    FixtureDatabase db;
    auto connection = db.open();
    DataService service(db.schema, connection);
    const DataTable clients = readAll(service, QStringLiteral("CLIENTINFO"));
    const DataTable contacts = readAll(service, QStringLiteral("LINKMAN"));
    ASSERT_FALSE(clients.rows.isEmpty());
    // The first column is read as the client's id. The contacts below use it as USERPARENT, so
    // they point to a client that exists.
    const int firstId = clients.rows.front().front().toInt();
    const int clientRows = rowsOf(service, "CLIENTINFO");
    const int contactRows = rowsOf(service, "LINKMAN");

    RowChecks checks;
    QStringList seen;
    // Registered in lower case while the dataset is CLIENTINFO, so the test also needs table names
    // to match without regard to case.
    checks.add(QStringLiteral("clientinfo"), [&seen](const DatasetDef &dataset, const FieldList &fields,
                                                     const DeltaChange &row, zelkor::db::Attachment &,
                                                     zelkor::db::Transaction &) {
        const QString name = row.newValues.value(fieldIndex(fields, QStringLiteral("CLIENTNAME"))).toString();
        // Noted before the refusal below, so a refused row would appear in the list too.
        seen << dataset.name + QLatin1Char(':') + name;
        if (name == QStringLiteral("拒绝"))
            throw DataError(QStringLiteral("这个名字不行"));
    });

    struct Case {
        const char *what;
        QList<DatasetDelta> deltas;
        bool meets;
    };
    // The update names only CLIENTID, so meeting a check does not depend on which fields changed.
    // A dataset missing from the schema has to answer false instead of throwing.
    const Case cases[] = {
        {"a new row of the table", {change(clients, ChangeKind::Insert, {{"CLIENTNAME", QStringLiteral("甲")}})}, true},
        {"a changed row", {change(clients, ChangeKind::Update, {{"CLIENTID", firstId}})}, true},
        {"a row of the table through another dataset",
         {change(clients, ChangeKind::Insert, {{"CLIENTNAME", QStringLiteral("乙")}}, QStringLiteral("DEPTCLIENTS"))},
         true},
        {"a deleted row only", {change(clients, ChangeKind::Delete, {{"CLIENTID", firstId}})}, false},
        {"a row of another table", {change(contacts, ChangeKind::Insert, {{"USERNAME", QStringLiteral("丙")}, {"USERPARENT", firstId}})}, false},
        {"an unknown dataset",
         {change(clients, ChangeKind::Insert, {{"CLIENTNAME", QStringLiteral("丁")}}, QStringLiteral("NOSUCH"))},
         false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(checks.meets(db.schema, c.deltas), c.meets) << c.what;

    // A save of both tables: the customer row is checked, the contact is not.
    service.updateData(QList<DatasetDelta>{change(clients, ChangeKind::Insert, {{"CLIENTNAME", QStringLiteral("甲")}}),
                                           change(contacts, ChangeKind::Insert, {{"USERNAME", QStringLiteral("丙")}, {"USERPARENT", firstId}})},
                       checks.dispatcher());
    // One entry proves both halves: the client's check ran once, and the contact in the same save
    // added nothing.
    EXPECT_EQ(seen, QStringList{QStringLiteral("CLIENTINFO:甲")});
    EXPECT_EQ(rowsOf(service, "CLIENTINFO"), clientRows + 1);
    EXPECT_EQ(rowsOf(service, "LINKMAN"), contactRows + 1);

    // A refusal of the check refuses the whole save.
    try {
        // The contact is listed ahead of the refused client, so the counts below also show that a
        // change listed earlier does not survive the refusal.
        service.updateData(QList<DatasetDelta>{change(contacts, ChangeKind::Insert, {{"USERNAME", QStringLiteral("戊")}, {"USERPARENT", firstId}}),
                                               change(clients, ChangeKind::Insert, {{"CLIENTNAME", QStringLiteral("拒绝")}})},
                           checks.dispatcher());
        // Reached only when updateData() returns normally; without it a missing refusal would pass
        // unnoticed.
        ADD_FAILURE() << "the refused row was saved";
    } catch (const DataError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("这个名字不行"))) << e.what();
    }
    // Still one more than at the start: that row is from the first save, and the refused save
    // added none.
    EXPECT_EQ(rowsOf(service, "CLIENTINFO"), clientRows + 1);
    EXPECT_EQ(rowsOf(service, "LINKMAN"), contactRows + 1);
}

} // namespace rowchecks_test
