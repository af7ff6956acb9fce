// Tables of rows as read, for compared saves.
#include "client/framework/data/rowsasread.h"

#include "client/framework/data/remotehelpers.h"

namespace zelkor::client {

// Rows are inserted and posted while the change log is off, so they form the baseline, and edits
// the caller makes on the returned table are logged as changes against it.
std::unique_ptr<data::MemTable> RowsAsRead(const QString &logicalName, const data::FieldList &fields,
                                           const QList<data::Row> &rows)
{
    auto table = std::make_unique<data::MemTable>();
    UseRemoteSource(*table, logicalName);
    table->setFields(fields);
    // Rows put in without the change log are rows as read: the save compares with them.
    table->setLogChanges(false);
    for (const data::Row &row : rows) {
        table->insert();
        // A row shorter than the field list leaves its trailing fields unset; surplus values are
        // ignored.
        for (int i = 0; i < fields.size() && i < row.size(); ++i)
            table->setValue(i, row[i]);
        table->post();
    }
    table->setLogChanges(true);
    return table;
}

// With read {A, B} and edited {B, C}, A is deleted, C inserted and B left without a change. Codes
// are matched as exact text, so "07" does not match "7".
std::unique_ptr<data::MemTable> SetChanges(const QString &logicalName, const QString &ownerField, int ownerId,
                                           const data::FieldDef &member, const QStringList &read,
                                           const QStringList &edited)
{
    const data::FieldList fields{{ownerField, data::FieldType::Integer}, member};
    QList<data::Row> rows;
    for (const QString &code : read)
        rows.append({ownerId, code});
    std::unique_ptr<data::MemTable> table = RowsAsRead(logicalName, fields, rows);
    // Table row i holds read[i]; going from the last row down keeps that true for the rows still
    // to be visited after a deletion.
    for (int row = table->rowCount() - 1; row >= 0; --row) {
        if (edited.contains(read[row]))
            continue;
        table->setCurrentRow(row);
        table->deleteCurrent();
    }
    for (const QString &code : edited) {
        if (read.contains(code))
            continue;
        table->insert();
        table->setValue(0, ownerId);
        table->setValue(1, code);
        table->post();
    }
    return table;
}

} // namespace zelkor::client
