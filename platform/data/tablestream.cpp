// Table stream writer and incremental reader.
#include "platform/data/tablestream.h"

#include <QtEndian>

#include <algorithm>

namespace zelkor::data {

namespace {

// Writes tables as a stream of tagged, length-prefixed chunks and reads them back from pieces of
// any size. The writer gathers encoded rows in one buffer and passes it to the sink when it is
// full or the table ends; the reader holds back incomplete chunks and passes decoded content to
// its consumer. After the signature come an optional stamp, then for each table a header, row
// batches and an end carrying the row total, and last the end-of-stream chunk. Both sides track
// whether a table is open, and the reader refuses chunks that break this order.
const char kStreamMagic[4] = {'Z', 'D', 'S', '1'};
constexpr char kTableTag = 'T';
constexpr char kRowsTag = 'R';
constexpr char kEndTableTag = 'E';
constexpr char kEndStreamTag = 'Z';
constexpr char kStampTag = 'V';
// One tag byte and a four-byte payload length.
constexpr int kChunkHeader = 5;
// A rows chunk's head: the chunk header, then the row count.
constexpr qsizetype kRowsHead = kChunkHeader + 4;

// Gathers a decoded stream into whole tables. The stamp arrives before the first table, so
// beginTable can copy it into each one.
class Collector : public TableStreamConsumer {
public:
    QList<DataTable> tables;
    ReadStamp stamp;
    void readStamp(const ReadStamp &s) override { stamp = s; }
    void beginTable(const QString &name, const FieldList &fields) override { tables.append({name, fields, {}, stamp}); }
    void addRow(Row &&row) override { tables.last().rows.append(std::move(row)); }
    void endTable() override {}
};

} // namespace

TableStreamWriter::TableStreamWriter(Sink sink, qsizetype batchBytes)
    : m_sink(std::move(sink)), m_batchBytes(batchBytes)
{
    startBatch();
}

void TableStreamWriter::emitChunk(char tag, const QByteArray &payload)
{
    QByteArray chunk;
    // The signature travels in front of the first chunk instead of on its own, so a writer that
    // emits nothing leaves the sink untouched.
    if (!m_started) {
        chunk.append(kStreamMagic, 4);
        m_started = true;
    }
    chunk.reserve(chunk.size() + kChunkHeader + payload.size());
    ByteWriter out(chunk);
    out.u8(static_cast<quint8>(tag));
    out.u32(static_cast<quint32>(payload.size()));
    chunk.append(payload);
    m_sink(chunk);
}

void TableStreamWriter::readStamp(const ReadStamp &stamp)
{
    if (m_tableCount > 0)
        throw DataError(QStringLiteral("the read stamp goes before the stream's tables"));
    // An unknown stamp writes no chunk, and the reader's consumer is then not told of one.
    if (!stamp.isKnown())
        return;
    QByteArray payload;
    ByteWriter out(payload);
    out.i64(stamp.database);
    out.i64(stamp.transaction);
    emitChunk(kStampTag, payload);
}

void TableStreamWriter::beginTable(const QString &name, const FieldList &fields)
{
    // Closes a table left open, so its last rows and its total go out before the next header.
    if (m_inTable)
        endTable();
    QByteArray payload;
    ByteWriter out(payload);
    out.str32(name);
    RowCodec::writeFields(out, fields);
    emitChunk(kTableTag, payload);
    ++m_tableCount;
    m_fields = fields;
    m_inTable = true;
    m_tableRows = 0;
    startBatch();
}

void TableStreamWriter::startBatch()
{
    // The rows go after room for the chunk's head, so that a full batch is
    // handed on as the chunk itself, without a copy. The batch grows as rows
    // come (a small result allocates little).
    m_batch = QByteArray();
    // flushRows fills these 9 bytes in once the batch's size and row count are known; code
    // appending to the buffer must leave them alone.
    m_batch.resize(kRowsHead);
    m_batchRows = 0;
}

void TableStreamWriter::addRow(const Row &row)
{
    if (!m_inTable)
        throw DataError(QStringLiteral("a row written outside a table"));
    if (row.size() != m_fields.size())
        throw DataError(QStringLiteral("a row of %1 values for %2 fields").arg(row.size()).arg(m_fields.size()));
    // The whole row is checked before a byte is written, so a refused value leaves no half row in
    // the batch.
    Row checked(row.size());
    for (qsizetype i = 0; i < row.size(); ++i)
        checked[i] = RowCodec::checkedValue(m_fields[i], row[i]);
    ByteWriter out(m_batch);
    RowCodec::writeRow(out, m_fields, checked);
    rowAppended();
}

void TableStreamWriter::addEncodedRow(const char *data, qsizetype size)
{
    if (!m_inTable)
        throw DataError(QStringLiteral("a row written outside a table"));
    m_batch.append(data, size);
    rowAppended();
}

void TableStreamWriter::rowAppended()
{
    // Both counters depend on one call per appended row: the first goes into the batch's head, the
    // second into the table's end, and the reader checks both against the rows.
    ++m_batchRows;
    ++m_tableRows;
    // The test comes after the append, so a batch may pass the limit by part of a row: with
    // 1000-byte rows and the default 65536, it is cut at row 66.
    if (m_batch.size() - kRowsHead >= m_batchBytes)
        flushRows();
}

void TableStreamWriter::flushRows()
{
    // The reader refuses a rows chunk with a count of zero, so an empty batch must not be sent.
    if (m_batchRows == 0)
        return;
    if (!m_started) {
        // Rows before any table header (not written by this class's own
        // order): the stream's magic goes first, through the plain path.
        QByteArray payload;
        ByteWriter out(payload);
        out.u32(m_batchRows);
        payload.append(m_batch.constData() + kRowsHead, m_batch.size() - kRowsHead);
        emitChunk(kRowsTag, payload);
        startBatch();
        return;
    }
    char *head = m_batch.data();
    head[0] = kRowsTag;
    // The length counts the row count but not the chunk header: 100 bytes of rows make a 109-byte
    // buffer and a length of 104.
    qToLittleEndian(static_cast<quint32>(m_batch.size() - kChunkHeader), head + 1);
    qToLittleEndian(m_batchRows, head + kChunkHeader);
    m_sink(m_batch);
    // Starts a fresh buffer instead of clearing this one, as the sink may still share the bytes it
    // was given.
    startBatch();
}

void TableStreamWriter::endTable()
{
    // Lets finish and beginTable call this freely, whether or not the caller has already ended the
    // table.
    if (!m_inTable)
        return;
    // Must come before the total is written, because the reader accepts rows only while the table
    // is open.
    flushRows();
    QByteArray payload;
    ByteWriter out(payload);
    out.i64(static_cast<qint64>(m_tableRows));
    emitChunk(kEndTableTag, payload);
    m_inTable = false;
}

void TableStreamWriter::finish()
{
    endTable();
    emitChunk(kEndStreamTag, {});
}

QByteArray TableStreamWriter::encode(const QList<DataTable> &tables)
{
    QByteArray stream;
    TableStreamWriter writer([&stream](const QByteArray &chunk) { stream.append(chunk); });
    // One stamp per stream: the first table's, when every table has it.
    if (!tables.isEmpty() && tables.first().stamp.isKnown()
        && std::all_of(tables.begin(), tables.end(), [&](const DataTable &t) { return t.stamp == tables.first().stamp; }))
        writer.readStamp(tables.first().stamp);
    for (const DataTable &t : tables) {
        writer.beginTable(t.name, t.fields);
        for (const Row &r : t.rows)
            writer.addRow(r);
        writer.endTable();
    }
    writer.finish();
    return stream;
}

TableStreamReader::TableStreamReader(TableStreamConsumer *consumer, StreamLimits limits)
    : m_consumer(consumer), m_limits(limits)
{
}

void TableStreamReader::feed(const QByteArray &bytes)
{
    // A failure is final: the position in the stream is lost, so later bytes could not be matched
    // to chunk boundaries.
    if (m_failed)
        throw DataError(QStringLiteral("the table stream failed earlier"));
    if (m_finished && !bytes.isEmpty())
        throw DataError(QStringLiteral("bytes after the end of the table stream"));
    // Bytes that complete no chunk wait in m_pending; a feed that starts on a
    // chunk boundary (a whole stream, or whole chunks) is read where it lies.
    QByteArray data;
    if (m_pending.isEmpty()) {
        data = bytes;
        // Consumers may keep rows where they lie: bytes only lent to us are copied.
        if (!data.isEmpty() && !data.data_ptr().isMutable())
            data.detach();
    } else {
        m_pending.append(bytes);
        // Takes the joined bytes and leaves m_pending empty; what stays undecoded is put back
        // after the loop.
        data.swap(m_pending);
    }
    m_feeding = &data;
    try {
        qsizetype pos = 0;
        if (!m_headerSeen) {
            // The signature itself may arrive in pieces, so fewer than 4 bytes are kept until more
            // come.
            if (data.size() < 4) {
                m_pending = data;
                return;
            }
            if (std::memcmp(data.constData(), kStreamMagic, 4) != 0)
                throw DataError(QStringLiteral("not a table stream (bad signature)"));
            m_headerSeen = true;
            pos = 4;
        }
        while (!m_finished && data.size() - pos >= kChunkHeader) {
            ByteReader head(data.constData() + pos, kChunkHeader);
            const char tag = static_cast<char>(head.u8());
            const quint32 length = head.u32();
            // Checked before waiting for the payload, so an oversized chunk is refused on its
            // header alone and not buffered first.
            if (length > m_limits.maxChunkBytes)
                throw DataError(QStringLiteral("a chunk of %1 bytes is over its limit").arg(length));
            // The header is not consumed either: with a 20-byte payload nothing moves until all 25
            // bytes are there, and the next feed reads the header again.
            if (data.size() - pos - kChunkHeader < length)
                break;
            ByteReader payload(data.constData() + pos + kChunkHeader, length);
            decodeChunk(tag, payload);
            // The payload must be used up exactly; leftovers mean that the length and the content
            // disagree.
            if (!payload.atEnd())
                throw DataError(QStringLiteral("%1 stray bytes at the end of a chunk").arg(payload.remaining()));
            pos += kChunkHeader + length;
        }
        // The loop stops at the end chunk, so this catches extra bytes in the same feed, while the
        // check at the top catches those of a later one.
        if (m_finished && pos != data.size())
            throw DataError(QStringLiteral("bytes after the end of the table stream"));
        m_pending = pos == 0 ? data : data.mid(pos);
        // The pointer refers to a local variable and must not outlive this call.
        m_feeding = nullptr;
    } catch (...) {
        m_feeding = nullptr;
        // Rows decoded before the error have already reached the consumer, which has to discard
        // them itself if it wants all or nothing.
        m_failed = true;
        m_pending.clear();
        throw;
    }
}

void TableStreamReader::decodeChunk(char tag, ByteReader &payload)
{
    switch (tag) {
    case kTableTag: {
        if (m_inTable)
            throw DataError(QStringLiteral("a table begins inside another"));
        if (++m_tables > m_limits.maxTables)
            throw DataError(QStringLiteral("more than %1 tables").arg(m_limits.maxTables));
        const QString name = payload.str32(m_limits.maxNameBytes, "a table name");
        m_fields = RowCodec::readFields(payload, m_limits);
        m_inTable = true;
        m_tableRows = 0;
        m_consumer->beginTable(name, m_fields);
        return;
    }
    case kRowsTag: {
        if (!m_inTable)
            throw DataError(QStringLiteral("rows outside a table"));
        const quint32 count = payload.u32();
        // Each row takes at least its null bitmap, so the count is bounded by the bytes.
        const qsizetype minRow = (m_fields.size() + 7) / 8;
        // With 10 fields the bitmap takes 2 bytes, so 100 rows need at least 200 remaining bytes;
        // a false count is refused before any row is decoded.
        if (count == 0 || static_cast<qsizetype>(count) * minRow > payload.remaining())
            throw DataError(QStringLiteral("row count %1 does not fit its chunk").arg(count));
        if (m_tableRows + count > m_limits.maxRows)
            throw DataError(QStringLiteral("more than %1 rows in one table").arg(m_limits.maxRows));
        const bool encoded = m_consumer->takesEncodedRows();
        // Clearing the pointer makes this happen once per feed, however many rows chunks the feed
        // contains.
        if (encoded && m_feeding) {
            m_consumer->holdBytes(*m_feeding);
            m_feeding = nullptr;
        }
        for (quint32 i = 0; i < count; ++i) {
            if (!encoded) {
                m_consumer->addRow(RowCodec::readRow(payload, m_fields, m_limits));
                continue;
            }
            const char *start = payload.current();
            // Moves the reader past one row, so that the distance from start is the row's encoded
            // size.
            RowCodec::skipRow(payload, m_fields, m_limits);
            m_consumer->addEncodedRow(start, payload.current() - start);
        }
        m_tableRows += count;
        return;
    }
    case kEndTableTag: {
        if (!m_inTable)
            throw DataError(QStringLiteral("a table end without a table"));
        const qint64 total = payload.i64();
        // Detects lost or repeated batches that are each well formed on their own.
        if (total < 0 || static_cast<quint64>(total) != m_tableRows)
            throw DataError(QStringLiteral("the table announced %1 rows but carried %2").arg(total).arg(m_tableRows));
        m_inTable = false;
        m_consumer->endTable();
        return;
    }
    case kStampTag: {
        if (m_tables > 0 || m_stampSeen)
            throw DataError(QStringLiteral("a read stamp after the stream's first table or a second one"));
        m_stampSeen = true;
        ReadStamp stamp;
        stamp.database = payload.i64();
        stamp.transaction = payload.i64();
        m_consumer->readStamp(stamp);
        return;
    }
    case kEndStreamTag:
        if (m_inTable)
            throw DataError(QStringLiteral("the stream ends inside a table"));
        m_finished = true;
        return;
    default:
        throw DataError(QStringLiteral("unknown chunk tag %1").arg(static_cast<int>(static_cast<quint8>(tag))));
    }
}

QList<DataTable> TableStreamReader::decode(const QByteArray &stream, StreamLimits limits)
{
    Collector collector;
    TableStreamReader reader(&collector, limits);
    reader.feed(stream);
    // feed treats missing bytes as still to come, so a truncated stream raises no error there and
    // has to be caught here.
    if (!reader.finished())
        throw DataError(QStringLiteral("the table stream is cut short"));
    return collector.tables;
}

} // namespace zelkor::data
