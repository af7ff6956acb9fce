// The database layer's log of failures that cannot travel further.
#include "platform/db/dblog.h"

#include <exception>

namespace zelkor::db {

Q_LOGGING_CATEGORY(lcDb, "zelkor.db")

void logCaught(const char *doing) noexcept
{
    try {
        try {
            throw;
        } catch (const std::exception &e) {
            qCWarning(lcDb).noquote() << doing << QString::fromUtf8(e.what());
        } catch (...) {
            qCWarning(lcDb).noquote() << doing << QStringLiteral("(not a standard exception)");
        }
    } catch (...) {
        return;  // the log itself failed: the caller goes on regardless
    }
}

} // namespace zelkor::db
