#pragma once
// Reading a remote table again under a new condition: closed, given its where
// text or a parameter of its logical table, and opened, so that no caller can
// leave it closed with the new condition half set.

#include <QString>
#include <QVariant>

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

void ReopenWhere(data::MemTable &table, const QString &where);
void ReopenWithParam(data::MemTable &table, const QString &param, const QVariant &value);

} // namespace zelkor::client
