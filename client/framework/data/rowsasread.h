#pragma once
// Saving what a record read by SQL of its own (an operator, a role) changed,
// by the data service's compared writes: tables of a dataset that hold the
// rows as they were read, so that a save sends only what was changed since,
// each changed value compared on the server with the one read. A value
// another user changed meanwhile comes back refused and goes to the conflict
// dialog like any card's; members of a set (the rights of a role) merge.

#include "platform/data/memtable.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace zelkor::client {

// A table of the dataset (the data module's remote source) holding the rows
// as read, with no change pending: edit, insert or delete, then send.
std::unique_ptr<data::MemTable> RowsAsRead(const QString &logicalName, const data::FieldList &fields,
                                           const QList<data::Row> &rows);

// One owner's set (owner field, member field) as read, changed to edited:
// the members no longer listed taken out, the new ones added, nothing else.
// The member field's type says how a member is written (an integer role id
// that is no number is refused with a DataError).
std::unique_ptr<data::MemTable> SetChanges(const QString &logicalName, const QString &ownerField, int ownerId,
                                           const data::FieldDef &member, const QStringList &read,
                                           const QStringList &edited);

} // namespace zelkor::client
