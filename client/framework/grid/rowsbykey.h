#pragma once
// RowsByKey: the rows a view of a memory table stands on (its current row and
// the rows chosen in it), held by the values of their key fields, so that a
// read which replaces the rows can be followed by the same records current
// and chosen, wherever they stand now. A record the read did not bring back
// is simply not chosen.

#include <QStringList>

class QItemSelectionModel;

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

class RowsByKey
{
public:
    RowsByKey() = default;
    // The rows now: the table's current row, and the rows chosen in selection
    // (a view over the table's rows; null: the current row alone). keyFields
    // name a row (the fields the table lacks are left out); none left: the
    // table's own key fields; none of those either (a query's rows): all its
    // values but long texts and blobs.
    RowsByKey(const data::MemTable *table, const QItemSelectionModel *selection, const QStringList &keyFields);

    bool isEmpty() const { return m_current.isEmpty() && m_chosen.isEmpty(); }
    // The same records current and chosen in the table's rows now (the
    // current one, else the first chosen one that is still there, current).
    // A failed read of the table's details on the new current row passes on
    // after the rows are chosen. True when a record held is current again.
    bool restore(data::MemTable *table, QItemSelectionModel *selection) const;

private:
    QStringList m_fields;
    QString m_current;      // the current row's key; empty: none
    QStringList m_chosen;   // the chosen rows' keys, top to bottom
};

} // namespace zelkor::client
