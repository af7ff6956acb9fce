// Memory table: reading rows from the server (a logical table, a raw SELECT)
// or from the table stream of a local file, and the rows kept over a read
// that failed.
#include "platform/data/memtable.h"

#include "platform/data/dataerror.h"
#include "platform/data/tablestream.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>

namespace zelkor::data {

namespace {

// The where text of a read that keeps to its scope: both conditions hold.
QString withinScope(const QString &scope, const QString &where)
{
    // A blank side drops out and the other is used alone. The parentheses keep an Or inside its
    // own half: scope "a = 1" with where "b = 2 Or c = 3" gives "(a = 1) And (b = 2 Or c = 3)".
    // Without them, rows with c = 3 would come in from outside the scope.
    if (scope.trimmed().isEmpty())
        return where;
    if (where.trimmed().isEmpty())
        return scope;
    return QLatin1Char('(') + scope + QStringLiteral(") And (") + where + QLatin1Char(')');
}

QString keyText(const Row &values, const QList<int> &keys)
{
    // Builds one comparable text from a row's key fields. The separator keeps neighbouring parts
    // apart: keys "1", "23" and "12", "3" would both read "123" if simply joined.
    QStringList parts;
    for (int k : keys)
        parts.append(values.value(k).toString());
    return parts.join(QChar(0x1f));
}

} // namespace

// Fills the table from a table stream as it arrives.
class MemTable::Loader : public TableStreamConsumer {
public:
    // skipKeys holds the key texts of rows the table keeps with pending changes; it is empty for a
    // plain load.
    Loader(MemTable *table, QSet<QString> skipKeys) : m_table(table), m_skip(std::move(skipKeys)) {}

    void beginTable(const QString &, const FieldList &fields) override
    {
        // Counts the tables of the stream; the second one throws, and the caller's catch block
        // then deals with the rows loaded so far.
        if (m_tables++ > 0)
            throw DataError(QStringLiteral("a memory table takes one table, the stream holds more"));
        // An empty table takes over the stream's fields. One that still holds pending records must
        // not, because those records are packed by the present field list. The comparison covers
        // only the leading fields, as the table's list may go on with fields the stream does not
        // carry.
        if (m_table->m_records.isEmpty() && m_table->m_deleted.isEmpty())
            m_table->takeFields(fields);
        else if (m_table->m_fields.mid(0, fields.size()) != fields)
            throw DataError(QStringLiteral("the fields of %1 changed while it holds pending changes").arg(m_table->m_logicalName));
        // Collected after the fields are settled, in field order. fetch builds its pending keys in
        // the same order, so the two key texts can be compared.
        for (int i = 0; i < m_table->m_fields.size(); ++i) {
            if (m_table->m_fields[i].has(FieldKey))
                m_keys.append(i);
        }
        m_streamFields = int(fields.size());
    }
    void addRow(Row &&row) override
    {
        // Pads the row to the table's full field list: a stream of 5 fields into a table of 7
        // leaves two empty places at the end.
        row.resize(m_table->m_fields.size());
        if (!m_skip.isEmpty() && m_skip.contains(keyText(row, m_keys)))
            return;  // this row is held with pending changes already
        m_table->appendRecord(std::move(row), false);
    }
    void endTable() override {}
    void readStamp(const ReadStamp &stamp) override { m_stamp = stamp; }
    const ReadStamp &stamp() const { return m_stamp; }
    // Rows go into the table as the stream's bytes unless they need a look first.
    bool takesEncodedRows() const override { return m_skip.isEmpty() && m_table->m_calculated.isEmpty(); }
    // Encoded rows keep their bytes in these buffers, so a buffer must stay in the table as long
    // as a record read from it does.
    void holdBytes(const QByteArray &bytes) override { m_table->m_heldBytes.append(bytes); }
    // This road goes past addRow, so a row is neither padded nor checked against the skip keys.
    // That is why takesEncodedRows agrees only when there are no skip keys and no calculated
    // fields.
    void addEncodedRow(const char *data, qsizetype size) override { m_table->appendPacked(data, size); }

private:
    MemTable *m_table;
    QSet<QString> m_skip;
    QList<int> m_keys;
    int m_tables = 0;
    int m_streamFields = 0;
    ReadStamp m_stamp;
};

void MemTable::fetch(const std::function<void(const DataSource::ChunkSink &)> &request)
{
    // Runs a read in three steps: note what the table holds, clear it down to the rows that must
    // survive, then feed the arriving chunks through the Loader. The request has to deliver its
    // chunks before it returns, because the reader it feeds lives on this stack frame.
    if (!m_source)
        throw DataError(QStringLiteral("%1 has no data source").arg(m_logicalName));
    // A detail keeps its pending rows (of other master rows too) across re-reads,
    // and a read that fails gives the table back what it held: edits are never
    // lost, and a result cut off half-way never replaces the rows shown.
    const bool keepPending = m_master && hasPendingChanges();
    // These are Qt's shared lists, so noting them copies no rows. The held bytes are noted with
    // the records, since the records' data lies in them.
    const FieldList fieldsBefore = m_fields;
    const QList<Record> recordsBefore = m_records;
    const QList<Record> deletedBefore = m_deleted;
    const QList<QByteArray> heldBefore = m_heldBytes;
    const QList<int> viewBefore = m_view;
    const int currentBefore = m_current;
    const State stateBefore = m_state;
    const ReadStamp stampBefore = m_readStamp;
    const QString scopeBefore = m_rowsScope;
    QSet<QString> pendingKeys;
    if (keepPending) {
        QList<int> keys;
        for (int i = 0; i < m_fields.size(); ++i) {
            if (m_fields[i].has(FieldKey))
                keys.append(i);
        }
        QList<Record> kept;
        for (const Record &r : std::as_const(m_records)) {
            if (r.inserted || r.modified)
                kept.append(r);
            // The key comes from the original values, because the server still knows the row by
            // them. If a key was edited from 7 to 9, the stream brings 7, and 7 is what has to be
            // skipped. Inserted rows have no original and add no key.
            if (r.modified)
                pendingKeys.insert(keyText(RowCodec::decodeRow(m_fields, r.original), keys));
        }
        // Without these keys a row deleted here but not yet on the server would come back with the
        // read.
        for (const Record &r : std::as_const(m_deleted))
            pendingKeys.insert(keyText(RowCodec::decodeRow(m_fields, r.original), keys));
        m_records = kept;  // their bytes stay in m_heldBytes
        // The view holds positions in m_records, which mean nothing once the list has been
        // replaced.
        m_view.clear();
        m_current = -1;
    } else {
        clearRows();
    }
    m_state = State::Inactive;
    Loader loader(this, pendingKeys);
    TableStreamReader reader(&loader);
    try {
        request([&reader](const QByteArray &chunk) { reader.feed(chunk); });
        // The request can return normally with the stream incomplete. Throwing here sends that
        // case through the same restore as a failed request.
        if (!reader.finished())
            throw DataError(QStringLiteral("the table stream of %1 is cut short").arg(m_logicalName));
    } catch (...) {
        if (m_fields != fieldsBefore) {
            // The filter was read again for the new fields: read it for the old ones.
            m_fields = fieldsBefore;
            try {
                m_filter = m_filterText.trimmed().isEmpty() ? LocalFilter() : LocalFilter::parse(m_filterText, m_fields);
            } catch (const DataError &) {
                // If the text does not parse for the old fields either, the filter is left empty,
                // which rebuildView treats as no filtering. m_filterText itself is kept.
                m_filter = LocalFilter();
            }
        }
        m_records = recordsBefore;
        m_deleted = deletedBefore;
        m_heldBytes = heldBefore;
        m_view = viewBefore;
        m_current = currentBefore;
        m_state = stateBefore;
        m_readStamp = stampBefore;
        m_rowsScope = scopeBefore;
        notifyReset();
        throw;
    }
    // Pending rows kept from the earlier read hold what that read saw.
    m_readStamp = keepPending ? ReadStamp::common(stampBefore, loader.stamp()) : loader.stamp();
    // The scope becomes that of the rows only now that the read has succeeded; until then it waits
    // in m_readingScope.
    m_rowsScope = m_readingScope;
    ++m_readCount;
    setState(State::Browse);
    rebuildView();
    // Set after rebuildView, because the current row is a position in the view: the first row, or
    // -1 when the view is empty.
    m_current = m_view.isEmpty() ? -1 : 0;
    notifyReset();
    afterCurrentChanged();
}

void MemTable::open()
{
    // Split in two so that a caller can prepare a read with openRead and pass it to openWith
    // later.
    openWith(openRead());
}

MemTable::Read MemTable::openRead()
{
    // Prepares a read without running it. The scope, the master values and the limits are fixed
    // here, and the returned function works from copies of them, so later changes to the table do
    // not alter a read already prepared.
    m_readingScope.clear();
    if (!m_sql.isEmpty() && m_logicalName.isEmpty())
        return sqlRead(m_sql);
    if (m_logicalName.isEmpty())
        throw DataError(QStringLiteral("a memory table without a logical name cannot be opened from the server"));
    if (m_master) {
        // Each detail field becomes a parameter holding the master's value of the linked field. A
        // master standing on 7 asks for the rows of 7; a master without a current row passes an
        // empty value.
        const bool onRow = m_master->currentRow() >= 0;
        for (int p = 0; p < m_detailFields.size(); ++p)
            setParam(m_detailFields[p], onRow ? m_master->value(m_masterFields[p]) : QVariant());
    }
    if (!m_source)
        throw DataError(QStringLiteral("%1 has no data source").arg(m_logicalName));
    DataSource *source = m_source;
    const QString name = m_logicalName;
    // Asked anew for each read, and remembered so that fetch can record which scope the rows
    // belong to.
    m_readingScope = m_readScope ? m_readScope() : QString();
    const TableRequest request{withinScope(m_readingScope, m_where), true, m_maxRecords, m_params};
    return [source, name, request](const DataSource::ChunkSink &sink) { source->getData({name}, {request}, sink); };
}

MemTable::Read MemTable::sqlRead(const QString &sql) const
{
    if (!m_source)
        throw DataError(QStringLiteral("%1 has no data source").arg(m_logicalName));
    DataSource *source = m_source;
    const int maxRecords = m_maxRecords;
    return [source, sql, maxRecords](const DataSource::ChunkSink &sink) { source->sqlGetData(sql, maxRecords, sink); };
}

void MemTable::openWith(const Read &read)
{
    // The same test as in openRead, so a read prepared from the statement is also run as one, with
    // its calculated fields and scope cleared.
    if (!m_sql.isEmpty() && m_logicalName.isEmpty()) {
        openBySql(m_sql, read);
        return;
    }
    fetch(read);
}

void MemTable::openBySql(const QString &sql)
{
    // On a table that has a logical name the statement serves this read only: open and refresh go
    // by the name again.
    openBySql(sql, sqlRead(sql));
}

void MemTable::openBySql(const QString &sql, const Read &read)
{
    // A read that fails leaves the table as it was, its statement included.
    const QString sqlBefore = m_sql;
    const QList<Calculated> calculatedBefore = m_calculated;
    m_sql = sql;
    // Cleared before the read, because the Loader consults this list to decide whether rows can be
    // taken as bytes. fetch puts the rows back after a failure; the catch block here adds what
    // fetch does not cover.
    m_calculated.clear();
    // A statement's rows keep to no scope.
    m_readingScope.clear();
    try {
        fetch(read);
    } catch (...) {
        m_sql = sqlBefore;
        m_calculated = calculatedBefore;
        throw;
    }
}

void MemTable::refresh()
{
    open();
}

void MemTable::close()
{
    // An edit under way is dropped with its buffer, not posted. The state changes after the rows
    // are gone; a model showing an inserted row sees Inactive and starts over instead of removing
    // a single row.
    clearRows();
    m_buffer.clear();
    setState(State::Inactive);
    notifyReset();
}

MemTable::KeptRows MemTable::keepRows() const
{
    KeptRows kept;
    kept.fields = m_fields;
    kept.records = m_records;
    kept.deleted = m_deleted;
    kept.heldBytes = m_heldBytes;
    kept.view = m_view;
    kept.current = m_current;
    // The edit buffer is not part of what is kept, so a table in Edit or Insert is noted as
    // Browse.
    kept.state = m_state == State::Inactive ? State::Inactive : State::Browse;
    kept.scope = m_rowsScope;
    return kept;
}

void MemTable::restoreRows(const KeptRows &kept)
{
    if (m_fields != kept.fields) {
        m_fields = kept.fields;
        try {
            m_filter = m_filterText.trimmed().isEmpty() ? LocalFilter() : LocalFilter::parse(m_filterText, m_fields);
        } catch (const DataError &) {
            m_filter = LocalFilter();
        }
    }
    m_records = kept.records;
    m_deleted = kept.deleted;
    m_heldBytes = kept.heldBytes;
    // The view is taken over as kept, not rebuilt: its positions fit exactly the record list
    // restored with it.
    m_view = kept.view;
    m_current = kept.current;
    m_buffer.clear();
    m_rowsScope = kept.scope;
    setState(kept.state);
    notifyReset();
    // The details keep what they showed for these rows: no read here.
    if (!controlsDisabled())
        emit currentRowChanged(m_current);
}

QByteArray MemTable::saveToStream() const
{
    // Writes the records, not the view, so filter and sort have no effect on what is saved.
    // Calculated fields are left out, and so is a value still waiting in the edit buffer.
    DataTable table;
    table.name = m_logicalName;
    QList<int> dataFields;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (isDataField(i)) {
            table.fields.append(m_fields[i]);
            dataFields.append(i);
        }
    }
    if (table.fields.isEmpty())
        throw DataError(QStringLiteral("a table without fields cannot be saved"));
    QByteArray stream;
    TableStreamWriter writer([&stream](const QByteArray &chunk) { stream.append(chunk); });
    writer.beginTable(table.name, table.fields);
    for (const Record &r : m_records) {
        // Without calculated fields a record's packed bytes already match the stream's field list
        // and go out unchanged. Otherwise the row is decoded and written again with its data
        // fields only, in the order of table.fields.
        if (m_calculated.isEmpty()) {
            writer.addEncodedRow(r.values.constData(), r.values.size());
            continue;
        }
        const Row values = rowOf(r);
        Row row;
        row.reserve(dataFields.size());
        for (int i : dataFields)
            row.append(values[i]);
        writer.addRow(row);
    }
    writer.finish();
    return stream;
}

void MemTable::loadFromStream(const QByteArray &stream)
{
    // Unlike fetch, this keeps nothing to go back to: a stream that fails leaves the table empty
    // and Inactive, with no half-loaded rows.
    clearRows();
    Loader loader(this, {});
    TableStreamReader reader(&loader);
    try {
        reader.feed(stream);
        if (!reader.finished())
            throw DataError(QStringLiteral("the table stream is cut short"));
    } catch (...) {
        clearRows();
        setState(State::Inactive);
        notifyReset();
        throw;
    }
    m_readStamp = loader.stamp();
    ++m_readCount;
    setState(State::Browse);
    rebuildView();
    m_current = m_view.isEmpty() ? -1 : 0;
    notifyReset();
}

void MemTable::saveToFile(const QString &path) const
{
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit. If opening, writing or saveToStream fails, an
    // existing file at the path stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(saveToStream()) < 0 || !file.commit())
        throw DataError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

void MemTable::loadFromFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened throws before the rows are touched; a damaged stream is found
    // only later, when they are already cleared.
    if (!file.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    loadFromStream(file.readAll());
}

void MemTable::cloneFrom(const MemTable &source)
{
    // Taken first, so a source without fields throws while this table is still unchanged.
    const QByteArray stream = source.saveToStream();
    m_logicalName = source.m_logicalName;
    // The copy stands alone: without a data source openRead refuses a read by name, and changes
    // made to it are not logged.
    m_source = nullptr;
    m_logChanges = false;
    m_calculated.clear();
    loadFromStream(stream);
}

} // namespace zelkor::data
