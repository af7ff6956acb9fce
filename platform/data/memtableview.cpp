// Memory table: the view of its rows, the cursor's rows that the master
// link and the local filter let through, in the sort's order; finding a row.
#include "platform/data/memtable.h"
#include "platform/data/dataerror.h"


#include <algorithm>
#include <vector>

namespace zelkor::data {

// Decides which records are visible and in what order, and moves the cursor to a row by its
// values. The setters for sort and filter store their setting, let rebuildView fill m_view, and
// then announce a reset. m_view holds positions in m_records, so sorting and filtering never move
// a record. The setters pass on the current record's position, taken from the old view, so that
// the cursor stays on the same record. locate searches the finished view from its first row and
// leaves the cursor alone when nothing matches.
bool MemTable::locate(const QStringList &fields, const QVariantList &values, bool caseInsensitive, bool partialKey)
{
    if (fields.size() != values.size())
        throw DataError(QStringLiteral("locate needs one value per field"));
    QList<int> indexes;
    QVariantList wanted;
    for (int i = 0; i < fields.size(); ++i) {
        const int f = requireField(fields[i]);
        indexes.append(f);
        // Each wanted value is brought to its field's form once, before the scan, so the
        // comparison does not convert it again for every row.
        wanted.append(isTextType(m_fields[f].type) ? QVariant(values[i].toString()) : RowCodec::checkedValue(m_fields[f], values[i]));
    }
    const auto matches = [&](const Row &row) {
        for (int i = 0; i < indexes.size(); ++i) {
            const QVariant &v = row[indexes[i]];
            // An empty value matches only an empty value. Such a field is then settled, and the
            // loop goes on to the next one.
            if (isNullValue(wanted[i]) || isNullValue(v)) {
                if (isNullValue(wanted[i]) != isNullValue(v))
                    return false;
                continue;
            }
            if (isTextType(m_fields[indexes[i]].type)) {
                const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
                const QString text = v.toString(), key = wanted[i].toString();
                // With partialKey a text only has to begin with the key, so "Mei" finds "Meier".
                // Fields of other types must be equal whatever partialKey says.
                if (partialKey ? !text.startsWith(key, cs) : text.compare(key, cs) != 0)
                    return false;
            } else if (compareValues(v, wanted[i]) != 0) {
                return false;
            }
        }
        return true;
    };
    // Only visible rows are searched: one hidden by the filter or the master link is not found.
    // With no fields given, the first visible row matches.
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
    // All names are checked before m_sort changes, so an unknown field leaves the old sort in
    // force.
    for (const SortKey &k : keys)
        requireField(k.field);
    m_sort = keys;
    rebuildView(m_current >= 0 ? m_view[m_current] : -1);
    notifyReset();
}

void MemTable::setFilter(const QString &text)
{
    // Parsed into a local first: a text that throws leaves both the old filter and its text in
    // place. The text is kept because a read that changes the fields has to parse it again.
    LocalFilter parsed = LocalFilter::parse(text, m_fields);
    m_filter = std::move(parsed);
    m_filterText = text;
    // While filtering is off the new filter is only stored; setFiltered builds the view when it is
    // switched on.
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

void MemTable::rebuildView(int keepRecord)
{
    // Works in three steps: choose the records, sort them, then place the cursor. keepRecord is a
    // position in m_records, not a view row. If the new view is 4, 1, 3 and keepRecord is 3, the
    // current row becomes 2.
    m_view.clear();
    m_view.reserve(m_records.size());
    const bool filtering = m_filtered && !m_filter.isEmpty();
    QList<std::pair<int, QVariant>> range;
    // Only the fields the filter and the master link look at are decoded.
    QList<bool> wanted(m_fields.size(), false);
    if (filtering) {
        wanted = m_filter.fieldsUsed();
        // Brought to the length of the field list, because the master link below marks its own
        // fields in it by index.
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
        // With neither filter nor master every record is visible, so nothing needs decoding.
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
                // The arrays are flat, one block of keys per row: with 2 keys, key 1 of row 3
                // stands at 3 * 2 + 1 = 7.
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
        // Sorts places in the unsorted view, not record numbers, since the key arrays are laid out
        // by those places. The result is turned back into record positions afterwards.
        std::vector<int> order(static_cast<std::size_t>(n));
        for (qsizetype p = 0; p < n; ++p)
            order[std::size_t(p)] = int(p);
        // Stable, so rows with equal keys keep the order of their records.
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
        // The record may have been filtered out; the cursor then falls through to the clamp below.
        const int at = int(m_view.indexOf(keepRecord));
        if (at >= 0) {
            m_current = at;
            return;
        }
    }
    // Keeps the row number where it fits: row 7 in a view of 5 rows becomes 4, and -1 becomes 0 as
    // soon as there is a row.
    m_current = m_view.isEmpty() ? -1 : std::clamp(m_current, 0, int(m_view.size()) - 1);
}

} // namespace zelkor::data
