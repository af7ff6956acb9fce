#pragma once
// The one exception of the database layer: Firebird's own message together with
// what the caller was doing (the statement's purpose) and on which dataset, so a
// log line or a client's error box says more than the driver's text.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace zelkor::db {

class DbError : public std::runtime_error
{
public:
    // One error code of the engine's status vector with the texts and numbers
    // that fill its message (a constraint's name, a column, an exception's words).
    struct StatusItem {
        std::int64_t code = 0;
        QStringList params;
    };
    // A user exception raised by a trigger or procedure (CREATE EXCEPTION E_...).
    struct UserException {
        QString name;   // E_WORK_FIXED; empty when the engine did not say it
        QString words;  // the text it was raised with, or its declared text
    };
    // A PRIMARY KEY or UNIQUE constraint that a write would have broken.
    struct KeyViolation {
        QString constraint;
        QString table;
        QStringList columns;  // of the problematic key, when the engine gave it
        QStringList values;
    };
    // A NULL written into a NOT NULL column.
    struct NullViolation {
        QString table;
        QString column;
    };

    DbError(const QString &purpose, const QString &message, int sqlCode = 0, std::int64_t gdsCode = 0,
            const QString &dataset = QString());

    const QString &purpose() const { return m_purpose; }
    // Firebird's formatted status text (or the layer's own reason).
    const QString &message() const { return m_message; }
    // The dataset or object the statement served; empty when the caller gave none.
    const QString &dataset() const { return m_dataset; }
    int sqlCode() const { return m_sqlCode; }
    // The first ISC error code of the status vector (isc_* of iberror.h), 0 for the layer's own errors.
    std::int64_t gdsCode() const { return m_gdsCode; }

    // The full text: "<purpose>（<dataset>）：<message>".
    QString text() const;

    // A copy that names the dataset; used by callers that know it better than the statement does.
    DbError withDataset(const QString &dataset) const;

    // The same error told with other words (the caller's own account of what
    // failed); the engine's codes and their parameters stay.
    DbError reworded(const QString &purpose, const QString &message) const;

    // Every ISC error code of the status vector, in order (the first is gdsCode()).
    const std::vector<std::int64_t> &statusCodes() const { return m_statusCodes; }
    void setStatusCodes(std::vector<std::int64_t> codes);
    // The codes with their parameters (empty parameters for errors built by setStatusCodes).
    const std::vector<StatusItem> &status() const { return m_status; }
    void setStatus(std::vector<StatusItem> status);
    bool hasStatusCode(std::int64_t code) const;

    // What the engine's codes say, read from the status vector (never from the wording).
    std::optional<UserException> userException() const;
    std::optional<KeyViolation> keyViolation() const;
    std::optional<NullViolation> nullViolation() const;

    // True when the attachment is gone (network failure, server shut down):
    // a pool throws such a connection away instead of reusing it.
    bool isConnectionLost() const;
    // True when another process holds the database file (embedded engines lock
    // the file they open; see docs/firebird.md).
    bool isHeldByAnotherProcess() const;
    // True when another transaction changed or erased the row meanwhile (it has
    // ended: the same request in a new transaction sees its change) or a
    // deadlock. Firebird 3 reports a wait that timed out on a read-committed
    // transaction the same way, although the holder may still hold the row.
    bool isUpdateConflict() const;
    // True when another transaction held the row and the statement did not wait.
    bool isLockConflict() const;
    // Either of the two: the row met another user's concurrent change.
    bool isConcurrentChange() const { return isUpdateConflict() || isLockConflict(); }

private:
    static std::string compose(const QString &purpose, const QString &dataset, const QString &message);

    QString m_purpose;
    QString m_message;
    QString m_dataset;
    int m_sqlCode = 0;
    std::int64_t m_gdsCode = 0;
    std::vector<std::int64_t> m_statusCodes;
    std::vector<StatusItem> m_status;
};

} // namespace zelkor::db
