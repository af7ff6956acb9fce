#pragma once
// A prepared statement with its parameters (see parameters.h for how values are
// converted to the declared types) and its result columns. Every error it
// raises carries the purpose (and dataset) the caller gave when preparing it.
// A statement belongs to its attachment; it is re-executable in any transaction
// of that attachment.

#include "platform/db/messagelayout.h"
#include "platform/db/parameters.h"
#include "platform/db/resultset.h"
#include "platform/db/rowview.h"

#include <QString>

#include <any>
#include <memory>
#include <vector>

namespace Firebird {
class IAttachment;
class IStatement;
}

namespace zelkor::db {

class Transaction;

enum class StatementKind {
    Select,
    SelectForUpdate,
    Insert,
    Update,
    Delete,
    Ddl,
    ExecProcedure,
    SetGenerator,
    Other,
};

class Statement
{
public:
    Statement(Statement &&) noexcept;
    Statement &operator=(Statement &&) noexcept;
    ~Statement();

    const QString &sql() const { return m_sql; }
    const QString &purpose() const { return m_purpose; }
    const QString &dataset() const { return m_dataset; }
    StatementKind kind() const { return m_kind; }

    Parameters &params() { return m_params; }
    const std::vector<ColumnInfo> &columns() const { return m_output->columns(); }

    // Runs a statement that returns no cursor; answers the rows it inserted, updated
    // or deleted. The one output row of EXECUTE PROCEDURE or of ... RETURNING is in output().
    std::uint64_t execute(Transaction &transaction);
    RowView output() const { return RowView(m_outputBuffer.data(), m_output->columns()); }
    // A blob of the output row (RETURNING gives blobs as ids), read in the
    // transaction that executed the statement; empty for NULL.
    QByteArray readOutputBlob(Transaction &transaction, int column) const;
    // Opens the result of a SELECT; the result set must end before the statement and the transaction.
    ResultSet openCursor(Transaction &transaction);

    Firebird::IStatement *handle() const { return m_statement.get(); }

    // What a caller derives once from a kept statement (a field list, an
    // encoder's plan) lives here, and goes when the statement goes.
    std::any &companion() { return m_companion; }

private:
    friend class Attachment;
    // A kept statement serves a new caller: its errors name that caller's purpose.
    void reuseFor(const QString &purpose, const QString &dataset);
    Statement(Firebird::IAttachment *attachment, Firebird::IStatement *statement, QString sql, QString purpose,
              QString dataset);
    void checkTransaction(const Transaction &transaction) const;

    Firebird::IAttachment *m_attachment = nullptr;
    FbRef<Firebird::IStatement> m_statement;
    QString m_sql;
    QString m_purpose;
    QString m_dataset;
    StatementKind m_kind = StatementKind::Other;
    Parameters m_params;
    std::shared_ptr<const MessageLayout> m_output;
    std::vector<unsigned char> m_outputBuffer;
    std::any m_companion;
};

} // namespace zelkor::db
