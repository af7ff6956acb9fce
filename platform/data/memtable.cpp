// Memory table: rows, cursor, editing, change log, deltas and their sending,
// master and detail (reading in memtableread.cpp, the view in memtableview.cpp).
#include "platform/data/memtable.h"

#include "platform/data/dataerror.h"
#include "platform/data/tablestream.h"

#include <QLoggingCategory>
#include <QSet>

#include <algorithm>

namespace zelkor::data {

namespace {

// Holds a result set as packed rows with a cursor over a view of them, and keeps track of what the
// user changed. Edits go into a decoded buffer; post packs it back into the record and marks the
// record inserted or modified, keeping the original bytes beside it. Those marks and the list of
// deleted rows become a delta, which is sent together with the deltas of detail tables, and the
// answer is merged back by record id. m_current indexes m_view, whose entries index m_records, so
// the view must be rebuilt after records change. Moving the cursor makes the detail tables follow.
Q_LOGGING_CATEGORY(lcMemTable, "zelkor.data")

} // namespace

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

// Refuses a closed table as well as one in Edit or Insert.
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
    // The state itself changes even while controls are disabled; only the signal is held back.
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
    // Calculated fields always follow the stream's own, in the order they were added; recalculate
    // finds them by that position.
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
    // Packed rows can be read only with the field list they were packed by, so the table is closed
    // before the list changes.
    close();
    takeFields(fields);
    ++m_readCount;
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
        // The stored bytes were packed before the new field joined m_fields, so they are decoded
        // without its last entry and then widened by one value.
        Row values = RowCodec::decodeRow(m_fields.mid(0, m_fields.size() - 1), r.values);
        values.resize(m_fields.size());
        recalculate(values);
        r.values = pack(values);
        if (!r.inserted && !r.modified)
            r.original = r.values;
    }
    notifyReset();
}

// Fills the calculated values at the end of a row, which must already have one value per field.
// With 7 fields of which 2 are calculated, they are written to indexes 5 and 6, in that order. A
// result that does not convert to the field's type becomes NULL.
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
    // An inserted row has no original, since there is no stored row to compare it with; any other
    // row starts out equal to its original.
    if (!inserted)
        r.original = r.values;
    m_records.append(std::move(r));
}

// Takes a row still in packed form without copying it. The bytes must stay alive as long as the
// record and already have the layout of m_fields, because nothing is recalculated here.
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
    // Records go before m_heldBytes, because their values may point into those bytes.
    m_records.clear();
    m_deleted.clear();
    m_view.clear();
    m_current = -1;
    m_heldBytes.clear();
    m_readStamp = {};
    m_rowsScope.clear();
}

// Names are compared ignoring case; a second call replaces the value and keeps the spelling first
// given.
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

void MemTable::setCurrentRow(int row)
{
    // An open edit is posted before the cursor moves. If post throws, for example on an empty
    // required field, the cursor stays and the edit remains open.
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    // Computed after post, which may have changed the view. In a view of 5 rows, next() on row 4
    // asks for 5 and gets 4, so nothing is signalled; an empty view has -1.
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
    // While controls are disabled the details do not follow either; enableControls catches up on
    // both.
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
    // Outside the view or the field list the answer is an invalid QVariant, the same as NULL.
    if (row < 0 || row >= m_view.size() || field < 0 || field >= m_fields.size())
        return {};
    // The row being edited shows its unposted values. A row being inserted is not in the view yet
    // and is read through insertedValue.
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
    // Editing works on a decoded copy, so the record stays untouched until post and cancel has
    // only to drop the buffer.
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
        // A provisional key counting downwards keeps new rows apart until the answer brings the
        // real one, and lets detail rows refer to a new master meanwhile.
        if (f.has(FieldGenerated) && isNumericType(f.type))
            m_buffer[i] = convertToFieldType(m_nextTemporaryKey--, f.type);
    }
    if (m_master) {
        // A new detail row is linked to the master's current row by copying its key values; a
        // linked field that does not exist throws here, before the state changes.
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
    // Checked before edit() starts, so a refused field does not leave the table in Edit.
    if (f.has(FieldClientOnly))
        throw DataError(QStringLiteral("field %1 is calculated and cannot be set").arg(f.name));
    if (m_state == State::Browse)
        edit();
    if (m_state != State::Edit && m_state != State::Insert)
        throw DataError(QStringLiteral("field %1 cannot be set while the table is closed").arg(f.name));
    m_buffer[field] = RowCodec::checkedValue(f, value);
    // Calculated fields follow each change at once, not only after post.
    recalculate(m_buffer);
    if (m_state == State::Edit)
        notifyRow(m_current);
    else if (!controlsDisabled())
        emit insertedRowChanged();
}

// Writes the buffer into the record list and returns to Browse. When a required value is missing
// it throws before anything is changed, so the buffer and the state survive and the user can go on
// editing.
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
        // Without change logging the new row counts as already stored and never enters a delta.
        appendRecord(std::move(m_buffer), m_logChanges);
        record = int(m_records.size()) - 1;
    } else {
        record = m_view[m_current];
        Record &r = m_records[record];
        r.values = pack(m_buffer);
        if (!m_logChanges) {
            r.original = r.values;
            // Its original is overwritten too, so the edit leaves nothing pending.
            m_readStamp = {};  // a row that is no stored one: no read stands for the table's rows
        } else if (!r.inserted)
            r.modified = true;
    }
    m_buffer.clear();
    // The state leaves Edit before the view is rebuilt and listeners are told, because value()
    // would otherwise read the buffer just emptied.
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
    // Unposted values of the row are dropped first; requireBrowse then refuses only a closed
    // table.
    cancel();
    requireBrowse("delete");
    if (m_current < 0)
        throw DataError(QStringLiteral("there is no row to delete"));
    const int record = m_view[m_current];
    // A row that was only inserted here is unknown to the source, so it disappears without a
    // delete being sent.
    if (m_logChanges && !m_records[record].inserted)
        m_deleted.append(m_records[record]);
    m_records.removeAt(record);
    const int keep = m_current;
    rebuildView();
    // The cursor keeps its position, so the following row moves under it. Deleting row 4 of 5
    // leaves 4 rows and gives min(4, 3) = 3.
    m_current = m_view.isEmpty() ? -1 : std::min(keep, int(m_view.size()) - 1);
    notifyReset();
    // Called even when the index is unchanged, since a different row now stands there and the
    // details must follow it.
    afterCurrentChanged();
}

// Looks at posted changes of this table only; an open edit and the detail tables are not counted.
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
            // The original holds the row as last read or applied, so putting it back undoes every
            // post since then.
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

// Builds the changes from the record marks: inserts and updates in record order, then deletes.
// Each change carries its record id, by which the answer finds the row again, and its values are
// cut down to the fields listed in the delta.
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
        // Tested before modified, so a row that is new to the source goes out as an insert with
        // its latest values.
        if (r.inserted)
            delta.changes.append({r.id, ChangeKind::Insert, ChangeStatus::Pending, {}, {}, project(decoded(r.values))});
        else if (r.modified)
            delta.changes.append({r.id, ChangeKind::Update, ChangeStatus::Pending, {}, project(decoded(r.original)),
                                  project(decoded(r.values))});
    }
    // A delete sends the original values, not later edits, because those describe the row as the
    // source knows it.
    for (const Record &r : m_deleted)
        delta.changes.append({r.id, ChangeKind::Delete, ChangeStatus::Pending, {}, project(decoded(r.original)), {}});
    return delta;
}

// Adds this table before its details, at every depth, so a master's delta precedes those of its
// details. The two lists grow together: owners[i] is the table that deltas[i] came from.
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

void MemTable::applyUpdates()
{
    applyTogether({this});
}

void MemTable::collectToSend(const QList<MemTable *> &tables, QList<DatasetDelta> *deltas,
                             QList<const MemTable *> *owners)
{
    // All edits are posted before the first delta is built, so a post that throws leaves nothing
    // collected.
    for (MemTable *table : tables) {
        table->post();
        for (const QPointer<MemTable> &d : table->m_details) {
            if (d)
                d->post();
        }
    }
    for (const MemTable *table : tables)
        table->collectDetailDeltas(deltas, owners);
}

// Lists the tables with changes to send, details included. It posts open edits on the way, so it
// alters state and can throw like post.
QList<MemTable *> MemTable::pendingIn(const QList<MemTable *> &tables)
{
    QList<DatasetDelta> deltas;
    QList<const MemTable *> owners;
    collectToSend(tables, &deltas, &owners);
    QList<MemTable *> pending;
    for (const MemTable *owner : std::as_const(owners))
        pending.append(const_cast<MemTable *>(owner));
    return pending;
}

// Sends the changes of all given tables and their details in one call and hands each answered
// delta back to its table. With nothing pending the source is not called.
void MemTable::applyTogether(const QList<MemTable *> &tables)
{
    QList<DatasetDelta> deltas;
    QList<const MemTable *> owners;
    collectToSend(tables, &deltas, &owners);
    if (deltas.isEmpty())
        return;
    // The first table with changes provides the source for the whole batch.
    DataSource *source = owners.first()->m_source;
    if (!source)
        throw DataError(QStringLiteral("%1 has no data source to apply its changes to").arg(owners.first()->m_logicalName));
    QList<DatasetDelta> processed;
    try {
        processed = DeltaCodec::decode(source->updateData(DeltaCodec::encode(deltas)));
    } catch (const std::exception &failure) {
        // Sent, its answer lost: the tables still there take it when it is settled.
        QList<QPointer<MemTable>> settling;
        // Guarded pointers, because a table may be destroyed before the late answer comes; the
        // deltas are captured by value to compare against then.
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
            // Signalled in a second pass, so a listener finds every table of the batch already
            // merged.
            for (const QPointer<MemTable> &table : settling) {
                if (table)
                    emit table->settled();
            }
        });
        // The caller still sees the failure; until an answer is taken the changes stay pending.
        throw;
    }
    // Answers are matched to tables by position, so a differing count is refused before any table
    // takes one.
    if (processed.size() != deltas.size())
        throw DataError(QStringLiteral("the processed delta does not answer the delta sent"));
    for (int i = 0; i < processed.size(); ++i)
        const_cast<MemTable *>(owners[i])->takeProcessed(processed[i]);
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
    // Builds the complete delta to find one change, so the cost grows with the table.
    for (const DeltaChange &change : delta().changes) {
        if (change.id == id)
            return change;
    }
    return std::nullopt;
}

// Merges an answer received directly. Only applied changes are taken; the others stay pending. An
// inserted row with key -1 answered with 57 gets 57, loses its marks, and its values become the
// new original.
void MemTable::takeProcessed(const DatasetDelta &processed)
{
    QList<int> toTable;
    // Fields are matched by name, since the answer's positions need not be the table's; a name not
    // found gives -1 and is skipped below.
    for (const FieldDef &f : processed.fields)
        toTable.append(fieldIndex(f.name));
    // The cursor is remembered as a record index, which stays valid because no entry of m_records
    // is removed or moved here.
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

// Merges a late answer, during which the user may have gone on working. For every field three
// values meet: what was sent, what the server made of it, and what stands here now. If 5 was sent
// and 7 came back, a 5 still here becomes 7, while a 9 typed since stays and leaves the row
// modified over an original of 7.
void MemTable::takeSettled(const DatasetDelta &sent, const DatasetDelta &processed)
{
    QList<int> toTable;
    for (const FieldDef &f : processed.fields)
        toTable.append(fieldIndex(f.name));
    QHash<quint32, const Row *> carried;
    // Points into sent, which outlives this call.
    for (const DeltaChange &change : sent.changes)
        carried.insert(change.id, &change.newValues);
    const int currentRecord = m_current >= 0 && m_current < m_view.size() ? m_view[m_current] : -1;
    const auto same = [](const QVariant &a, const QVariant &b) {
        // NULL is sorted out first, because compareValues takes only non-null values.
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
                // Without a sent value the server's own serves for comparison, so a value that
                // differs from it stays.
                const QVariant was = sentRow && f < sentRow->size() ? sentRow->at(f) : made;
                stored[t] = made;
                if (same(now[t], was))
                    now[t] = made;
                // The open edit buffer is merged by the same rule, otherwise its post would bring
                // the values from before the answer back.
                if (editing && same(m_buffer[t], was))
                    m_buffer[t] = made;
            }
            recalculate(stored);
            recalculate(now);
            record.original = pack(stored);
            record.values = pack(now);
            record.inserted = false;
            // Compares packed bytes: the row stays pending only if something differs from the
            // stored row.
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

// Moves detail rows from a master's old key to its new one. When the master's key went from -1 to
// 57, rows linked to -1 now carry 57. Only link fields whose value changed take part, and a
// missing link field ends the call without changes.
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
    // A detail row still being typed sits only in the buffer, so it is relinked separately.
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

// Records the link on both sides, leaving the previous master first; a null master only detaches.
// No rows are read or reset here.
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
    // The master must be set; without a current row every linked value is NULL and so no detail
    // row matches.
    const bool onRow = m_master->currentRow() >= 0;
    for (int p = 0; p < m_detailFields.size(); ++p)
        range.append({fieldIndex(m_detailFields[p]), onRow ? m_master->value(m_masterFields[p]) : QVariant()});
    return range;
}

bool MemTable::inMasterRange(const Row &values, const QList<std::pair<int, QVariant>> &range)
{
    for (const auto &[d, masterValue] : range) {
        // NULL never links, not even to NULL. An empty range lets every row through.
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
        // A detail with its own source is opened again for the new master row; one that only holds
        // rows in memory filters them anew and starts at its first row.
        if (d->m_source && !d->m_logicalName.isEmpty()) {
            d->open();
        } else if (d->isOpen()) {
            d->rebuildView();
            d->m_current = d->m_view.isEmpty() ? -1 : 0;
            d->notifyReset();
        }
    }
}

ControlsDisabled::~ControlsDisabled()
{
    // Reopening a detail may throw, and an exception leaving a destructor would end the program,
    // so it is logged instead.
    try {
        m_table->enableControls();
    } catch (const std::exception &error) {
        qCWarning(lcMemTable, "the details of %s did not follow it: %s", qPrintable(m_table->logicalName()), error.what());
    }
}

void MemTable::enableControls()
{
    // Calls nest: going from 2 to 1 does nothing yet, and only reaching 0 lets the signals out. An
    // extra call at 0 is ignored, so the count never goes below zero.
    if (m_disabled == 0 || --m_disabled > 0)
        return;
    // Which signals were held back is not recorded, so listeners are told to reload everything and
    // the details follow even if the cursor did not move.
    notifyReset();
    emit currentRowChanged(m_current);
    refetchDetails();
}

} // namespace zelkor::data
