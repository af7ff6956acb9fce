// Deltas through a real database: every field type written, read back and
// updated (each update compares the old value it read, so a value that does not
// survive the trip would show as a conflict); the {Where} merge in its three
// spellings; rows refreshed as the table stores them.
#include "platform/data/dataerror.h"
#include "platform/dataservice/dataservice.h"
#include "platform/data/delta.h"
#include "platform/data/schemaloader.h"
#include "platform/dataservice/tests/fixturedatabase.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace deltaroundtrip_test {

using namespace zelkor::data;
using zelkor::data::testsupport::FixtureDatabase;

// Filter and parameters default to empty, which reads the whole dataset. One dataset name is sent
// with one request, so the answer wanted is the first decoded table.
DataTable readTable(DataService &service, const QString &dataset, const QString &where = {},
                    const DataParameterList &params = {})
{
    return TableStreamReader::decode(service.getData({dataset}, {TableRequest{where, true, -1, params}}))[0];
}

// Finds a row by its key, which must be column 0 of the dataset and fit an int.
Row rowWithId(const DataTable &table, int id)
{
    for (const Row &r : table.rows) {
        if (r[0].toInt() == id)
            return r;
    }
    ADD_FAILURE() << "no row " << id;
    return Row(table.fields.size());
}

int field(const DataTable &table, const char *name)
{
    return fieldIndex(table.fields, QString::fromUtf8(name));
}

// Wraps one pending change in a delta. Both rows must follow the field order of the table passed
// in; an insert passes an empty old row.
DatasetDelta oneChange(const DataTable &table, ChangeKind kind, const Row &oldRow, const Row &newRow)
{
    return {table.name, table.fields, {DeltaChange{1, kind, ChangeStatus::Pending, {}, oldRow, newRow}}};
}

// Posts the delta in encoded form and decodes the reply, so values pass through the codec in both
// directions. The result holds the processed changes, from which the tests read generated keys and
// refreshed values.
QList<DatasetDelta> apply(DataService &service, const DatasetDelta &delta)
{
    return DeltaCodec::decode(service.updateData(DeltaCodec::encode({delta})).processedDelta);
}

struct TypedValue {
    const char *field;
    QVariant value;
};

// Values picked to expose loss on the way: 0.1 + 0.2 is not the double 0.3, so rounding to a few
// digits shows; the times carry milliseconds; the date is in year 1; FLAG is the lowest 16-bit
// value. PHOTO is given its length of 4 because it starts with a zero byte, where a C string would
// end.
QList<TypedValue> everyType()
{
    return {
        {"CLIENTNAME", QStringLiteral("全类型 O'Brien \"引号\"")},
        {"CLIENTDEPT", -2},
        {"MONEY", 12345678.1234},
        {"RATE", 0.1 + 0.2},
        {"CREATED", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 123), Qt::UTC)},
        {"BIRTH", QDate(1, 1, 1)},
        {"ALARM", QTime(7, 30, 15, 250)},
        {"FLAG", -32768},
        {"BIG", QVariant(qlonglong(-9'000'000'000'000'000'000LL))},
        {"NOTE", QStringLiteral("多行\r\n备注，含 emoji 😀")},
        {"PHOTO", QByteArray("\x00\xff\x10\x00", 4)},
        {"OK", false},
    };
}

TEST(DeltaRoundTrip, EveryFieldTypeAndNullSurvivesInsertReadAndUpdate)
{
    FixtureDatabase db;
    auto connection = db.open();
    DataService service(db.schema, connection);
    const DataTable before = readTable(service, QStringLiteral("CLIENTINFO"));

    // A row with every type set, and one with only its required values.
    Row full(before.fields.size());
    // The key is left unset here and in the bare row; the ids are read from the processed inserts
    // below.
    for (const TypedValue &v : everyType())
        full[field(before, v.field)] = v.value;
    Row bare(before.fields.size());
    // A QVariant holding a null QString is still valid, while an untouched cell is an invalid
    // QVariant and stands for NULL. The check on the stored row relies on that difference.
    bare[field(before, "CLIENTNAME")] = QString();  // empty text, not NULL
    DatasetDelta inserts{before.name, before.fields, {}};
    inserts.changes.append({1, ChangeKind::Insert, ChangeStatus::Pending, {}, {}, full});
    inserts.changes.append({2, ChangeKind::Insert, ChangeStatus::Pending, {}, {}, bare});
    const auto processed = apply(service, inserts);
    const int fullId = processed[0].changes[0].newValues[0].toInt();
    const int bareId = processed[0].changes[1].newValues[0].toInt();

    // Reads the table again so the comparison uses stored values, not those returned by the
    // insert.
    DataTable after = readTable(service, QStringLiteral("CLIENTINFO"));
    const Row storedFull = rowWithId(after, fullId);
    const Row storedBare = rowWithId(after, bareId);
    for (const TypedValue &v : everyType()) {
        const int f = field(after, v.field);
        EXPECT_TRUE(sameValue(storedFull[f], v.value)) << v.field << ": " << storedFull[f].toString().toStdString();
        if (std::string(v.field) == "CLIENTNAME")
            EXPECT_TRUE(storedBare[f].isValid() && storedBare[f].toString().isEmpty());
        else
            EXPECT_FALSE(storedBare[f].isValid()) << v.field << " should be NULL";
    }

    // Each type changed alone, from a value and from NULL, and back to NULL.
    const QList<TypedValue> changes = {
        {"CLIENTNAME", QStringLiteral("改名")}, {"CLIENTDEPT", 7}, {"CLIENTDEPT", QVariant()},
        {"MONEY", -0.0001}, {"MONEY", QVariant()}, {"RATE", 1e300}, {"RATE", QVariant()},
        {"CREATED", QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC)}, {"CREATED", QVariant()},
        {"BIRTH", QDate(2000, 2, 29)}, {"BIRTH", QVariant()}, {"ALARM", QTime(0, 0)}, {"ALARM", QVariant()},
        {"FLAG", 32767}, {"FLAG", QVariant()}, {"BIG", QVariant(qlonglong(1) << 62)}, {"BIG", QVariant()},
        {"NOTE", QStringLiteral("新备注")}, {"NOTE", QVariant()}, {"PHOTO", QByteArray(70000, '\x5a')},
        {"PHOTO", QVariant()}, {"OK", true}, {"OK", QVariant()},
    };
    // The changes build on each other within a row: CLIENTDEPT goes from -2 to 7 to NULL in the
    // full row, and from NULL to 7 to NULL in the bare one.
    for (const int id : {fullId, bareId}) {
        for (const TypedValue &c : changes) {
            // Must be read afresh in each pass, since the old row has to match what is stored.
            // When CLIENTDEPT is set to NULL, its old value is the 7 written one pass earlier, not
            // the value first inserted.
            const DataTable current = readTable(service, QStringLiteral("CLIENTINFO"));
            const Row oldRow = rowWithId(current, id);
            Row newRow = oldRow;
            newRow[field(current, c.field)] = c.value;
            // An exception is reported with its row and field, and the loop goes on to the next
            // change.
            EXPECT_NO_THROW(apply(service, oneChange(current, ChangeKind::Update, oldRow, newRow)))
                << "row " << id << " " << c.field << " = " << c.value.toString().toStdString();
            const Row stored = rowWithId(readTable(service, QStringLiteral("CLIENTINFO")), id);
            EXPECT_TRUE(sameValue(stored[field(current, c.field)], c.value))
                << "row " << id << " " << c.field << " holds " << stored[field(current, c.field)].toString().toStdString();
        }
    }
}

TEST(DeltaRoundTrip, WhereMacroInEverySpellingWithAndWithoutAFilter)
{
    FixtureDatabase db;
    auto connection = db.open();
    DataService service(db.schema, connection);
    const DataParameterList dept1{{QStringLiteral("DEPTID"), 1}};
    const DataParameterList noParams;
    // The params member is a reference, so both parameter lists are named locals that outlive the
    // table of cases.
    const struct {
        const char *dataset;  // its statement's spelling of the macro
        const char *filter;
        const DataParameterList &params;
        QList<int> ids;
    } cases[] = {
        {"CLIENTINFO", "", noParams, {1, 2, 3}},                                 // {Where}
        {"CLIENTINFO", "C.CLIENTDEPT = 2", noParams, {2}},
        {"CLIENTINFO", "C.CLIENTID = 1 Or C.CLIENTID = 3", noParams, {1, 3}},
        {"CLIENTALIAS", "", noParams, {1, 2, 3}},                                // {where}
        {"CLIENTALIAS", "R.CLIENTNAME Like '%公司'", noParams, {2}},
        {"DEPTCLIENTS", "", dept1, {1}},                                         // {where }
        {"DEPTCLIENTS", "C.CLIENTID = 1", dept1, {1}},
        {"DEPTCLIENTS", "C.CLIENTID = 2 Or 1 = 1", dept1, {1}},                  // the OR stays inside
        {"DEPTCLIENTS", "C.CLIENTID = 2", dept1, {}},
    };
    // For the filter "C.CLIENTID = 2 Or 1 = 1" the department condition must still bind. Merged
    // without brackets, the Or would let in clients of other departments; kept together, only
    // client 1 remains.
    for (const auto &c : cases) {
        const DataTable t = readTable(service, QString::fromUtf8(c.dataset), QString::fromUtf8(c.filter), c.params);
        QList<int> ids;
        for (const Row &r : t.rows)
            ids.append(r[0].toInt());
        // List equality also compares order, so the ids must arrive in the order written in the
        // case.
        EXPECT_EQ(ids, c.ids) << c.dataset << " / " << c.filter;
    }
}

// The order of the selected columns matters, because the test below addresses cells by position:
// in STAMPED 2 is UPPERNAME and 3 is STATE, in PLAIN 2 is CLIENTDEPT.
const char *kStampSchema = R"sql(
-- @dataset STAMPED
-- @table STAMPED
-- @key ID
-- @generator ID GEN_STAMPED
SELECT ID, NAME, UPPERNAME, STATE FROM STAMPED WHERE {Where} ORDER BY ID;

-- @dataset PLAIN
-- @table CLIENTINFO
-- @key CLIENTID
SELECT CLIENTID, CLIENTNAME, CLIENTDEPT FROM CLIENTINFO WHERE {Where} ORDER BY CLIENTID;
)sql";

TEST(DeltaRoundTrip, SavedRowsComeBackAsTheTableStoresThem)
{
    FixtureDatabase db;
    // The trigger fires on updates as well as inserts, so changing NAME also changes a column the
    // client never touched. Each list entry is one whole statement, with the semicolon inside the
    // trigger body belonging to it.
    db.exec({
        "create table STAMPED (ID integer not null primary key, NAME varchar(20), UPPERNAME varchar(20),"
        " STATE varchar(10) default '新建')",
        "create generator GEN_STAMPED",
        "create trigger STAMPED_BU for STAMPED before insert or update as begin NEW.UPPERNAME = upper(NEW.NAME); end",
    });
    const Schema schema = SchemaLoader::loadText(QString::fromUtf8(kStampSchema), QStringLiteral("stamp.sql"));
    auto connection = db.open();
    DataService service(schema, connection);

    // An insert takes its key, the column default and what the trigger set.
    DataTable stamped = readTable(service, QStringLiteral("STAMPED"));
    // Key, UPPERNAME and STATE are sent unset. A column default applies only when the insert omits
    // the column; an explicit NULL would suppress it.
    auto processed = apply(service, oneChange(stamped, ChangeKind::Insert, {}, Row{QVariant(), QStringLiteral("abc"), QVariant(), QVariant()}));
    Row inserted = processed[0].changes[0].newValues;
    // The generator is new, so its first key is 1.
    EXPECT_EQ(inserted[0].toInt(), 1);
    EXPECT_EQ(inserted[2].toString(), QStringLiteral("ABC"));
    EXPECT_EQ(inserted[3].toString(), QStringLiteral("新建"));
    EXPECT_EQ(processed[0].changes[0].status, ChangeStatus::Applied);
    EXPECT_TRUE(processed[0].changes[0].oldValues.isEmpty()) << "an applied change does not carry the old row back";

    // An update of a table with a trigger comes back refreshed.
    stamped = readTable(service, QStringLiteral("STAMPED"));
    // The copy still holds "ABC" in UPPERNAME, so the "XYZ" expected below can only come from the
    // trigger by way of a refresh, not from the posted row.
    Row renamed = stamped.rows[0];
    renamed[1] = QStringLiteral("xyz");
    processed = apply(service, oneChange(stamped, ChangeKind::Update, stamped.rows[0], renamed));
    EXPECT_EQ(processed[0].changes[0].newValues[2].toString(), QStringLiteral("XYZ"));

    // Without triggers the table holds what the update wrote: the posted row comes back.
    const DataTable plain = readTable(service, QStringLiteral("PLAIN"));
    // The dataset is ordered by CLIENTID, so the first row is client 1, the one the last check
    // filters for.
    Row moved = plain.rows[0];
    moved[2] = 2;
    processed = apply(service, oneChange(plain, ChangeKind::Update, plain.rows[0], moved));
    EXPECT_TRUE(sameValue(processed[0].changes[0].newValues[2], 2));
    // The name was not changed, yet it is expected back: the returned row is complete, not just
    // the edited cell.
    EXPECT_EQ(processed[0].changes[0].newValues[1].toString(), QStringLiteral("上海华东贸易"));
    // The returned row may merely echo what was posted, so the table itself is read to prove the
    // update was stored.
    EXPECT_EQ(readTable(service, QStringLiteral("PLAIN"), QStringLiteral("CLIENTID = 1")).rows[0][2].toInt(), 2);
}

} // namespace deltaroundtrip_test
