#pragma once
// The one exception type of the data-access platform: bad streams, bad schema
// definitions, failed statements, unknown datasets. Its text is meant for a person.

#include <QString>

#include <stdexcept>

namespace zelkor::data {

// The words of a save refused because another user deleted or changed the row
// since it was read (the server compares the old values of every row a save
// changes); the changed one may go on with the field and its values. Both
// ends use these: the server says them, the client recognises them.
inline QString RowDeletedText() { return QStringLiteral("记录已不存在（已被他人删除）"); }
inline QString RowChangedText() { return QStringLiteral("记录已被他人修改"); }

class DataError : public std::runtime_error {
public:
    explicit DataError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// A write refused because another user's transaction changed or held the row
// at the same moment. When that transaction has ended (holderEnded), the same
// request sent again sees its change.
class ConcurrentChangeError : public DataError {
public:
    ConcurrentChangeError(const QString &message, bool holderEnded) : DataError(message), m_holderEnded(holderEnded) {}
    bool holderEnded() const { return m_holderEnded; }

private:
    bool m_holderEnded = false;
};

} // namespace zelkor::data
