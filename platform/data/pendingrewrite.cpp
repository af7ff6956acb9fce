// The conflict road's moves on a table's pending changes (pendingrewrite.h):
// they reach into the table's compact records, which is why the table names
// PendingRewrite its friend; nothing else of the table's inside is touched.
#include "platform/data/pendingrewrite.h"

#include "platform/data/memtable.h"
#include "platform/data/rowcodec.h"

#include <algorithm>

namespace zelkor::data {

// Settles pending changes against what is stored on the server now. storedOfPending reads the
// present rows and files them under the change's id; the other functions use that id to give a
// change a new base, drop it, bring a deleted row back, or turn a changed row into a new one. Rows
// passed in hold data fields only, in field order, so calculated fields are worked out again
// before packing. Functions that add, remove or renew records rebuild the view and announce a
// reset. The free functions at the end are the way in from outside.
struct PendingRewrite {
    static void rebaseChange(MemTable &t, quint32 id, const Row &stored, const Row &values);
    static bool turnIntoInsert(MemTable &t, quint32 id);
    static bool turnCurrentIntoInsert(MemTable &t);
    static void renewRecord(MemTable &t, int record, const QList<std::pair<int, QVariant>> &links);
    static void renewRowsOf(MemTable &t, const MemTable &master, const Row &before, const Row &after);
    static std::optional<QHash<quint32, std::optional<Row>>> storedOfPending(MemTable &t);
    static void dropChange(MemTable &t, quint32 id);
    static void restoreDeleted(MemTable &t, quint32 id, const Row &stored);
};

void PendingRewrite::rebaseChange(MemTable &t, quint32 id, const Row &stored, const Row &values)
{
    // A pending delete: the row goes as it is stored now.
    for (MemTable::Record &record : t.m_deleted) {
        if (record.id != id)
            continue;
        Row original = RowCodec::decodeRow(t.m_fields, record.original);
        // Counts data fields only, while i counts all fields. For fields A, B, C with B
        // calculated, stored values 1, 2 go to A and C. If stored is shorter, the remaining fields
        // keep what they had.
        int d = 0;
        for (int i = 0; i < t.m_fields.size(); ++i) {
            if (t.isDataField(i) && d < stored.size())
                original[i] = stored[d++];
        }
        t.recalculate(original);
        record.original = t.pack(original);
        return;
    }
    for (int r = 0; r < t.m_records.size(); ++r) {
        MemTable::Record &record = t.m_records[r];
        // An inserted row has no original on the server, so there is nothing to base it on anew.
        if (record.id != id || record.inserted)
            continue;
        // Two rows are rebuilt side by side: the original takes what is stored now, the current
        // one takes the values to be kept. The difference between them is what remains pending.
        Row original = RowCodec::decodeRow(t.m_fields, record.original);
        Row current = t.rowOf(record);
        int d = 0;
        for (int i = 0; i < t.m_fields.size(); ++i) {
            if (!t.isDataField(i))
                continue;
            if (d < stored.size())
                original[i] = stored[d];
            if (d < values.size())
                current[i] = values[d];
            ++d;
        }
        t.recalculate(original);
        t.recalculate(current);
        record.original = t.pack(original);
        record.values = t.pack(current);
        // Set without comparing the two rows, so the change stays pending even if they are now
        // equal.
        record.modified = true;
        t.notifyRow(int(t.m_view.indexOf(r)));
        return;
    }
}

bool PendingRewrite::turnIntoInsert(MemTable &t, quint32 id)
{
    for (int r = 0; r < t.m_records.size(); ++r) {
        const MemTable::Record &record = t.m_records[r];
        // Only a stored row with a pending change qualifies. Any other id ends in false, with the
        // table untouched.
        if (record.id != id || record.inserted || !record.modified)
            continue;
        renewRecord(t, r, {});
        // The renewed record may have new key values and so another place in the view; the cursor
        // follows the record.
        t.rebuildView(t.m_current >= 0 && t.m_current < t.m_view.size() ? t.m_view[t.m_current] : -1);
        t.notifyReset();
        return true;
    }
    return false;
}

bool PendingRewrite::turnCurrentIntoInsert(MemTable &t)
{
    // Posting first moves the values of an edit under way into the record. The record's position
    // is read only afterwards, as posting can change the view.
    t.post();
    if (t.m_current < 0 || t.m_records[t.m_view[t.m_current]].inserted)
        return false;
    const int record = t.m_view[t.m_current];
    renewRecord(t, record, {});
    t.rebuildView(record);
    t.notifyReset();
    return true;
}

// The record becomes a new row: fresh temporary keys where the server
// generates them (a new row keeps its own), links set to its master's new
// key, then its own detail rows follow it.
void PendingRewrite::renewRecord(MemTable &t, int record, const QList<std::pair<int, QVariant>> &links)
{
    // The old values are needed to the end, because the detail rows are still linked by the old
    // key.
    const Row before = t.rowOf(t.m_records[record]);
    Row values = before;
    if (!t.m_records[record].inserted) {
        for (int i = 0; i < t.m_fields.size(); ++i) {
            // Each generated field takes its own number from a counter that runs downwards: at -5
            // the first field gets -5 and the next -6.
            if (t.m_fields[i].has(FieldGenerated) && t.isDataField(i))
                values[i] = convertToFieldType(t.m_nextTemporaryKey--, t.m_fields[i].type);
        }
    }
    // Applied after the generated keys, so where a field is both, the master's new key wins.
    for (const auto &[field, value] : links)
        values[field] = RowCodec::checkedValue(t.m_fields[field], value);
    if (t.m_newRecordPreparer)
        t.m_newRecordPreparer(values);
    t.recalculate(values);
    MemTable::Record &r = t.m_records[record];
    r.values = t.pack(values);
    // Without an original and with inserted set, the record counts as a new row and no longer as a
    // change to a stored one.
    r.original = QByteArray();
    r.inserted = true;
    r.modified = false;
    // Goes down the whole chain: renewRowsOf renews each matching detail row through this
    // function, which then turns to that row's own details. Details that are closed or destroyed
    // are passed over.
    for (const QPointer<MemTable> &d : t.m_details) {
        if (d && d->isOpen())
            renewRowsOf(*d, t, before, values);
    }
}

void PendingRewrite::renewRowsOf(MemTable &t, const MemTable &master, const Row &before, const Row &after)
{
    QList<std::pair<int, int>> linked;  // detail field, master field
    for (int p = 0; p < t.m_detailFields.size(); ++p) {
        const int d = t.fieldIndex(t.m_detailFields[p]), m = master.fieldIndex(t.m_masterFields[p]);
        // If one link field is missing on either side, no row can be matched by the full key, so
        // nothing is changed.
        if (d < 0 || m < 0)
            return;
        linked.append({d, m});
    }
    const auto belongs = [&](const Row &row) {
        for (const auto &[d, m] : linked) {
            // An empty link value belongs to no master row. The check on linked below serves the
            // same end: without link fields every row would otherwise count as belonging.
            if (isNullValue(row[d]) || isNullValue(before[m]) || compareValues(row[d], before[m]) != 0)
                return false;
        }
        return !linked.isEmpty();
    };
    QList<std::pair<int, QVariant>> links;
    for (const auto &[d, m] : linked)
        links.append({d, after[m]});
    // Takes every held row of the old master, changed or not. If the master's key goes from 7 to
    // -5, all rows with 7 become new rows with -5.
    for (int r = 0; r < t.m_records.size(); ++r) {
        if (belongs(t.rowOf(t.m_records[r])))
            renewRecord(t, r, links);
    }
    // These deletes concern rows under the master's old key, and the new master row has no stored
    // rows to delete.
    t.m_deleted.removeIf([&](const MemTable::Record &r) { return belongs(RowCodec::decodeRow(t.m_fields, r.original)); });
    if (t.m_state == MemTable::State::Edit || t.m_state == MemTable::State::Insert) {
        // A row being edited lives in the buffer, not in the record. Without this, posting it
        // would write the old link back.
        for (const auto &[d, m] : linked)
            if (compareValues(t.m_buffer[d], before[m]) == 0)
                t.m_buffer[d] = RowCodec::checkedValue(t.m_fields[d], after[m]);
    }
    const int current = t.m_current >= 0 && t.m_current < t.m_view.size() ? t.m_view[t.m_current] : -1;
    t.rebuildView(current);
    t.notifyReset();
}

std::optional<QHash<quint32, std::optional<Row>>> PendingRewrite::storedOfPending(MemTable &t)
{
    // Gives no result at all when the table has no key fields. Otherwise the result has an entry
    // for each update or delete that was judged: the stored row, or an empty optional if the key
    // is no longer found. Changes that were not judged have no entry.
    const DatasetDelta pending = t.delta();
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
    if (t.m_master) {
        // The range counts fields by the table's list, but the changes hold their values by the
        // delta's, so each position is looked up again by name.
        for (const auto &[d, value] : t.masterRange())
            range.append({d < 0 ? -1 : zelkor::data::fieldIndex(pending.fields, t.m_fields[d].name), value});
    }
    QHash<quint32, std::optional<Row>> stored;
    // The rows are read into a table of their own, so the pending changes in t are not disturbed.
    MemTable now;
    // The prepared read already knows its source, yet fetch refuses a table that has none. As this
    // table has no statement, openWith passes the read straight on to fetch.
    now.setDataSource(t.m_source);
    now.openWith(t.openRead());
    // Reorders the rows just read into the delta's field order, so that one set of key positions
    // serves both sides. A field the read lacks becomes an empty value.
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
    for (const MemTable::Record &r : std::as_const(now.m_records)) {
        const Row values = now.rowOf(r);
        Row row;
        for (int n : std::as_const(fromNow))
            row.append(n >= 0 ? values[n] : QVariant());
        byKey.insert(keyOf(row), row);
    }
    for (const DeltaChange &change : pending.changes) {
        if (change.kind == ChangeKind::Insert)
            continue;
        if (!MemTable::inMasterRange(change.oldValues, range))
            continue;
        // Looked up by the old values, because a change to the key itself is not yet known to the
        // server.
        const auto found = byKey.constFind(keyOf(change.oldValues));
        stored.insert(change.id, found != byKey.constEnd() ? std::optional<Row>(*found) : std::nullopt);
    }
    return stored;
}

void PendingRewrite::dropChange(MemTable &t, quint32 id)
{
    // Ends an edit or insert under way before records are removed and positions shift.
    t.cancel();
    // Forgets a pending delete without putting the row back among the records; restoreDeleted is
    // the function that does that.
    t.m_deleted.removeIf([id](const MemTable::Record &r) { return r.id == id; });
    const int currentRecord = t.m_current >= 0 ? t.m_view[t.m_current] : -1;
    // The cursor's record is remembered by id, since removing a record shifts those after it: when
    // record 2 goes, record 5 becomes 4.
    const quint32 currentId = currentRecord >= 0 ? t.m_records[currentRecord].id : 0;
    // A changed row leaves the table altogether; it does not go back to its original values.
    // Inserted rows are spared.
    t.m_records.removeIf([id](const MemTable::Record &r) { return r.id == id && !r.inserted; });
    int keep = -1;
    for (int r = 0; r < t.m_records.size(); ++r) {
        if (t.m_records[r].id == currentId)
            keep = r;
    }
    t.rebuildView(keep);
    if (keep < 0)
        t.m_current = t.m_view.isEmpty() ? -1 : std::clamp(t.m_current, 0, int(t.m_view.size()) - 1);
    t.notifyReset();
}

void PendingRewrite::restoreDeleted(MemTable &t, quint32 id, const Row &stored)
{
    for (int d = 0; d < t.m_deleted.size(); ++d) {
        if (t.m_deleted[d].id != id)
            continue;
        // Taking the record out of m_deleted withdraws the delete.
        MemTable::Record record = t.m_deleted.takeAt(d);
        Row values = RowCodec::decodeRow(t.m_fields, record.original);
        int s = 0;
        for (int i = 0; i < t.m_fields.size(); ++i) {
            if (!t.isDataField(i))
                continue;
            if (s < stored.size())
                values[i] = stored[s];
            ++s;
        }
        t.recalculate(values);
        record.values = t.pack(values);
        // Original and values are made equal and modified is cleared, so the row comes back with
        // nothing pending.
        record.original = record.values;
        record.modified = false;
        const int currentRecord = t.m_current >= 0 ? t.m_view[t.m_current] : -1;
        // Appended at the end, so the position of the cursor's record taken just above still
        // holds.
        t.m_records.append(record);
        t.rebuildView(currentRecord);
        t.notifyReset();
        return;
    }
}

// The outer optional is empty when the table has no key fields, an inner one when the row is no
// longer found in the store.
std::optional<QHash<quint32, std::optional<Row>>> StoredOfPending(MemTable &table)
{
    return PendingRewrite::storedOfPending(table);
}

void RebaseChange(MemTable &table, quint32 id, const Row &stored, const Row &values)
{
    PendingRewrite::rebaseChange(table, id, stored, values);
}

// Also ends an edit under way and announces a reset when no change has this id.
void DropChange(MemTable &table, quint32 id)
{
    PendingRewrite::dropChange(table, id);
}

void RestoreDeleted(MemTable &table, quint32 id, const Row &stored)
{
    PendingRewrite::restoreDeleted(table, id, stored);
}

bool TurnIntoInsert(MemTable &table, quint32 id)
{
    return PendingRewrite::turnIntoInsert(table, id);
}

// Unlike TurnIntoInsert, this does not ask for a pending change: an unchanged stored row is turned
// as well. It returns false when there is no current row or it is already new.
bool TurnCurrentIntoInsert(MemTable &table)
{
    return PendingRewrite::turnCurrentIntoInsert(table);
}

} // namespace zelkor::data
