#pragma once
// The one exception type of the data-access platform: bad streams, bad schema
// definitions, failed statements, unknown datasets. Its text is meant for a person.

#include <QByteArray>
#include <QList>
#include <QString>

#include <stdexcept>
#include <utility>

namespace zelkor::data {

// The words of a save refused because another user deleted or changed the row
// since it was read (the server compares the old values of every row a save
// changes); the changed one may go on with the field and its values. The
// server's messages begin with them; callers act on RefusalError's code.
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

// The codes of the refusals a save or a command can meet; docs/protocol.md
// lists the facts each one gives.
namespace refusal {
inline constexpr char kRowChanged[] = "RowChanged";       // the row differs from what the caller read
inline constexpr char kRowDeleted[] = "RowDeleted";       // the row is gone
inline constexpr char kRowLocked[] = "RowLocked";         // another user's transaction holds the row
inline constexpr char kNumberTaken[] = "NumberTaken";     // a unique number another row holds
inline constexpr char kTextTooLong[] = "TextTooLong";     // a text longer than its column
inline constexpr char kValueRequired[] = "ValueRequired"; // NULL into a NOT NULL column
inline constexpr char kWrongType[] = "WrongType";         // a value that does not convert to its column's type
inline constexpr char kRecordFixed[] = "RecordFixed";     // a trigger or procedure refused the change
inline constexpr char kWriteIdTaken[] = "WriteIdTaken";   // the write id named another request or operator
} // namespace refusal

// A write refused for a reason the caller can act on: a code, named facts
// (dataset, field, values) and, for a row changed by another user, the stored
// row (RowCodec::encodeRow over the delta's fields). The message stays the
// server's own account of it, for the log and for callers that show words.
class RefusalError : public DataError {
public:
    using Facts = QList<std::pair<QString, QString>>;

    RefusalError(const QString &message, QString code, Facts facts, QByteArray row = {})
        : DataError(message), m_code(std::move(code)), m_facts(std::move(facts)), m_row(std::move(row)) {}
    RefusalError(const QString &message, const char *code, Facts facts, QByteArray row = {})
        : RefusalError(message, QString::fromLatin1(code), std::move(facts), std::move(row)) {}

    const QString &code() const { return m_code; }
    const Facts &facts() const { return m_facts; }
    const QByteArray &row() const { return m_row; }
    QString fact(const QString &name) const
    {
        for (const auto &[factName, text] : m_facts) {
            if (factName == name)
                return text;
        }
        return QString();
    }
    // The same refusal told with other words (the caller names the row).
    RefusalError reworded(const QString &message) const { return RefusalError(message, m_code, m_facts, m_row); }

private:
    QString m_code;
    Facts m_facts;
    QByteArray m_row;
};

} // namespace zelkor::data
