#pragma once
// The table stream: several tables, each a field list and its rows, written
// as a sequence of self-contained chunks (a table header, row batches, a table
// end) so that a large result can be produced, sent, received and decoded a
// batch at a time. docs/datastream.md gives the bytes.

#include "platform/data/readstamp.h"
#include "platform/data/rowcodec.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace zelkor::data {

// A decoded table held whole (small results, tests, local files).
struct DataTable {
    QString name;
    FieldList fields;
    QList<Row> rows;
    ReadStamp stamp;  // when its rows were read; unknown for rows of no read
};

class TableStreamWriter {
public:
    using Sink = std::function<void(const QByteArray &chunk)>;

    // Each finished chunk goes to the sink; a row batch is cut once it holds
    // about batchBytes bytes.
    explicit TableStreamWriter(Sink sink, qsizetype batchBytes = 64 * 1024);

    // When the stream's rows are read; goes before the first table.
    void readStamp(const ReadStamp &stamp);
    void beginTable(const QString &name, const FieldList &fields);
    void addRow(const Row &row);   // values checked against the field types
    // A row already in the stream's row encoding (RowCodec), for producers that
    // encode straight from the database's buffers.
    void addEncodedRow(const char *data, qsizetype size);
    // The batch buffer, for producers that encode in place: append one row,
    // then call rowAppended(). It starts with room for the chunk's head.
    QByteArray &batch() { return m_batch; }
    void rowAppended();
    // A batch is handed on once it holds this many bytes of rows.
    qsizetype batchBytes() const { return m_batchBytes; }
    void endTable();
    void finish();                 // writes the end-of-stream chunk

    const FieldList &fields() const { return m_fields; }

    static QByteArray encode(const QList<DataTable> &tables);

private:
    void flushRows();
    void startBatch();
    void emitChunk(char tag, const QByteArray &payload);

    Sink m_sink;
    qsizetype m_batchBytes;
    bool m_started = false;
    bool m_inTable = false;
    FieldList m_fields;
    QByteArray m_batch;
    quint32 m_batchRows = 0;
    quint64 m_tableRows = 0;
    int m_tableCount = 0;
};

// Receives what a TableStreamReader decodes.
class TableStreamConsumer {
public:
    virtual ~TableStreamConsumer() = default;
    virtual void beginTable(const QString &name, const FieldList &fields) = 0;
    virtual void addRow(Row &&row) = 0;
    virtual void endTable() = 0;
    // When the rows of the stream's tables were read, before the first of them.
    virtual void readStamp(const ReadStamp &) {}
    // A consumer that keeps rows in their encoded form gets them checked but
    // undecoded, as pointers into bytes the reader was fed. Before the first
    // such row of each feed it gets those bytes (shared, not copied), so that it
    // can keep the rows where they lie instead of copying them.
    virtual bool takesEncodedRows() const { return false; }
    virtual void holdBytes(const QByteArray &) {}
    virtual void addEncodedRow(const char *, qsizetype) {}
};

class TableStreamReader {
public:
    explicit TableStreamReader(TableStreamConsumer *consumer, StreamLimits limits = {});

    // Appends bytes as they arrive and decodes every complete chunk. Throws
    // DataError on anything malformed; after that the reader accepts nothing.
    void feed(const QByteArray &bytes);
    bool finished() const { return m_finished; }

    // Decodes a whole stream; throws DataError when it is malformed or cut short.
    static QList<DataTable> decode(const QByteArray &stream, StreamLimits limits = {});

private:
    void decodeChunk(char tag, ByteReader &payload);

    TableStreamConsumer *m_consumer;
    StreamLimits m_limits;
    QByteArray m_pending;
    const QByteArray *m_feeding = nullptr;  // the bytes being decoded, until handed to the consumer
    bool m_headerSeen = false;
    bool m_finished = false;
    bool m_failed = false;
    bool m_inTable = false;
    bool m_stampSeen = false;
    FieldList m_fields;
    quint32 m_tables = 0;
    quint64 m_tableRows = 0;
};

} // namespace zelkor::data
