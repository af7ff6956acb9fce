// Table stream and delta round trips, incremental decoding and bad input.
#include "platform/data/delta.h"
#include "platform/data/tablestream.h"

#include <gtest/gtest.h>

#include "testing/testpaths.h"

#include <QDateTime>
#include <QFile>

namespace tablestream_test {

using namespace zelkor::data;

// The tests address these fields by position, among them 0 ID, 5 NAME, 6 NOTE, 7 PHOTO and 10 DT,
// so a new field belongs at the end. The flags differ between fields because the round trips
// compare the field definitions as well.
FieldList everyType()
{
    return {
        {QStringLiteral("ID"), FieldType::Integer, 0, FieldKey | FieldRequired | FieldGenerated},
        {QStringLiteral("S"), FieldType::SmallInt, 0, 0},
        {QStringLiteral("L"), FieldType::LargeInt, 0, 0},
        {QStringLiteral("F"), FieldType::Float, 0, 0},
        {QStringLiteral("B"), FieldType::Boolean, 0, 0},
        {QStringLiteral("NAME"), FieldType::Text, 20, FieldRequired},
        {QStringLiteral("NOTE"), FieldType::Memo, 0, 0},
        {QStringLiteral("PHOTO"), FieldType::Blob, 0, 0},
        {QStringLiteral("D"), FieldType::Date, 0, 0},
        {QStringLiteral("T"), FieldType::Time, 0, 0},
        {QStringLiteral("DT"), FieldType::DateTime, 0, FieldJoined | FieldReadOnly},
    };
}

// One value per field of everyType, in the same order. Several sit where an encoding could lose
// something: L does not fit in 32 bits, NOTE holds a line break, T has milliseconds, and DT is the
// first day of year 1. The size of PHOTO is given as 3 because its first byte is zero and would
// end a C string at once.
Row fullRow()
{
    return {42, -12345, QVariant(qlonglong(-9'000'000'000'000LL)), 3.25, true, QStringLiteral("公海客户 O'Brien"),
            QStringLiteral("长文本\r\n第二行"), QByteArray("\x00\x01\xff", 3), QDate(2024, 2, 29), QTime(23, 59, 59, 999),
            QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC)};
}

// Three tables with different jobs: one with all the types, filled, wholly NULL and mixed; one
// with no rows, which must still arrive with its name and fields; and one long enough to need many
// batches.
QList<DataTable> sampleTables()
{
    DataTable a{QStringLiteral("CLIENTINFO"), everyType(), {}};
    a.rows.append(fullRow());
    // A Row built from a size holds that many invalid QVariants, and an invalid QVariant stands
    // for NULL.
    a.rows.append(Row(everyType().size()));  // every value NULL
    Row mixed = fullRow();
    mixed[1] = QVariant();
    mixed[5] = QString();  // an empty text is not NULL
    // The last second of year 9999, opposite the year 1 in fullRow.
    mixed[10] = QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC);
    a.rows.append(mixed);
    DataTable b{QStringLiteral("EMPTY"), {{QStringLiteral("X"), FieldType::Text, 5, 0}}, {}};
    DataTable c{QStringLiteral("DEPTINFO"), {{QStringLiteral("DEPTID"), FieldType::Integer, 0, FieldKey}}, {}};
    for (int i = 0; i < 5000; ++i)
        c.rows.append(Row{i});
    return {a, b, c};
}

// The ASSERTs keep the indexes below in range, but they return from this helper alone; the calling
// test goes on after a mismatch.
void expectSameTables(const QList<DataTable> &got, const QList<DataTable> &want)
{
    ASSERT_EQ(got.size(), want.size());
    for (qsizetype t = 0; t < want.size(); ++t) {
        EXPECT_EQ(got[t].name, want[t].name);
        EXPECT_EQ(got[t].fields, want[t].fields);
        ASSERT_EQ(got[t].rows.size(), want[t].rows.size()) << t;
        for (qsizetype r = 0; r < want[t].rows.size(); ++r) {
            for (qsizetype f = 0; f < want[t].fields.size(); ++f) {
                const QVariant &g = got[t].rows[r][f];
                const QVariant &w = want[t].rows[r][f];
                EXPECT_TRUE(sameValue(g, w)) << "table " << t << " row " << r << " field " << f << ": "
                                             << g.toString().toStdString() << " vs " << w.toString().toStdString();
                // Checked apart from the value, so that a NULL and an empty text cannot pass for
                // each other however sameValue treats them.
                EXPECT_EQ(g.isValid(), w.isValid()) << "null-ness of table " << t << " row " << r << " field " << f;
            }
        }
    }
}

TEST(TableStream, RoundTripsEveryTypeNullsAndSeveralTables)
{
    const QList<DataTable> tables = sampleTables();
    const QByteArray stream = TableStreamWriter::encode(tables);
    expectSameTables(TableStreamReader::decode(stream), tables);
}

TEST(TableStream, LargeResultTravelsInBatchesAndDecodesAsItArrives)
{
    QList<QByteArray> chunks;
    // The callback receives the stream piece by piece, and 1024 is the batch size in bytes. The
    // calls have an order: beginTable, the rows, endTable for each table, then finish once.
    TableStreamWriter writer([&](const QByteArray &c) { chunks.append(c); }, 1024);
    const QList<DataTable> tables = sampleTables();
    for (const DataTable &t : tables) {
        writer.beginTable(t.name, t.fields);
        for (const Row &r : t.rows)
            writer.addRow(r);
        writer.endTable();
    }
    writer.finish();
    // A DEPTINFO row takes at least a byte of null bitmap and four bytes of value, so 5000 rows
    // come to 25,000 bytes or more, about 24 batches of 1024.
    EXPECT_GT(chunks.size(), 20) << "5000 rows in 1 KiB batches";

    // Fed one byte at a time, the reader still decodes the same tables.
    struct Collect : TableStreamConsumer {
        // Rows are appended to the last table, so this relies on the reader calling beginTable
        // before the first addRow.
        QList<DataTable> tables;
        void beginTable(const QString &n, const FieldList &f) override { tables.append({n, f, {}}); }
        void addRow(Row &&r) override { tables.last().rows.append(r); }
        void endTable() override {}
    } collect;
    TableStreamReader reader(&collect);
    const QByteArray all = chunks.join();
    for (qsizetype i = 0; i < all.size(); ++i) {
        // Checked before each byte is fed: the reader may report the end after the last byte and
        // not one byte sooner.
        EXPECT_FALSE(reader.finished());
        reader.feed(all.mid(i, 1));
    }
    EXPECT_TRUE(reader.finished());
    expectSameTables(collect.tables, tables);
}

// Takes rows undecoded and keeps them where they lie, as memory tables do.
struct KeepsRowsInPlace : TableStreamConsumer {
    // The pointers in rows lead into these buffers. A QByteArray shares its data when copied, so
    // keeping it here keeps the memory alive without copying it; dropping an entry would leave the
    // pointers dangling.
    QList<QByteArray> held;
    FieldList fields;
    QList<std::pair<const char *, qsizetype>> rows;
    void beginTable(const QString &, const FieldList &f) override { fields = f; }
    // Must not be reached, because takesEncodedRows returns true and the reader then hands rows
    // over through addEncodedRow.
    void addRow(Row &&) override { ADD_FAILURE() << "decoded row"; }
    void endTable() override {}
    bool takesEncodedRows() const override { return true; }
    void holdBytes(const QByteArray &bytes) override { held.append(bytes); }
    void addEncodedRow(const char *data, qsizetype size) override { rows.append({data, size}); }
    // Meant to be called after the reader is gone: it reads through the kept pointers, so it shows
    // whether the held buffers really cover the rows.
    QList<Row> decoded() const
    {
        QList<Row> out;
        for (const auto &[data, size] : rows)
            out.append(RowCodec::decodeRow(fields, QByteArray(data, size)));
        return out;
    }
};

TEST(TableStream, RowsKeptInPlaceOutliveTheBytesTheReaderWasGiven)
{
    DataTable table{QStringLiteral("CLIENTINFO"), everyType(), {}};
    for (int i = 0; i < 300; ++i) {
        Row r = fullRow();
        // The rows differ in their ID alone, so a pointer to the wrong row shows up as a wrong
        // number.
        r[0] = i;
        table.rows.append(r);
    }
    const QByteArray stream = TableStreamWriter::encode({table});
    // A piece of 0 stands for the whole stream at once. Lent bytes belong to the caller and last
    // no longer than the call, so the reader must copy what the consumer is to keep; bytes that
    // are owned can be shared.
    const struct { const char *name; qsizetype piece; bool lent; } cases[] = {
        {"whole", 0, false},
        {"in pieces that cut chunks", 777, false},
        {"lent, not owned", 0, true},
        {"lent in pieces", 1000, true},
    };
    for (const auto &c : cases) {
        KeepsRowsInPlace consumer;
        {
            QByteArray scratch = stream;
            // Without this, scratch would share its memory with stream, and the fill below would
            // first move scratch to a new buffer. The lent bytes would then stay intact and the
            // lent cases would prove nothing.
            scratch.detach();
            TableStreamReader reader(&consumer);
            const qsizetype piece = c.piece > 0 ? c.piece : scratch.size();
            for (qsizetype at = 0; at < scratch.size(); at += piece) {
                // The last piece may be shorter than the others.
                const qsizetype n = std::min(piece, scratch.size() - at);
                // fromRawData wraps the memory of scratch without copying or owning it, while mid
                // gives an array that owns its data or shares in it.
                reader.feed(c.lent ? QByteArray::fromRawData(scratch.constData() + at, n) : scratch.mid(at, n));
            }
            ASSERT_TRUE(reader.finished()) << c.name;
            scratch.fill('\xee');  // what the caller lent is gone
        }
        ASSERT_EQ(consumer.rows.size(), table.rows.size()) << c.name;
        EXPECT_FALSE(consumer.held.isEmpty()) << c.name;
        const QList<Row> rows = consumer.decoded();
        for (int i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i][0].toInt(), i) << c.name;
        // The table is put together again from the fields and rows the consumer kept, so the field
        // definitions are compared too.
        expectSameTables({{table.name, consumer.fields, rows}}, {table});
    }
}

TEST(RowCodec, SingleFieldsReadAsTheWholeRowReadsThem)
{
    const FieldList fields = everyType();
    Row withNulls = fullRow();
    // One NULL in a number and one in a blob, each with fields after it, so a later field has to
    // be found correctly with a NULL before it. The third row in the loop is NULL throughout.
    withNulls[2] = QVariant();
    withNulls[7] = QVariant();
    for (const Row &row : {fullRow(), withNulls, Row(fields.size())}) {
        const QByteArray bytes = RowCodec::encodeRow(fields, row);
        const Row whole = RowCodec::decodeRow(fields, bytes);
        for (int f = 0; f < fields.size(); ++f) {
            // Reads one field straight from the encoded row; the result must agree with the full
            // decode in value and in being NULL or not.
            const QVariant one = RowCodec::decodeValue(fields, bytes, f);
            EXPECT_TRUE(sameValue(one, whole[f]) && one.isValid() == whole[f].isValid()) << "field " << f;
            // decodeFields returns a row of full width in which the fields not asked for are
            // invalid. A wanted field that is NULL is invalid as well, hence the check of whole[f]
            // below.
            QList<bool> wanted(fields.size(), false);
            wanted[f] = true;
            const Row some = RowCodec::decodeFields(fields, bytes, wanted);
            for (int g = 0; g < fields.size(); ++g)
                EXPECT_EQ(some[g].isValid(), g == f && whole[f].isValid()) << "field " << f << " / " << g;
        }
    }
}

TEST(TableStream, WriterRefusesValuesOfTheWrongType)
{
    // The chunks are thrown away, since the test is about what addRow refuses.
    TableStreamWriter writer([](const QByteArray &) {});
    writer.beginTable(QStringLiteral("T"), {{QStringLiteral("N"), FieldType::Integer, 0, 0}});
    writer.addRow(Row{QStringLiteral("12")});  // converts
    EXPECT_THROW(writer.addRow(Row{QStringLiteral("twelve")}), DataError);
    // Two values for a table of one field: the width of a row is checked as well as its types.
    EXPECT_THROW(writer.addRow(Row{1, 2}), DataError);
}

TEST(TableStream, MalformedStreamsFailClosed)
{
    const QByteArray good = TableStreamWriter::encode(sampleTables());
    // The cases below are made by damaging this stream. If it did not decode to begin with, they
    // would throw for the wrong reason.
    ASSERT_NO_THROW(TableStreamReader::decode(good));
    // The four signature bytes, then the head of a T chunk: the tag and a length with its low byte
    // first, here 0x7FFFFFFF or 2,147,483,647 bytes. The length itself must be refused, before
    // anything of that size is waited for or allocated.
    QByteArray hugeChunk = good.left(4);
    hugeChunk += QByteArray("T\xff\xff\xff\x7f", 5);
    QByteArray unknownType = TableStreamWriter::encode({{QStringLiteral("T"), {{QStringLiteral("X"), FieldType::Integer, 0, 0}}, {}}});
    // The sum is 21: 4 for the signature, 5 for the chunk head, 4 + 1 for the length and text of
    // the name, 2 for the field count, 4 + 1 for the field's name. A change of layout moves this
    // byte, and the case would then damage something else.
    unknownType[4 + 5 + 4 + 1 + 2 + 4 + 1] = 99;  // magic, chunk head, name "T", count, "X" -> type byte
    QByteArray badBool = TableStreamWriter::encode({{QStringLiteral("T"), {{QStringLiteral("B"), FieldType::Boolean, 0, 0}}, {Row{true}}}});
    // Neither the table name T nor the field name B contains an R, so the first R from position 10
    // on is the tag of the rows chunk. Past its head of 5 bytes come 4 more and the null bitmap,
    // and then the boolean, which was 1.
    badBool[badBool.indexOf(QByteArray("R", 1), 10) + 5 + 4 + 1] = 7;
    // A read stamp belongs before the first table, once.
    QList<DataTable> stamped = sampleTables();
    // Each table gets the same stamp because the stream holds one for all of them, and reading
    // hands it back on the tables.
    for (DataTable &t : stamped)
        t.stamp = {7, 42};
    const QByteArray withStamp = TableStreamWriter::encode(stamped);
    // Cut from right behind the signature: 5 bytes of chunk head and 16 of payload. The check of
    // the tag V on the next line fails if the layout shifts and the cut is wrong.
    const QByteArray stampChunk = withStamp.mid(4, 5 + 16);
    ASSERT_EQ(stampChunk.at(0), 'V');
    // The last of the three tables is looked at, which shows that the one stamp reaches beyond the
    // first.
    ASSERT_EQ(TableStreamReader::decode(withStamp).last().stamp, (ReadStamp{7, 42}));
    // The final chunk is 5 bytes, a head with no payload, so cutting 5 bytes removes the end mark
    // alone. The last case puts the stamp just before that mark, behind the tables. Byte strings
    // with zeros in them are given with their length, as they would otherwise stop at the first
    // zero.
    const struct { const char *name; QByteArray bytes; } cases[] = {
        {"empty", {}},
        {"bad signature", QByteArray("XXXX") + good.mid(4)},
        {"truncated in the middle", good.left(good.size() / 2)},
        {"missing end", good.left(good.size() - 5)},
        {"trailing bytes", good + QByteArray("x")},
        {"chunk over its cap", hugeChunk},
        {"unknown field type", unknownType},
        {"boolean byte 7", badBool},
        {"unknown tag", good.left(4) + QByteArray("Q\0\0\0\0", 5)},
        {"rows before a table", good.left(4) + QByteArray("R\x05\0\0\0\x01\0\0\0\0", 10)},
        {"a second read stamp", withStamp.left(4) + stampChunk + withStamp.mid(4)},
        {"a read stamp after the tables", good.left(good.size() - 5) + stampChunk + good.right(5)},
    };
    // Consumers that keep rows undecoded get the same checks.
    struct Undecoded : TableStreamConsumer {
        void beginTable(const QString &, const FieldList &) override {}
        void addRow(Row &&) override {}
        void endTable() override {}
        // With this the reader passes rows on undecoded, so a fault inside a row, such as the
        // boolean byte 7, has to be found without relying on the decoding.
        bool takesEncodedRows() const override { return true; }
        void addEncodedRow(const char *, qsizetype) override {}
    };
    for (const auto &c : cases) {
        EXPECT_THROW(TableStreamReader::decode(c.bytes), DataError) << c.name;
        Undecoded undecoded;
        TableStreamReader reader(&undecoded);
        // feed cannot know whether more bytes will follow, so a stream cut short shows itself by
        // finished() staying false. The throw turns that into the same DataError, and one
        // expectation then covers both outcomes; decode makes this check itself.
        EXPECT_THROW({
            reader.feed(c.bytes);
            if (!reader.finished())
                throw DataError(QStringLiteral("cut short"));
        }, DataError) << c.name << " (undecoded)";
    }
    // Every prefix of a good stream is either incomplete or an error, never a crash.
    for (qsizetype n = 0; n < 600 && n < good.size(); ++n)
        EXPECT_THROW(TableStreamReader::decode(good.left(n)), DataError) << "prefix " << n;
}

// One change of each kind in the first dataset and a single one in the second. The ids run from 1
// to 4 across both datasets, and the tests use the positions: 0 insert, 1 update, 2 delete.
QList<DatasetDelta> sampleDelta()
{
    DatasetDelta master{QStringLiteral("CLIENTINFO"), everyType(), {}};
    DeltaChange insert;
    insert.id = 1;
    insert.kind = ChangeKind::Insert;
    insert.newValues = fullRow();
    // A new row has no key yet; the field stays NULL until a key is generated.
    insert.newValues[0] = QVariant();
    DeltaChange update;
    update.id = 2;
    update.kind = ChangeKind::Update;
    update.oldValues = fullRow();
    update.newValues = fullRow();
    update.newValues[5] = QStringLiteral("新名字");
    // The update changes one field to another value and one to NULL, so a NULL in the new values
    // has to be told from a value that did not change.
    update.newValues[3] = QVariant();
    update.status = ChangeStatus::Conflict;
    update.message = QStringLiteral("row 2: NAME now holds 别人");
    DeltaChange remove;
    remove.id = 3;
    remove.kind = ChangeKind::Delete;
    // Apart from the key 7, the old values of the deleted row are NULL.
    remove.oldValues = Row(everyType().size());
    remove.oldValues[0] = 7;
    master.changes = {insert, update, remove};
    DatasetDelta detail{QStringLiteral("LINKMAN"), {{QStringLiteral("USERID"), FieldType::Integer, 0, FieldKey},
                                                   {QStringLiteral("USERPARENT"), FieldType::Integer, 0, 0}}, {}};
    DeltaChange child;
    child.id = 4;
    // Kind and status keep their defaults here; the answer test below expects this change to come
    // back as Pending.
    child.newValues = Row{QVariant(), -1};
    detail.changes = {child};
    return {master, detail};
}

TEST(Delta, RoundTripsKindsStatusesOldAndNewValues)
{
    const QList<DatasetDelta> want = sampleDelta();
    const QList<DatasetDelta> got = DeltaCodec::decode(DeltaCodec::encode(want));
    ASSERT_EQ(got.size(), 2);
    for (qsizetype d = 0; d < want.size(); ++d) {
        EXPECT_EQ(got[d].dataset, want[d].dataset);
        EXPECT_EQ(got[d].fields, want[d].fields);
        ASSERT_EQ(got[d].changes.size(), want[d].changes.size());
        for (qsizetype c = 0; c < want[d].changes.size(); ++c) {
            const DeltaChange &g = got[d].changes[c];
            const DeltaChange &w = want[d].changes[c];
            EXPECT_EQ(g.id, w.id);
            EXPECT_EQ(g.kind, w.kind);
            EXPECT_EQ(g.status, w.status);
            EXPECT_EQ(g.message, w.message);
            // An insert has no old values and a delete has no new ones. These must come back as
            // empty rows, not as rows full of NULLs, so the sizes are compared before the values.
            ASSERT_EQ(g.oldValues.size(), w.oldValues.size());
            ASSERT_EQ(g.newValues.size(), w.newValues.size());
            for (qsizetype f = 0; f < w.oldValues.size(); ++f)
                EXPECT_TRUE(sameValue(g.oldValues[f], w.oldValues[f])) << d << "/" << c << "/" << f;
            for (qsizetype f = 0; f < w.newValues.size(); ++f)
                EXPECT_TRUE(sameValue(g.newValues[f], w.newValues[f])) << d << "/" << c << "/" << f;
        }
    }
}

TEST(Delta, AppliedChangesCarryOnlyWhatTheDatabaseHolds)
{
    QList<DatasetDelta> posted = sampleDelta();
    QList<DatasetDelta> processed = posted;
    // The first dataset alone is marked, so the same answer shows both an applied dataset and one
    // left as it was posted.
    for (DeltaChange &c : processed[0].changes)
        c.status = ChangeStatus::Applied;
    const QByteArray answer = DeltaCodec::encode(processed);
    // Applied changes leave out their old values, which the sender has already, so the answer is
    // shorter than the post.
    EXPECT_LT(answer.size(), DeltaCodec::encode(posted).size());
    const QList<DatasetDelta> got = DeltaCodec::decode(answer);
    ASSERT_EQ(got[0].changes.size(), 3);
    for (const DeltaChange &c : got[0].changes) {
        EXPECT_EQ(c.status, ChangeStatus::Applied);
        EXPECT_TRUE(c.oldValues.isEmpty()) << c.id;
        // An insert and an update come back with a full row of new values; a delete has nothing
        // left to report.
        EXPECT_EQ(c.newValues.size(), c.kind == ChangeKind::Delete ? 0 : everyType().size()) << c.id;
    }
    EXPECT_EQ(got[0].changes[1].newValues[5].toString(), QStringLiteral("新名字"));
    EXPECT_EQ(got[1].changes[0].status, ChangeStatus::Pending) << "the other dataset keeps its rows as posted";
}

// An update's new row shares what it repeats of its old row: a value of the
// same length that differs in its last byte is its own.
TEST(Delta, AnUpdatedRowKeepsEveryValueItChanged)
{
    DatasetDelta delta{QStringLiteral("CLIENTINFO"), everyType(), {}};
    DeltaChange update;
    update.id = 1;
    update.kind = ChangeKind::Update;
    update.oldValues = fullRow();
    update.newValues = fullRow();
    // This value and the next two are as many bytes long as the old ones: n becomes o, 二 becomes 三
    // (three bytes each in UTF-8), and FF becomes FE. A comparison by length, or one that stops a
    // byte early, would bring the old value back.
    update.newValues[5] = QStringLiteral("公海客户 O'Brieo");
    update.newValues[6] = QStringLiteral("长文本\r\n第三行");
    update.newValues[7] = QByteArray("\x00\x01\xfe", 3);
    update.newValues[10] = QVariant();
    delta.changes = {update};
    const QList<DatasetDelta> got = DeltaCodec::decode(DeltaCodec::encode({delta}));
    const Row &row = got[0].changes[0].newValues;
    ASSERT_EQ(row.size(), everyType().size());
    for (qsizetype f = 0; f < row.size(); ++f)
        EXPECT_TRUE(sameValue(row[f], update.newValues[f])) << f;
    // The fields the update left alone: the value decoded for the old row and the one decoded for
    // the new row must still agree.
    for (int f : {0, 1, 2, 3, 4, 8, 9})
        EXPECT_TRUE(sameValue(got[0].changes[0].oldValues[f], row[f])) << f;
}

// A processed row whose values nothing changed is answered with the bytes it
// arrived in; a row the database changed is answered with what it holds.
TEST(Delta, AnAnswerRepeatsTheArrivedBytesOnlyForRowsNothingChanged)
{
    // Filled by decode with the rows as they arrived and handed to encode below, which can then
    // repeat a row without encoding it again.
    ArrivedRows arrived;
    QList<DatasetDelta> processed = DeltaCodec::decode(DeltaCodec::encode(sampleDelta()), arrived);
    for (DeltaChange &c : processed[0].changes)
        c.status = ChangeStatus::Applied;
    // Changed after decoding, so the bytes kept for this row are out of date. Repeating them would
    // send the answer without the new key.
    processed[0].changes[0].newValues[0] = 101;                              // a generated key
    processed[0].changes[1].newValues[6] = QStringLiteral("别人写的备注");    // another user's change
    const QByteArray answer = DeltaCodec::encode(processed, &arrived);
    // The arrived bytes may save work but must not alter the result: with and without them the
    // answer is the same.
    EXPECT_EQ(answer, DeltaCodec::encode(processed)) << "the answer is the processed rows, byte for byte";
    const QList<DatasetDelta> got = DeltaCodec::decode(answer);
    EXPECT_EQ(got[0].changes[0].newValues[0].toInt(), 101);
    EXPECT_EQ(got[0].changes[1].newValues[6].toString(), QStringLiteral("别人写的备注"));
    EXPECT_EQ(got[0].changes[1].newValues[5].toString(), QStringLiteral("新名字"));

    // Rows of a dataset whose fields were replaced are encoded anew.
    processed[1].fields[1].type = FieldType::LargeInt;
    // USERPARENT was just turned from Integer into LargeInt. The kept bytes were written for the
    // old type and no longer fit the field list, even though the row's values were not touched.
    EXPECT_EQ(DeltaCodec::encode(processed, &arrived), DeltaCodec::encode(processed));
}

TEST(Delta, MalformedDeltasFailClosed)
{
    const QByteArray good = DeltaCodec::encode(sampleDelta());
    QList<DatasetDelta> twice = sampleDelta();
    // The update takes the id 1 that the insert before it already has.
    twice[0].changes[1].id = 1;
    QByteArray badKind = DeltaCodec::encode({{QStringLiteral("A"), {{QStringLiteral("X"), FieldType::Integer, 0, 0}}, {DeltaChange{9, ChangeKind::Insert, ChangeStatus::Pending, {}, {}, Row{1}}}}});
    // Counted from the end, because what comes before varies with the names: 4 bytes of value, 1
    // of bitmap, 4 of message length with no message behind it, 1 of status, then the kind, 11
    // bytes from the end.
    badKind[badKind.size() - 4 - 1 - 4 - 1 - 1] = 5;  // kind byte: before status, message length, bitmap, value
    // The two huge counts claim 4,294,967,295 datasets and 268,435,455 changes with no data behind
    // them. They must end in a DataError and not in an attempt to make room for that many.
    const struct { const char *name; QByteArray bytes; } cases[] = {
        {"empty", {}},
        {"bad signature", QByteArray("ZDS1") + good.mid(4)},
        {"trailing", good + QByteArray(1, '\0')},
        {"duplicate change id", DeltaCodec::encode(twice)},
        {"unknown kind", badKind},
        {"huge dataset count", QByteArray("ZDD1\xff\xff\xff\xff", 8)},
        {"huge change count", QByteArray("ZDD1\x01\0\0\0\x01\0\0\0A\x01\0\x01\0\0\0X\x02\0\0\0\0\0\xff\xff\xff\x0f", 30)},
    };
    for (const auto &c : cases)
        EXPECT_THROW(DeltaCodec::decode(c.bytes), DataError) << c.name;
    // The sample is small, so all its proper prefixes are tried, from no bytes at all to one byte
    // short.
    for (qsizetype n = 0; n < good.size(); ++n)
        EXPECT_THROW(DeltaCodec::decode(good.left(n)), DataError) << "prefix " << n;
}

} // namespace tablestream_test

namespace tablestream_test {

// The fuzzers' seeds are valid inputs, so fuzzing starts from the real format.
TEST(TableStream, FuzzSeedsDecode)
{
    // Reads from the source tree. ASSERT cannot be used in a lambda that returns a value, so a
    // file that does not open is recorded as a failure and gives an empty array, which decode then
    // refuses with a DataError.
    const auto read = [](const char *path) {
        QFile f(zelkor::testing::sourcePath(QString::fromUtf8(path)));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path;
        return f.readAll();
    };
    // The seeds are stored bytes and not the output of the present writer, so a change of format
    // that can no longer read them shows up here.
    const auto tables = TableStreamReader::decode(read("platform/data/fuzz/corpus/stream/two_rows.bin"));
    ASSERT_EQ(tables.size(), 1);
    ASSERT_EQ(tables[0].rows.size(), 2);
    EXPECT_EQ(tables[0].rows[0][1].toString(), QStringLiteral("公海客户"));
    // The second row's field 1 is NULL and must stay so, not turn into an empty text.
    EXPECT_FALSE(tables[0].rows[1][1].isValid());
    EXPECT_EQ(TableStreamReader::decode(read("platform/data/fuzz/corpus/stream/empty_table.bin")).size(), 1);
    const auto deltas = DeltaCodec::decode(read("platform/data/fuzz/corpus/delta/three_changes.bin"));
    ASSERT_EQ(deltas.size(), 1);
    EXPECT_EQ(deltas[0].changes.size(), 3);
    EXPECT_EQ(deltas[0].changes[1].status, ChangeStatus::Conflict);
    EXPECT_FALSE(deltas[0].stamp.isKnown()) << "a delta of the first layout carries no read stamp";
}

} // namespace tablestream_test
