#pragma once
// The database layer's logging category ("zelkor.db"): what failed while a
// connection, transaction or cursor was let go, where nobody could be told.

#include <QLoggingCategory>

namespace zelkor::db {
Q_DECLARE_LOGGING_CATEGORY(lcDb)

// Call inside a catch: logs the exception being handled with what was being done.
void logCaught(const char *doing) noexcept;
}
