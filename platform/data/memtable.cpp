// Memory table: rows, cursor, change log, master/detail, local files.
#include "platform/data/memtable.h"

#include "platform/data/dataerror.h"
#include "platform/data/tablestream.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <vector>

namespace zelkor::data {

namespace {

Q_LOGGING_CATEGORY(lcMemTable, "zelkor.data")

// The where text of a read that keeps to its scope: both conditions hold.
QString withinScope(const QString &scope, const QString &where)
{
    if (scope.trimmed().isEmpty())
        return where;
    if (where.trimmed().isEmpty())
        return scope;
    return QLatin1Char('(') + scope + QStringLiteral(") And (") + where + QLatin1Char(')');
}

QString keyText(const Row &values, const QList<int> &keys)
{
    QStringList parts;
    for (int k : keys)
        parts.append(values.value(k).toString());
    return parts.join(QChar(0x1f));
}

} // namespace

// Fills the table from a table stream as it arrives.
class MemTable::Loader : public TableStreamConsumer {
public:
    Loader(MemTable *table, QSet<QString> skipKeys) : m_table(table), m_skip(std::move(skipKeys)) {}

    void beginTable(const QString &, const FieldList &fields) override
    {
        if (m_tables++ > 0)
            throw DataError(QStringLiteral("a memory table takes one table, the stream holds more"));
        if (m_table->m_records.isEmpty() && m_table->m_deleted.isEmpty())
            m_table->takeFields(fields);
        else if (m_table->m_fields.mid(0, fields.size()) != fields)
            throw DataError(QStringLiteral("the fields of %1 changed while it holds pending changes").arg(m_table->m_logicalName));
        for (int i = 0; i < m_table->m_fields.size(); ++i) {
            if (m_table->m_fields[i].has(FieldKey))
                m_keys.append(i);
        }
        m_streamFields = int(fields.size());
    }
    void addRow(Row &&row) override
    {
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
    void holdBytes(const QByteArray &bytes) override { m_table->m_heldBytes.append(bytes); }
    void addEncodedRow(const char *data, qsizetype size) override { m_table->appendPacked(data, size); }

private:
    MemTable *m_table;
    QSet<QString> m_skip;
    QList<int> m_keys;
    int m_tables = 0;
    int m_streamFields = 0;
    ReadStamp m_stamp;
};

MemTable::MemTable(QObject *parent) : QObject(parent)
{
}

MemTable::~MemTable() = default;

int MemTable::fieldIndex(const QString &name) const
{
    return zelkor::data::fieldIndex(m_fields, name);
}

int MemTable::requireField(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DataError(QStringLiteral("%1 has no field %2").arg(m_logicalName.isEmpty() ? objectName() : m_logicalName, name));
    return i;
}

void MemTable::requireBrowse(const char *operation) const
{
    if (m_state != State::Browse)
        throw DataError(QStringLiteral("%1 needs an open table that is not being edited").arg(QLatin1String(operation)));
}

void MemTable::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    if (!controlsDisabled())
        emit stateChanged(state);
}

void MemTable::notifyReset()
{
    if (!controlsDisabled())
        emit tableReset();
}

void MemTable::notifyRow(int row)
{
    if (!controlsDisabled() && row >= 0)
        emit rowChanged(row);
}

void MemTable::takeFields(const FieldList &streamFields)
{
    const bool changed = m_fields != streamFields;
    m_fields = streamFields;
    for (const Calculated &c : m_calculated)
        m_fields.append({c.name, c.type, 0, FieldClientOnly | FieldReadOnly});
    if (!changed || m_filterText.trimmed().isEmpty())
        return;
    // The filter names fields by position: read it again for the new fields. A
    // filter that names a field the new result lacks filters nothing.
    try {
        m_filter = LocalFilter::parse(m_filterText, m_fields);
    } catch (const DataError &) {
        m_filter = LocalFilter();
    }
}

void MemTable::setFields(const FieldList &fields)
{
    close();
    takeFields(fields);
    setState(State::Browse);
    rebuildView();
    notifyReset();
}

void MemTable::addCalculatedField(const QString &name, FieldType type, Calculator calculator)
{
    if (fieldIndex(name) >= 0)
        throw DataError(QStringLiteral("field %1 exists already").arg(name));
    m_calculated.append({name, type, std::move(calculator)});
    m_fields.append({name, type, 0, FieldClientOnly | FieldReadOnly});
    for (Record &r : m_records) {
        Row values = RowCodec::decodeRow(m_fields.mid(0, m_fields.size() - 1), r.values);
        values.resize(m_fields.size());
        recalculate(values);
        r.values = pack(values);
        if (!r.inserted && !r.modified)
            r.original = r.values;
    }
    notifyReset();
}

void MemTable::recalculate(Row &values) const
{
    if (m_calculated.isEmpty())
        return;
    const int first = int(m_fields.size() - m_calculated.size());
    for (int c = 0; c < m_calculated.size(); ++c) {
        bool ok = true;
        const QVariant v = convertToFieldType(m_calculated[c].calculator(values), m_calculated[c].type, &ok);
        values[first + c] = ok ? v : QVariant();
    }
}

void MemTable::appendRecord(Row &&values, bool inserted)
{
    Record r;
    recalculate(values);
    r.values = pack(values);
    r.id = m_nextId++;
    r.inserted = inserted;
    if (!inserted)
        r.original = r.values;
    m_records.append(std::move(r));
}

void MemTable::appendPacked(const char *data, qsizetype size)
{
    Record r;
    r.values = QByteArray::fromRawData(data, size);  // lies in m_heldBytes
    r.original = r.values;
    r.id = m_nextId++;
    m_records.append(std::move(r));
}

void MemTable::clearRows()
{
    m_records.clear();
    m_deleted.clear();
    m_view.clear();
    m_current = -1;
    m_heldBytes.clear();
    m_readStamp = {};
    m_rowsScope.clear();
}

void MemTable::setParam(const QString &name, const QVariant &value)
{
    for (DataParameter &p : m_params) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) {
            p.value = value;
            return;
        }
    }
    m_params.append({name, value});
}

QVariant MemTable::param(const QString &name) const
{
    for (const DataParameter &p : m_params) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return p.value;
    }
    return {};
}

void MemTable::fetch(const std::function<void(const DataSource::ChunkSink &)> &request)
{
    if (!m_source)
        throw DataError(QStringLiteral("%1 has no data source").arg(m_logicalName));
    // A detail keeps its pending rows (of other master rows too) across re-reads,
    // and a read that fails gives the table back what it held: edits are never
    // lost, and a result cut off half-way never replaces the rows shown.
    const bool keepPending = m_master && hasPendingChanges();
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
            if (r.modified)
                pendingKeys.insert(keyText(RowCodec::decodeRow(m_fields, r.original), keys));
        }
        for (const Record &r : std::as_const(m_deleted))
            pendingKeys.insert(keyText(RowCodec::decodeRow(m_fields, r.original), keys));
        m_records = kept;  // their bytes stay in m_heldBytes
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
        if (!reader.finished())
            throw DataError(QStringLiteral("the table stream of %1 is cut short").arg(m_logicalName));
    } catch (...) {
        if (m_fields != fieldsBefore) {
            // The filter was read again for the new fields: read it for the old ones.
            m_fields = fieldsBefore;
            try {
                m_filter = m_filterText.trimmed().isEmpty() ? LocalFilter() : LocalFilter::parse(m_filterText, m_fields);
            } catch (const DataError &) {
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
    m_rowsScope = m_readingScope;
    setState(State::Browse);
    rebuildView();
    m_current = m_view.isEmpty() ? -1 : 0;
    notifyReset();
    afterCurrentChanged();
}

void MemTable::open()
{
    openWith(openRead());
}

MemTable::Read MemTable::openRead()
{
    m_readingScope.clear();
    if (!m_sql.isEmpty() && m_logicalName.isEmpty())
        return sqlRead(m_sql);
    if (m_logicalName.isEmpty())
        throw DataError(QStringLiteral("a memory table without a logical name cannot be opened from the server"));
    if (m_master) {
        const bool onRow = m_master->currentRow() >= 0;
        for (int p = 0; p < m_detailFields.size(); ++p)
            setParam(m_detailFields[p], onRow ? m_master->value(m_masterFields[p]) : QVariant());
    }
    if (!m_source)
        throw DataError(QStringLiteral("%1 has no data source").arg(m_logicalName));
    DataSource *source = m_source;
    const QString name = m_logicalName;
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
    if (!m_sql.isEmpty() && m_logicalName.isEmpty()) {
        openBySql(m_sql, read);
        return;
    }
    fetch(read);
}

void MemTable::openBySql(const QString &sql)
{
    openBySql(sql, sqlRead(sql));
}

void MemTable::openBySql(const QString &sql, const Read &read)
{
    // A read that fails leaves the table as it was, its statement included.
    const QString sqlBefore = m_sql;
    const QList<Calculated> calculatedBefore = m_calculated;
    m_sql = sql;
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
    setState(State::Browse);
    rebuildView();
    m_current = m_view.isEmpty() ? -1 : 0;
    notifyReset();
}

void MemTable::saveToFile(const QString &path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(saveToStream()) < 0 || !file.commit())
        throw DataError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

void MemTable::loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    loadFromStream(file.readAll());
}

void MemTable::cloneFrom(const MemTable &source)
{
    const QByteArray stream = source.saveToStream();
    m_logicalName = source.m_logicalName;
    m_source = nullptr;
    m_logChanges = false;
    m_calculated.clear();
    loadFromStream(stream);
}

void MemTable::setCurrentRow(int row)
{
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    const int bounded = m_view.isEmpty() ? -1 : std::clamp(row, 0, int(m_view.size()) - 1);
    if (bounded == m_current)
        return;
    m_current = bounded;
    afterCurrentChanged();
}

void MemTable::next()
{
    setCurrentRow(m_current + 1);
}

void MemTable::prior()
{
    setCurrentRow(m_current - 1);
}

void MemTable::afterCurrentChanged()
{
    if (controlsDisabled())
        return;
    emit currentRowChanged(m_current);
    refetchDetails();
}

Row MemTable::rowValues(int row) const
{
    return rowOf(m_records[m_view[row]]);
}

QVariant MemTable::value(int row, int field) const
{
    if (row < 0 || row >= m_view.size() || field < 0 || field >= m_fields.size())
        return {};
    if (row == m_current && m_state == State::Edit)
        return m_buffer[field];
    return RowCodec::decodeValue(m_fields, m_records[m_view[row]].values, field);
}

QVariant MemTable::value(const QString &field) const
{
    const int f = requireField(field);
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer[f];
    return value(m_current, f);
}

QVariant MemTable::insertedValue(int field) const
{
    if (m_state != State::Insert || field < 0 || field >= m_buffer.size())
        return {};
    return m_buffer[field];
}

void MemTable::edit()
{
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    requireBrowse("edit");
    if (m_current < 0)
        throw DataError(QStringLiteral("there is no row to edit"));
    m_buffer = rowOf(m_records[m_view[m_current]]);
    setState(State::Edit);
}

void MemTable::insert()
{
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    requireBrowse("insert");
    m_buffer = Row(m_fields.size());
    for (int i = 0; i < m_fields.size(); ++i) {
        const FieldDef &f = m_fields[i];
        if (f.has(FieldGenerated) && isNumericType(f.type))
            m_buffer[i] = convertToFieldType(m_nextTemporaryKey--, f.type);
    }
    if (m_master) {
        for (int p = 0; p < m_detailFields.size(); ++p)
            m_buffer[requireField(m_detailFields[p])] = m_master->value(m_masterFields[p]);
    }
    recalculate(m_buffer);
    setState(State::Insert);
}

void MemTable::setValue(const QString &field, const QVariant &value)
{
    setValue(requireField(field), value);
}

void MemTable::setValue(int field, const QVariant &value)
{
    if (field < 0 || field >= m_fields.size())
        throw DataError(QStringLiteral("no field %1").arg(field));
    const FieldDef &f = m_fields[field];
    if (f.has(FieldClientOnly))
        throw DataError(QStringLiteral("field %1 is calculated and cannot be set").arg(f.name));
    if (m_state == State::Browse)
        edit();
    if (m_state != State::Edit && m_state != State::Insert)
        throw DataError(QStringLiteral("field %1 cannot be set while the table is closed").arg(f.name));
    m_buffer[field] = RowCodec::checkedValue(f, value);
    recalculate(m_buffer);
    if (m_state == State::Edit)
        notifyRow(m_current);
    else if (!controlsDisabled())
        emit insertedRowChanged();
}

void MemTable::post()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    for (int i = 0; i < m_fields.size(); ++i) {
        const FieldDef &f = m_fields[i];
        // Joined columns keep their table's NOT NULL although an outer join may leave them empty.
        if (f.has(FieldRequired) && f.writable() && !f.has(FieldGenerated) && isNullValue(m_buffer[i]))
            throw DataError(QStringLiteral("字段 %1 必须有值").arg(f.name));
    }
    int record = -1;
    if (m_state == State::Insert) {
        appendRecord(std::move(m_buffer), m_logChanges);
        record = int(m_records.size()) - 1;
    } else {
        record = m_view[m_current];
        Record &r = m_records[record];
        r.values = pack(m_buffer);
        if (!m_logChanges) {
            r.original = r.values;
            m_readStamp = {};  // a row that is no stored one: no read stands for the table's rows
        } else if (!r.inserted)
            r.modified = true;
    }
    m_buffer.clear();
    setState(State::Browse);
    const int before = m_current;
    rebuildView(record);
    notifyReset();
    if (m_current != before)
        afterCurrentChanged();
}

void MemTable::cancel()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    m_buffer.clear();
    setState(State::Browse);
    notifyRow(m_current);
}

void MemTable::deleteCurrent()
{
    cancel();
    requireBrowse("delete");
    if (m_current < 0)
        throw DataError(QStringLiteral("there is no row to delete"));
    const int record = m_view[m_current];
    if (m_logChanges && !m_records[record].inserted)
        m_deleted.append(m_records[record]);
    m_records.removeAt(record);
    const int keep = m_current;
    rebuildView();
    m_current = m_view.isEmpty() ? -1 : std::min(keep, int(m_view.size()) - 1);
    notifyReset();
    afterCurrentChanged();
}

bool MemTable::hasPendingChanges() const
{
    if (!m_deleted.isEmpty())
        return true;
    return std::any_of(m_records.begin(), m_records.end(), [](const Record &r) { return r.inserted || r.modified; });
}

void MemTable::cancelPendingChanges()
{
    cancel();
    QList<Record> kept;
    for (Record &r : m_records) {
        if (r.inserted)
            continue;
        if (r.modified) {
            r.values = r.original;
            r.modified = false;
        }
        kept.append(r);
    }
    kept += m_deleted;
    m_deleted.clear();
    m_records = kept;
    rebuildView();
    m_current = m_view.isEmpty() ? -1 : std::clamp(m_current, 0, int(m_view.size()) - 1);
    notifyReset();
    for (const QPointer<MemTable> &d : m_details) {
        if (d)
            d->cancelPendingChanges();
    }
}

DatasetDelta MemTable::delta() const
{
    DatasetDelta delta;
    delta.dataset = m_logicalName;
    delta.stamp = m_readStamp;
    QList<int> dataFields;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (isDataField(i)) {
            delta.fields.append(m_fields[i]);
            dataFields.append(i);
        }
    }
    const auto project = [&](const Row &values) {
        Row row;
        row.reserve(dataFields.size());
        for (int i : dataFields)
            row.append(values[i]);
        return row;
    };
    const auto decoded = [this](const QByteArray &bytes) { return RowCodec::decodeRow(m_fields, bytes); };
    for (const Record &r : m_records) {
        if (r.inserted)
            delta.changes.append({r.id, ChangeKind::Insert, ChangeStatus::Pending, {}, {}, project(decoded(r.values))});
        else if (r.modified)
            delta.changes.append({r.id, ChangeKind::Update, ChangeStatus::Pending, {}, project(decoded(r.original)),
                                  project(decoded(r.values))});
    }
    for (const Record &r : m_deleted)
        delta.changes.append({r.id, ChangeKind::Delete, ChangeStatus::Pending, {}, project(decoded(r.original)), {}});
    return delta;
}

void MemTable::collectDetailDeltas(QList<DatasetDelta> *deltas, QList<const MemTable *> *owners) const
{
    if (hasPendingChanges()) {
        deltas->append(delta());
        owners->append(this);
    }
    for (const QPointer<MemTable> &d : m_details) {
        if (d)
            d->collectDetailDeltas(deltas, owners);
    }
}

namespace {
MemTable::RefusalHandler &refusalHandler()
{
    static MemTable::RefusalHandler handler;
    return handler;
}
} // namespace

void MemTable::setRefusalHandler(RefusalHandler handler)
{
    refusalHandler() = std::move(handler);
}

namespace {
MemTable::SendCheck &sendCheck()
{
    static MemTable::SendCheck check;
    return check;
}
} // namespace

void MemTable::setSendCheck(SendCheck check)
{
    sendCheck() = std::move(check);
}

void MemTable::applyUpdates()
{
    applyTogether({this});
}

void MemTable::applyTogether(const QList<MemTable *> &tables)
{
    for (MemTable *table : tables) {
        table->post();
        for (const QPointer<MemTable> &d : table->m_details) {
            if (d)
                d->post();
        }
    }
    bool checked = false;
    for (;;) {
        QList<DatasetDelta> deltas;
        QList<const MemTable *> owners;
        for (const MemTable *table : tables)
            table->collectDetailDeltas(&deltas, &owners);
        if (deltas.isEmpty())
            return;
        DataSource *source = owners.first()->m_source;
        if (!source)
            throw DataError(QStringLiteral("%1 has no data source to apply its changes to").arg(owners.first()->m_logicalName));
        if (!checked && sendCheck()) {
            checked = true;
            QList<MemTable *> pending;
            for (const MemTable *owner : std::as_const(owners))
                pending.append(const_cast<MemTable *>(owner));
            // A check that changed what is pending: the delta is made again.
            const SendCheck check = sendCheck();
            if (check(pending))
                continue;
        }
        QList<DatasetDelta> processed;
        try {
            processed = DeltaCodec::decode(source->updateData(DeltaCodec::encode(deltas)));
        } catch (const std::exception &failure) {
            // Sent, its answer lost: the tables still there take it when it is settled.
            QList<QPointer<MemTable>> settling;
            for (const MemTable *owner : std::as_const(owners))
                settling.append(const_cast<MemTable *>(owner));
            source->answerLater(failure, [settling, deltas](const QByteArray &answer) {
                const QList<DatasetDelta> settled = DeltaCodec::decode(answer);
                if (settled.size() != deltas.size())
                    throw DataError(QStringLiteral("the processed delta does not answer the delta sent"));
                for (int i = 0; i < settled.size(); ++i) {
                    if (settling[i])
                        settling[i]->takeSettled(deltas[i], settled[i]);
                }
                for (const QPointer<MemTable> &table : settling) {
                    if (table)
                        emit table->settled();
                }
            });
            QList<MemTable *> sent;
            for (const MemTable *owner : std::as_const(owners))
                sent.append(const_cast<MemTable *>(owner));
            // A handler that answers true changed what is pending: the delta is made again.
            const RefusalHandler handler = refusalHandler();
            if (!handler || !handler(sent, failure))
                throw;
            continue;
        }
        if (processed.size() != deltas.size())
            throw DataError(QStringLiteral("the processed delta does not answer the delta sent"));
        for (int i = 0; i < processed.size(); ++i)
            const_cast<MemTable *>(owners[i])->takeProcessed(processed[i]);
        return;
    }
}

FieldList MemTable::deltaFields() const
{
    FieldList fields;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (isDataField(i))
            fields.append(m_fields[i]);
    }
    return fields;
}

std::optional<DeltaChange> MemTable::pendingChange(quint32 id) const
{
    for (const DeltaChange &change : delta().changes) {
        if (change.id == id)
            return change;
    }
    return std::nullopt;
}

void MemTable::rebaseChange(quint32 id, const Row &stored, const Row &values)
{
    // A pending delete: the row goes as it is stored now.
    for (Record &record : m_deleted) {
        if (record.id != id)
            continue;
        Row original = RowCodec::decodeRow(m_fields, record.original);
        int d = 0;
        for (int i = 0; i < m_fields.size(); ++i) {
            if (isDataField(i) && d < stored.size())
                original[i] = stored[d++];
        }
        recalculate(original);
        record.original = pack(original);
        return;
    }
    for (int r = 0; r < m_records.size(); ++r) {
        Record &record = m_records[r];
        if (record.id != id || record.inserted)
            continue;
        Row original = RowCodec::decodeRow(m_fields, record.original);
        Row current = rowOf(record);
        int d = 0;
        for (int i = 0; i < m_fields.size(); ++i) {
            if (!isDataField(i))
                continue;
            if (d < stored.size())
                original[i] = stored[d];
            if (d < values.size())
                current[i] = values[d];
            ++d;
        }
        recalculate(original);
        recalculate(current);
        record.original = pack(original);
        record.values = pack(current);
        record.modified = true;
        notifyRow(int(m_view.indexOf(r)));
        return;
    }
}

bool MemTable::turnIntoInsert(quint32 id)
{
    for (int r = 0; r < m_records.size(); ++r) {
        const Record &record = m_records[r];
        if (record.id != id || record.inserted || !record.modified)
            continue;
        renewRecord(r, {});
        rebuildView(m_current >= 0 && m_current < m_view.size() ? m_view[m_current] : -1);
        notifyReset();
        return true;
    }
    return false;
}

bool MemTable::turnCurrentIntoInsert()
{
    post();
    if (m_current < 0 || m_records[m_view[m_current]].inserted)
        return false;
    const int record = m_view[m_current];
    renewRecord(record, {});
    rebuildView(record);
    notifyReset();
    return true;
}

// The record becomes a new row: fresh temporary keys where the server
// generates them (a new row keeps its own), links set to its master's new
// key, then its own detail rows follow it.
void MemTable::renewRecord(int record, const QList<std::pair<int, QVariant>> &links)
{
    const Row before = rowOf(m_records[record]);
    Row values = before;
    if (!m_records[record].inserted) {
        for (int i = 0; i < m_fields.size(); ++i) {
            if (m_fields[i].has(FieldGenerated) && isDataField(i))
                values[i] = convertToFieldType(m_nextTemporaryKey--, m_fields[i].type);
        }
    }
    for (const auto &[field, value] : links)
        values[field] = RowCodec::checkedValue(m_fields[field], value);
    if (m_newRecordPreparer)
        m_newRecordPreparer(values);
    recalculate(values);
    Record &r = m_records[record];
    r.values = pack(values);
    r.original = QByteArray();
    r.inserted = true;
    r.modified = false;
    for (const QPointer<MemTable> &d : m_details) {
        if (d && d->isOpen())
            d->renewRowsOf(*this, before, values);
    }
}

void MemTable::renewRowsOf(const MemTable &master, const Row &before, const Row &after)
{
    QList<std::pair<int, int>> linked;  // detail field, master field
    for (int p = 0; p < m_detailFields.size(); ++p) {
        const int d = fieldIndex(m_detailFields[p]), m = master.fieldIndex(m_masterFields[p]);
        if (d < 0 || m < 0)
            return;
        linked.append({d, m});
    }
    const auto belongs = [&](const Row &row) {
        for (const auto &[d, m] : linked) {
            if (isNullValue(row[d]) || isNullValue(before[m]) || compareValues(row[d], before[m]) != 0)
                return false;
        }
        return !linked.isEmpty();
    };
    QList<std::pair<int, QVariant>> links;
    for (const auto &[d, m] : linked)
        links.append({d, after[m]});
    for (int r = 0; r < m_records.size(); ++r) {
        if (belongs(rowOf(m_records[r])))
            renewRecord(r, links);
    }
    m_deleted.removeIf([&](const Record &r) { return belongs(RowCodec::decodeRow(m_fields, r.original)); });
    if (m_state == State::Edit || m_state == State::Insert) {
        for (const auto &[d, m] : linked)
            if (compareValues(m_buffer[d], before[m]) == 0)
                m_buffer[d] = RowCodec::checkedValue(m_fields[d], after[m]);
    }
    const int current = m_current >= 0 && m_current < m_view.size() ? m_view[m_current] : -1;
    rebuildView(current);
    notifyReset();
}

std::optional<QHash<quint32, std::optional<Row>>> MemTable::storedOfPending()
{
    const DatasetDelta pending = delta();
    QList<int> keys;
    for (int i = 0; i < pending.fields.size(); ++i) {
        if (pending.fields[i].has(FieldKey))
            keys.append(i);
    }
    if (keys.isEmpty())
        return std::nullopt;
    // A detail's read holds the rows of its master's current row: the changes
    // of other master rows it keeps are not judged.
    QList<std::pair<int, QVariant>> range;
    if (m_master) {
        for (const auto &[d, value] : masterRange())
            range.append({d < 0 ? -1 : zelkor::data::fieldIndex(pending.fields, m_fields[d].name), value});
    }
    QHash<quint32, std::optional<Row>> stored;
    MemTable now;
    now.setDataSource(m_source);
    now.openWith(openRead());
    QList<int> fromNow;  // delta field -> field of the rows read now
    for (const FieldDef &f : pending.fields)
        fromNow.append(now.fieldIndex(f.name));
    const auto keyOf = [&keys](const Row &row) {
        QStringList parts;
        for (int k : keys)
            parts.append(row.value(k).toString());
        return parts.join(QChar(0x1f));
    };
    QHash<QString, Row> byKey;
    for (const Record &r : std::as_const(now.m_records)) {
        const Row values = now.rowOf(r);
        Row row;
        for (int n : std::as_const(fromNow))
            row.append(n >= 0 ? values[n] : QVariant());
        byKey.insert(keyOf(row), row);
    }
    for (const DeltaChange &change : pending.changes) {
        if (change.kind == ChangeKind::Insert)
            continue;
        if (!inMasterRange(change.oldValues, range))
            continue;
        const auto found = byKey.constFind(keyOf(change.oldValues));
        stored.insert(change.id, found != byKey.constEnd() ? std::optional<Row>(*found) : std::nullopt);
    }
    return stored;
}

void MemTable::dropChange(quint32 id)
{
    cancel();
    m_deleted.removeIf([id](const Record &r) { return r.id == id; });
    const int currentRecord = m_current >= 0 ? m_view[m_current] : -1;
    const quint32 currentId = currentRecord >= 0 ? m_records[currentRecord].id : 0;
    m_records.removeIf([id](const Record &r) { return r.id == id && !r.inserted; });
    int keep = -1;
    for (int r = 0; r < m_records.size(); ++r) {
        if (m_records[r].id == currentId)
            keep = r;
    }
    rebuildView(keep);
    if (keep < 0)
        m_current = m_view.isEmpty() ? -1 : std::clamp(m_current, 0, int(m_view.size()) - 1);
    notifyReset();
}

void MemTable::restoreDeleted(quint32 id, const Row &stored)
{
    for (int d = 0; d < m_deleted.size(); ++d) {
        if (m_deleted[d].id != id)
            continue;
        Record record = m_deleted.takeAt(d);
        Row values = RowCodec::decodeRow(m_fields, record.original);
        int s = 0;
        for (int i = 0; i < m_fields.size(); ++i) {
            if (!isDataField(i))
                continue;
            if (s < stored.size())
                values[i] = stored[s];
            ++s;
        }
        recalculate(values);
        record.values = pack(values);
        record.original = record.values;
        record.modified = false;
        const int currentRecord = m_current >= 0 ? m_view[m_current] : -1;
        m_records.append(record);
        rebuildView(currentRecord);
        notifyReset();
        return;
    }
}

void MemTable::takeProcessed(const DatasetDelta &processed)
{
    QList<int> toTable;
    for (const FieldDef &f : processed.fields)
        toTable.append(fieldIndex(f.name));
    const int currentRecord = m_current >= 0 ? m_view[m_current] : -1;
    for (const DeltaChange &change : processed.changes) {
        if (change.status != ChangeStatus::Applied)
            continue;
        if (change.kind == ChangeKind::Delete) {
            m_deleted.removeIf([&](const Record &r) { return r.id == change.id; });
            continue;
        }
        for (Record &r : m_records) {
            if (r.id != change.id)
                continue;
            Row values = rowOf(r);
            for (int f = 0; f < toTable.size() && f < change.newValues.size(); ++f) {
                if (toTable[f] >= 0)
                    values[toTable[f]] = change.newValues[f];
            }
            recalculate(values);
            r.values = pack(values);
            r.inserted = r.modified = false;
            r.original = r.values;
        }
    }
    rebuildView(currentRecord);
    notifyReset();
}

void MemTable::takeSettled(const DatasetDelta &sent, const DatasetDelta &processed)
{
    QList<int> toTable;
    for (const FieldDef &f : processed.fields)
        toTable.append(fieldIndex(f.name));
    QHash<quint32, const Row *> carried;
    for (const DeltaChange &change : sent.changes)
        carried.insert(change.id, &change.newValues);
    const int currentRecord = m_current >= 0 && m_current < m_view.size() ? m_view[m_current] : -1;
    const auto same = [](const QVariant &a, const QVariant &b) {
        return isNullValue(a) ? isNullValue(b) : !isNullValue(b) && compareValues(a, b) == 0;
    };
    for (const DeltaChange &change : processed.changes) {
        if (change.status != ChangeStatus::Applied)
            continue;
        if (change.kind == ChangeKind::Delete) {
            m_deleted.removeIf([&](const Record &r) { return r.id == change.id; });
            continue;
        }
        const Row *sentRow = carried.value(change.id);
        for (int r = 0; r < m_records.size(); ++r) {
            Record &record = m_records[r];
            if (record.id != change.id)
                continue;
            // The stored row is what the server answered; a value changed here
            // since the delta was sent stays as changed, pending over it.
            const Row before = rowOf(record);
            Row stored = before;
            Row now = before;
            const bool editing = m_state == State::Edit && r == currentRecord;
            for (int f = 0; f < toTable.size() && f < change.newValues.size(); ++f) {
                const int t = toTable[f];
                if (t < 0)
                    continue;
                const QVariant &made = change.newValues[f];
                const QVariant was = sentRow && f < sentRow->size() ? sentRow->at(f) : made;
                stored[t] = made;
                if (same(now[t], was))
                    now[t] = made;
                if (editing && same(m_buffer[t], was))
                    m_buffer[t] = made;
            }
            recalculate(stored);
            recalculate(now);
            record.original = pack(stored);
            record.values = pack(now);
            record.inserted = false;
            record.modified = record.values != record.original;
            for (const QPointer<MemTable> &d : m_details) {
                if (d && d->isOpen())
                    d->relinkRowsOf(*this, before, stored);
            }
        }
    }
    rebuildView(currentRecord);
    notifyReset();
}

void MemTable::relinkRowsOf(const MemTable &master, const Row &before, const Row &after)
{
    QList<std::pair<int, int>> linked;  // detail field, master field
    for (int p = 0; p < m_detailFields.size(); ++p) {
        const int d = fieldIndex(m_detailFields[p]), m = master.fieldIndex(m_masterFields[p]);
        if (d < 0 || m < 0)
            return;
        if (compareValues(before[m], after[m]) != 0)
            linked.append({d, m});
    }
    if (linked.isEmpty())
        return;
    const auto relinked = [&](Row &row) {
        bool moved = false;
        for (const auto &[d, m] : linked) {
            if (!isNullValue(row[d]) && compareValues(row[d], before[m]) == 0) {
                row[d] = RowCodec::checkedValue(m_fields[d], after[m]);
                moved = true;
            }
        }
        return moved;
    };
    // Rows added here to a new master before its key came: they belong to the stored master.
    for (Record &r : m_records) {
        Row values = rowOf(r);
        if (relinked(values)) {
            recalculate(values);
            r.values = pack(values);
        }
    }
    if (m_state == State::Edit || m_state == State::Insert)
        relinked(m_buffer);
    rebuildView(m_current >= 0 && m_current < m_view.size() ? m_view[m_current] : -1);
    notifyReset();
}

bool MemTable::currentRowIsNew() const
{
    if (m_state == State::Insert)
        return true;
    return m_current >= 0 && m_current < m_view.size() && m_records[m_view[m_current]].inserted;
}

void MemTable::setMaster(MemTable *master, const QStringList &masterFields, const QStringList &detailFields)
{
    if (masterFields.size() != detailFields.size())
        throw DataError(QStringLiteral("master and detail field lists differ in length"));
    if (m_master)
        m_master->m_details.removeAll(this);
    m_master = master;
    m_masterFields = masterFields;
    m_detailFields = detailFields;
    if (master)
        master->m_details.append(this);
}

QList<std::pair<int, QVariant>> MemTable::masterRange() const
{
    // The master's current values of the linked fields; a field missing on
    // either side matches nothing.
    QList<std::pair<int, QVariant>> range;
    const bool onRow = m_master->currentRow() >= 0;
    for (int p = 0; p < m_detailFields.size(); ++p)
        range.append({fieldIndex(m_detailFields[p]), onRow ? m_master->value(m_masterFields[p]) : QVariant()});
    return range;
}

bool MemTable::inMasterRange(const Row &values, const QList<std::pair<int, QVariant>> &range)
{
    for (const auto &[d, masterValue] : range) {
        if (d < 0 || isNullValue(values[d]) || isNullValue(masterValue) || compareValues(values[d], masterValue) != 0)
            return false;
    }
    return true;
}

void MemTable::refetchDetails()
{
    for (const QPointer<MemTable> &d : m_details) {
        if (!d)
            continue;
        if (d->m_source && !d->m_logicalName.isEmpty()) {
            d->open();
        } else if (d->isOpen()) {
            d->rebuildView();
            d->m_current = d->m_view.isEmpty() ? -1 : 0;
            d->notifyReset();
        }
    }
}

bool MemTable::locate(const QStringList &fields, const QVariantList &values, bool caseInsensitive, bool partialKey)
{
    if (fields.size() != values.size())
        throw DataError(QStringLiteral("locate needs one value per field"));
    QList<int> indexes;
    QVariantList wanted;
    for (int i = 0; i < fields.size(); ++i) {
        const int f = requireField(fields[i]);
        indexes.append(f);
        wanted.append(isTextType(m_fields[f].type) ? QVariant(values[i].toString()) : RowCodec::checkedValue(m_fields[f], values[i]));
    }
    const auto matches = [&](const Row &row) {
        for (int i = 0; i < indexes.size(); ++i) {
            const QVariant &v = row[indexes[i]];
            if (isNullValue(wanted[i]) || isNullValue(v)) {
                if (isNullValue(wanted[i]) != isNullValue(v))
                    return false;
                continue;
            }
            if (isTextType(m_fields[indexes[i]].type)) {
                const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
                const QString text = v.toString(), key = wanted[i].toString();
                if (partialKey ? !text.startsWith(key, cs) : text.compare(key, cs) != 0)
                    return false;
            } else if (compareValues(v, wanted[i]) != 0) {
                return false;
            }
        }
        return true;
    };
    for (int row = 0; row < m_view.size(); ++row) {
        if (matches(rowOf(m_records[m_view[row]]))) {
            setCurrentRow(row);
            return true;
        }
    }
    return false;
}

void MemTable::setSort(const QList<SortKey> &keys)
{
    for (const SortKey &k : keys)
        requireField(k.field);
    m_sort = keys;
    rebuildView(m_current >= 0 ? m_view[m_current] : -1);
    notifyReset();
}

void MemTable::setFilter(const QString &text)
{
    LocalFilter parsed = LocalFilter::parse(text, m_fields);
    m_filter = std::move(parsed);
    m_filterText = text;
    if (m_filtered) {
        rebuildView(m_current >= 0 ? m_view[m_current] : -1);
        notifyReset();
    }
}

void MemTable::setFiltered(bool on)
{
    if (m_filtered == on)
        return;
    m_filtered = on;
    rebuildView(m_current >= 0 ? m_view[m_current] : -1);
    notifyReset();
}

ControlsDisabled::~ControlsDisabled()
{
    try {
        m_table->enableControls();
    } catch (const std::exception &error) {
        qCWarning(lcMemTable, "the details of %s did not follow it: %s", qPrintable(m_table->logicalName()), error.what());
    }
}

void MemTable::enableControls()
{
    if (m_disabled == 0 || --m_disabled > 0)
        return;
    notifyReset();
    emit currentRowChanged(m_current);
    refetchDetails();
}

void MemTable::rebuildView(int keepRecord)
{
    m_view.clear();
    m_view.reserve(m_records.size());
    const bool filtering = m_filtered && !m_filter.isEmpty();
    QList<std::pair<int, QVariant>> range;
    // Only the fields the filter and the master link look at are decoded.
    QList<bool> wanted(m_fields.size(), false);
    if (filtering) {
        wanted = m_filter.fieldsUsed();
        wanted.resize(m_fields.size());
    }
    if (m_master) {
        range = masterRange();
        for (const auto &[d, value] : std::as_const(range)) {
            if (d >= 0)
                wanted[d] = true;
        }
    }
    for (int i = 0; i < m_records.size(); ++i) {
        if (!filtering && !m_master) {
            m_view.append(i);
            continue;
        }
        const Row values = RowCodec::decodeFields(m_fields, m_records[i].values, wanted);
        if ((!m_master || inMasterRange(values, range)) && (!filtering || m_filter.matches(values)))
            m_view.append(i);
    }
    QList<std::pair<int, bool>> keys;
    for (const SortKey &k : m_sort) {
        const int f = fieldIndex(k.field);
        if (f >= 0)  // a field the current result lacks does not sort
            keys.append({f, k.ascending});
    }
    if (!keys.isEmpty()) {
        // Each row is decoded once for its sort keys, not once per comparison,
        // and its keys stand at its place in the view: a comparison looks
        // nothing up. Text keys compare as texts, without a variant's turns.
        const qsizetype n = m_view.size();
        const int keyCount = int(keys.size());
        std::vector<QVariant> values(std::size_t(n) * std::size_t(keyCount));
        std::vector<QString> texts(std::size_t(n) * std::size_t(keyCount));
        std::vector<char> kinds(std::size_t(n) * std::size_t(keyCount));  // 0 null, 1 text, 2 other
        for (qsizetype p = 0; p < n; ++p) {
            const QByteArray &bytes = m_records[m_view[p]].values;
            for (int k = 0; k < keyCount; ++k) {
                const std::size_t at = std::size_t(p) * std::size_t(keyCount) + std::size_t(k);
                const QVariant v = RowCodec::decodeValue(m_fields, bytes, keys[k].first);
                if (isNullValue(v)) {
                    kinds[at] = 0;
                } else if (v.typeId() == QMetaType::QString) {
                    kinds[at] = 1;
                    texts[at] = v.toString();
                } else {
                    kinds[at] = 2;
                    values[at] = v;
                }
            }
        }
        std::vector<int> order(static_cast<std::size_t>(n));
        for (qsizetype p = 0; p < n; ++p)
            order[std::size_t(p)] = int(p);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            for (int k = 0; k < keyCount; ++k) {
                const std::size_t x = std::size_t(a) * std::size_t(keyCount) + std::size_t(k);
                const std::size_t y = std::size_t(b) * std::size_t(keyCount) + std::size_t(k);
                int c;
                if (kinds[x] == 0 || kinds[y] == 0)
                    c = int(kinds[y] == 0) - int(kinds[x] == 0);
                else if (kinds[x] == 1 && kinds[y] == 1)
                    c = QString::compare(texts[x], texts[y], Qt::CaseSensitive);
                else
                    c = compareValues(kinds[x] == 1 ? QVariant(texts[x]) : values[x], kinds[y] == 1 ? QVariant(texts[y]) : values[y]);
                if (c != 0)
                    return keys[k].second ? c < 0 : c > 0;
            }
            return false;
        });
        QList<int> sorted;
        sorted.reserve(n);
        for (const int p : order)
            sorted.append(m_view[p]);
        m_view = std::move(sorted);
    }
    if (keepRecord >= 0) {
        const int at = int(m_view.indexOf(keepRecord));
        if (at >= 0) {
            m_current = at;
            return;
        }
    }
    m_current = m_view.isEmpty() ? -1 : std::clamp(m_current, 0, int(m_view.size()) - 1);
}

} // namespace zelkor::data
