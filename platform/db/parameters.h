#pragma once
// The input values of a prepared statement, written into Firebird's message
// buffer in the types the statement itself declares. Every setter converts its
// value to the parameter's declared type, so callers that only have text or a
// QVariant (the data service's untyped parameters) bind the same way as typed
// callers: "42" into an INTEGER, 3.5 into NUMERIC(15,2), "2024-03-05 14:30:00"
// into a TIMESTAMP, a QString into a text blob. A value that does not fit (text
// longer than the column, a number out of range, an unparsable date) throws a
// DbError naming the parameter; nothing is silently truncated.
//
// Indexes count from 0. Blob contents are written when the statement executes,
// inside its transaction.

#include "platform/db/columninfo.h"
#include "platform/db/dberror.h"
#include "platform/db/messagelayout.h"
#include "platform/db/rowview.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

#include <optional>
#include <variant>
#include <vector>

namespace Firebird {
class IAttachment;
class ITransaction;
}

namespace zelkor::db {

// A value the parameter cannot take: which parameter, and why, for a caller
// that knows which of its fields the parameter binds.
class ParameterError : public DbError
{
public:
    enum class Reason {
        TooLong,    // a text longer than the parameter (its column)
        WrongValue, // a value that does not convert to the parameter's type, or out of its range
        Other,
    };
    ParameterError(const QString &purpose, const QString &message, int index, Reason reason)
        : DbError(purpose, message), m_index(index), m_reason(reason) {}

    int index() const { return m_index; }  // from 0
    Reason reason() const { return m_reason; }
    // TooLong: the parameter's length and the text's, in characters.
    int limit = 0;
    int length = 0;

private:
    int m_index = 0;
    Reason m_reason = Reason::Other;
};

class Parameters
{
public:
    Parameters() = default;
    Parameters(MessageLayout layout, QString purpose);

    int count() const { return int(m_layout.columns().size()); }
    const ColumnInfo &info(int i) const { return m_layout.columns()[std::size_t(i)]; }
    const std::vector<ColumnInfo> &infos() const { return m_layout.columns(); }

    void setNull(int i);
    void setInt64(int i, std::int64_t value);
    void setDouble(int i, double value);
    void setText(int i, const QString &value);
    void setBytes(int i, const QByteArray &value);
    void setDate(int i, const QDate &value);
    void setTime(int i, const QTime &value);
    void setDateTime(int i, const QDateTime &value);
    void setBool(int i, bool value);
    void setBlobId(int i, BlobId value);
    // Untyped binding: an invalid QVariant is NULL; an empty text is NULL for
    // every parameter that is not text or a blob (an empty date or number box).
    void setValue(int i, const QVariant &value);
    void clear();  // every parameter NULL

    // The values as bound, read as a fetched row is read: in the parameter's
    // type, which for a column's value is the column's, so what a statement
    // that stores them stores (a number rounded to the column's scale). A
    // blob's slot holds an id only once the statement ran; its bytes as
    // bound are boundBlob().
    RowView view() const { return RowView(m_buffer.data(), m_layout.columns()); }
    // The bytes bound to a blob parameter by value; nothing for an id or NULL.
    const std::optional<QByteArray> &boundBlob(int i) const { return m_pendingBlobs[std::size_t(i)]; }

    // Internal: writes pending blob contents and hands out the message.
    Firebird::IMessageMetadata *metadata() const { return m_layout.metadata(); }
    unsigned char *prepareBuffer(Firebird::IAttachment *attachment, Firebird::ITransaction *transaction);

private:
    using Value = std::variant<std::monostate, std::int64_t, double, QString, QByteArray, QDate, QTime,
                               QDateTime, bool, BlobId>;

    void assign(int i, const Value &value);
    void writeText(int i, const QByteArray &bytes);
    void writeInteger(int i, const Value &value);
    void writeFloating(int i, const Value &value);
    void writeDate(int i, const Value &value);
    void writeTime(int i, const Value &value);
    void writeTimestamp(int i, const Value &value);
    void writeBoolean(int i, const Value &value);
    void writeBlob(int i, const Value &value);
    void setNullFlag(int i, bool null);
    unsigned char *slot(int i) { return m_buffer.data() + info(i).offset; }
    QByteArray textOf(int i, const Value &value) const;
    [[noreturn]] void fail(int i, const QString &reason,
                           ParameterError::Reason kind = ParameterError::Reason::WrongValue) const;
    [[noreturn]] void failTooLong(int i, const QString &reason, int limit, int length) const;

    MessageLayout m_layout;
    QString m_purpose;
    std::vector<unsigned char> m_buffer;
    std::vector<std::optional<QByteArray>> m_pendingBlobs;
};

} // namespace zelkor::db
