#pragma once
// The refusals the engine tells by its codes, as RefusalErrors: a user
// exception raised by a trigger or procedure (RecordFixed: its words and its
// name), a PRIMARY KEY or UNIQUE constraint another row holds the value of
// (NumberTaken), a NULL written into a NOT NULL column (ValueRequired). Every
// other engine error is not a refusal: a lock, a broken statement, a lost
// connection stay DbErrors. Both the business processor (a saved row) and the
// data service's commands and raw statements read the engine through this.

#include "platform/data/dataerror.h"
#include "platform/db/dberror.h"

#include <functional>
#include <optional>

namespace zelkor::data {

struct EnginePlace {
    QString dataset;  // the dataset or command being written; empty for a raw statement
    // The caller's field that writes a column of a table, when the caller knows it
    // (a delta's field names may differ from the columns); else the column's name.
    std::function<QString(const QString &table, const QString &column)> fieldOf;
};

std::optional<RefusalError> EngineRefusal(const db::DbError &error, const QString &message, const EnginePlace &place);

} // namespace zelkor::data
