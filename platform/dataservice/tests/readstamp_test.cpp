// The stamp of a read: an update of a row stored as it was read answers the
// values sent without reading the row back; any row another transaction
// wrote since (or while) it was read is answered as stored, whatever the
// stamp claims.
#include "platform/data/delta.h"
#include "platform/data/tablestream.h"
#include "platform/dataservice/dataservice.h"
#include "platform/dataservice/tests/fixturedatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace readstamp_test {

using namespace zelkor;
using namespace zelkor::data;
using zelkor::data::testsupport::FixtureDatabase;

DataTable readClient(DataService &service)
{
    return TableStreamReader::decode(
        service.getData({QStringLiteral("CLIENTINFO")}, {TableRequest{QStringLiteral("CLIENTID = 1"), true, -1, {}}}))[0];
}

QVariant storedName(const FixtureDatabase &db)
{
    db::Attachment a = db.open();
    db::Transaction t = a.begin();
    db::Statement s = a.prepare(t, QStringLiteral("select CLIENTNAME from CLIENTINFO where CLIENTID = 1"),
                                QStringLiteral("check"));
    db::ResultSet rs = s.openCursor(t);
    EXPECT_TRUE(rs.fetch());
    return rs.row().value(0);
}

// One save of a field of customer 1 (fields: the delta's, by default the
// read's), with the stamp of the read the row came from; answers the row as
// the processed delta gives it.
Row saveField(DataService &service, const DataTable &read, const QString &field, const QVariant &value,
              const ReadStamp &stamp, const FieldList &fields = {})
{
    Row mine = read.rows[0];
    mine[fieldIndex(read.fields, field)] = value;
    DatasetDelta delta{read.name, fields.isEmpty() ? read.fields : fields, {}, stamp};
    delta.changes.append({1, ChangeKind::Update, ChangeStatus::Pending, {}, read.rows[0], mine});
    const QList<DatasetDelta> processed = DeltaCodec::decode(service.updateData(DeltaCodec::encode({delta})).processedDelta);
    EXPECT_EQ(processed[0].changes[0].status, ChangeStatus::Applied);
    return processed[0].changes[0].newValues;
}

Row saveDept(DataService &service, const DataTable &read, int dept, const ReadStamp &stamp)
{
    return saveField(service, read, QStringLiteral("CLIENTDEPT"), dept, stamp);
}

TEST(ReadStamp, AReadCarriesItsStampThroughTheStreamAndTheDelta)
{
    FixtureDatabase db;
    auto connection = db.open();
    DataService service(db.schema, connection);
    const DataTable read = readClient(service);
    ASSERT_TRUE(read.stamp.isKnown());
    EXPECT_EQ(read.stamp.database, connection.databaseIdentity());

    DatasetDelta delta{read.name, read.fields, {}, read.stamp};
    EXPECT_EQ(DeltaCodec::decode(DeltaCodec::encode({delta}))[0].stamp, read.stamp);
    EXPECT_EQ(TableStreamReader::decode(TableStreamWriter::encode({read}))[0].stamp, read.stamp);

    // A later read never counts below an earlier one.
    db.exec({"update CLIENTINFO set FLAG = 1 where CLIENTID = 2"});
    EXPECT_GE(readClient(service).stamp.transaction, read.stamp.transaction);
}

// Each case: what other sessions do around the read, and the name the saved
// row must answer with (the save changes CLIENTDEPT only).
TEST(ReadStamp, TheAnswerIsTheStoredRowWhateverHappenedAroundTheRead)
{
    const QString readName = QStringLiteral("上海华东贸易");
    const QString othersName = QStringLiteral("别人改的名字");
    struct Case {
        const char *name;
        bool othersChangeCounts;
        std::function<DataTable(FixtureDatabase &, DataService &)> readAndMeddle;
    };
    const QList<Case> cases = {
        {"nobody wrote the row", false, [](FixtureDatabase &, DataService &s) { return readClient(s); }},
        {"another session wrote it after the read", true,
         [](FixtureDatabase &db, DataService &s) {
             DataTable read = readClient(s);
             db.exec({"update CLIENTINFO set CLIENTNAME = '别人改的名字' where CLIENTID = 1"});
             return read;
         }},
        // Begun before the read and committed after it: a lower number than
        // the read's own, yet the read did not see it.
        {"another session wrote it while it was read", true,
         [](FixtureDatabase &db, DataService &s) {
             db::Attachment other = db.open();
             db::Transaction meddling = other.begin();
             other.execute(meddling, QStringLiteral("update CLIENTINFO set CLIENTNAME = '别人改的名字' where CLIENTID = 1"),
                           QStringLiteral("meddle"));
             DataTable read = readClient(s);
             EXPECT_EQ(read.rows[0][fieldIndex(read.fields, QStringLiteral("CLIENTNAME"))].toString(),
                       QStringLiteral("上海华东贸易"));
             meddling.commit();
             return read;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FixtureDatabase db;
        auto connection = db.open();
        DataService service(db.schema, connection);
        const DataTable read = c.readAndMeddle(db, service);
        const Row answered = saveDept(service, read, 2, read.stamp);
        const QString expected = c.othersChangeCounts ? othersName : readName;
        EXPECT_EQ(answered[fieldIndex(read.fields, QStringLiteral("CLIENTNAME"))].toString(), expected);
        EXPECT_EQ(answered[fieldIndex(read.fields, QStringLiteral("CLIENTDEPT"))].toInt(), 2);
        EXPECT_EQ(storedName(db).toString(), expected);
    }
}

// Numbers of another database tell nothing here: a stamp read from a busier
// database, sent to one where another session changed the row, is not taken.
TEST(ReadStamp, AStampOfAnotherDatabaseIsNotTaken)
{
    FixtureDatabase busy;
    for (int i = 0; i < 40; ++i)
        busy.exec({"update CLIENTINFO set FLAG = FLAG where CLIENTID = 2"});
    auto busyConnection = busy.open();
    DataService busyService(busy.schema, busyConnection);
    const ReadStamp foreign = readClient(busyService).stamp;

    FixtureDatabase db;
    auto connection = db.open();
    DataService service(db.schema, connection);
    const DataTable read = readClient(service);
    db.exec({"update CLIENTINFO set CLIENTNAME = '别人改的名字' where CLIENTID = 1"});
    ASSERT_GT(foreign.transaction, read.stamp.transaction + 10) << "the busy database counts further";
    ASSERT_NE(foreign.database, read.stamp.database);
    const Row answered = saveDept(service, read, 2, foreign);
    EXPECT_EQ(answered[fieldIndex(read.fields, QStringLiteral("CLIENTNAME"))].toString(), QStringLiteral("别人改的名字"));
}

// A trigger may write the row too: its value is answered even for a row
// stored as it was read.
TEST(ReadStamp, ATriggersValueIsAnsweredForARowStoredAsRead)
{
    FixtureDatabase db;
    db.exec({"create trigger TR_CLIENTINFO_STAMP for CLIENTINFO before update as begin"
             " NEW.NOTE = 'trigger wrote this'; end"});
    auto connection = db.open();
    DataService service(db.schema, connection);
    const DataTable read = readClient(service);
    const Row answered = saveDept(service, read, 2, read.stamp);
    EXPECT_EQ(answered[fieldIndex(read.fields, QStringLiteral("NOTE"))].toString(), QStringLiteral("trigger wrote this"));
}

// A row stored as read stores the values sent as their columns hold them:
// the answer is what is stored, whatever the column's type does to a value
// (a NUMERIC(18,4) rounds to four places; a number sent for a SMALLINT
// rounds to a whole one).
TEST(ReadStamp, ARowStoredAsReadIsAnsweredAsItsColumnsHoldTheValuesSent)
{
    struct Case {
        const char *name;
        const char *field;
        QVariant sent;
        std::optional<FieldType> sentAs;  // the delta's type of the field, where not the read's
    };
    const Case cases[] = {
        {"a NUMERIC(18,4) rounds to its scale", "MONEY", 1.23456, std::nullopt},
        {"a NUMERIC(18,4) rounds a negative value too", "MONEY", -7.00005, std::nullopt},
        {"a SMALLINT rounds a number sent as a fraction", "FLAG", 2.6, FieldType::Float},
    };
    FixtureDatabase db;
    auto connection = db.open();
    DataService service(db.schema, connection);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DataTable read = readClient(service);
        const int field = fieldIndex(read.fields, QString::fromLatin1(c.field));
        FieldList fields = read.fields;
        if (c.sentAs)
            fields[field].type = *c.sentAs;
        const Row answered = saveField(service, read, fields[field].name, c.sent, read.stamp, fields);
        const QVariant stored = readClient(service).rows[0][field];
        // The case is one where the column changes the value.
        ASSERT_NE(stored.toDouble(), c.sent.toDouble());
        EXPECT_EQ(answered[field].toDouble(), stored.toDouble()) << answered[field].toString().toStdString();
    }
}

} // namespace readstamp_test
