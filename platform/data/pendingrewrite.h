#pragma once
// What a save that met another user's does with a table's pending changes
// before it is sent again: reads what is stored now of the rows it changes,
// rewrites a change against the stored row, drops or restores it, or turns a
// record another user deleted into a new one (save as new). The memory table
// keeps rows, changes and deltas; these are the conflict road's moves on
// them, made above it (saveloop.h runs the save they serve).

#include "platform/data/rowcodec.h"

#include <QHash>

#include <optional>

namespace zelkor::data {

class MemTable;

// What the server holds now of the records with a pending update or delete:
// the rows the table's own request reads again, by change id, in the delta's
// field order (a record whose row the read no longer holds maps to none:
// another user deleted it; a detail's change of another master row than the
// current one is not judged and left out); nothing when the table's fields
// name no key to find a row by. The table itself is not touched; throws when
// the read fails.
std::optional<QHash<quint32, std::optional<Row>>> StoredOfPending(MemTable &table);

// Rewrites a pending update of a record as if it had been read as stored
// and then changed to values (both in the delta's field order): the next
// save compares stored and writes values. The row's fields outside the delta
// keep theirs. A pending delete is rewritten as the delete of the row read
// as stored (values unused): the server deletes only a row stored as the
// delete read it.
void RebaseChange(MemTable &table, quint32 id, const Row &stored, const Row &values);

// Drops a pending change as if it had never been made: a delete whose row is
// gone already, or an update of a row another user deleted, which leaves the
// table with it.
void DropChange(MemTable &table, quint32 id);

// Undoes a pending delete, the row back with values as stored now (in the
// delta's field order), unchanged.
void RestoreDeleted(MemTable &table, quint32 id, const Row &stored);

// Turns a pending update of a record whose row is gone into a new row:
// generated keys are given afresh by the next save, and the table's
// NewRecordPreparer gives it what any new record gets. The record travels
// whole: the rows its detail tables hold for it become new rows of the new
// record (linked to its new key), and their deletions of its rows are
// dropped, since those went with it. False when the record has no pending
// update.
bool TurnIntoInsert(MemTable &table, quint32 id);
// The same for the current row, changed or not (a window that finds its
// record gone before it saves). False when there is no stored current row.
bool TurnCurrentIntoInsert(MemTable &table);

} // namespace zelkor::data
