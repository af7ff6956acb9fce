#pragma once
// The open cursor of a SELECT: fetch() moves to the next row and row() reads it
// in place (rowview.h explains the typed and visitor access a stream writer uses).
// Blobs are read through the result set because they need its transaction.

#include "platform/db/fbref.h"
#include "platform/db/messagelayout.h"
#include "platform/db/rowview.h"

#include <QString>

#include <memory>
#include <vector>

namespace Firebird {
class IAttachment;
class IResultSet;
class ITransaction;
}

namespace zelkor::db {

class FbStatus;

class ResultSet
{
public:
    ResultSet(ResultSet &&) noexcept;
    ResultSet &operator=(ResultSet &&) noexcept;
    ~ResultSet();

    const std::vector<ColumnInfo> &columns() const { return m_layout->columns(); }
    // False after the last row (the cursor is then closed).
    bool fetch();
    RowView row() const { return RowView(m_buffer.data(), m_layout->columns()); }

    QByteArray readBlob(int column) const;
    // The current row's value, blobs read (text blobs as QString, binary as QByteArray).
    QVariant value(int column) const;
    void close();

private:
    friend class Statement;
    ResultSet(Firebird::IResultSet *cursor, std::shared_ptr<const MessageLayout> layout,
              Firebird::IAttachment *attachment, Firebird::ITransaction *transaction, QString purpose,
              QString dataset);

    FbRef<Firebird::IResultSet> m_cursor;
    std::unique_ptr<FbStatus> m_fetchStatus;  // reused by every fetch: no allocation per row
    std::shared_ptr<const MessageLayout> m_layout;
    std::vector<unsigned char> m_buffer;
    Firebird::IAttachment *m_attachment = nullptr;
    Firebird::ITransaction *m_transaction = nullptr;
    QString m_purpose;
    QString m_dataset;
};

} // namespace zelkor::db
