#pragma once
// A customer whose state a save turned into 成交客户 is pushed to the outside
// business web service as JSON: one member per field of the customer row.

#include <QByteArray>
#include <QString>

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

// The pushed JSON of the table's current row (compact, one member per field).
QByteArray ClientJson(const data::MemTable *table);
// Pushes the saved customer of the table when its state became 成交客户 (it was
// loadedState before the save); reports its own failure. The table's filter
// and current row are as they were afterwards.
void PushClosedClient(data::MemTable *clients, int clientId, const QString &loadedState);

} // namespace zelkor::client
