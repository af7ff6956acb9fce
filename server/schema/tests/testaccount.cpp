// Each read or write runs in its own transaction, committed when it succeeded,
// so a test sees every earlier step the way a client would.
#include "server/schema/tests/testaccount.h"

#include "server/schema/accounttemplate.h"

#include "platform/db/dberror.h"
#include "platform/db/resultset.h"
#include "platform/db/scriptrunner.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <firebird/Interface.h>

namespace schema_testing {

namespace {

// Keeps NULL apart from an empty text in the answers; a stored text "<null>" would read the same.
const QString kNull = QStringLiteral("<null>");

QString textOf(const zelkor::db::RowView &row, int column)
{
    return row.isNull(column) ? kNull : row.text(column);
}

// The error takes the place of the rows, so a test that compares lists shows the reason in its
// failure message.
QStringList failure(const zelkor::db::DbError &e)
{
    return {QStringLiteral("ERROR: ") + e.text()};
}

} // namespace

// Each failed stage leaves its reason in m_error and m_attachment null. The other methods use
// m_attachment without checking it, so a test must check ok() first.
TestAccount::TestAccount()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    m_path = m_dir.filePath(QStringLiteral("account.ydb"));
    zelkor::schema::AccountTemplate source(QStringLiteral(ZELKOR_SCHEMA_TEMPLATE));
    if (!source.createAccount(m_path, &m_error)) {
        // ok() looks only at m_error, so a failure that came without a text must be given one.
        if (m_error.isEmpty())
            m_error = QStringLiteral("account not created");
        return;
    }
    try {
        m_attachment = std::make_unique<zelkor::db::Attachment>(
            zelkor::db::Attachment::open(zelkor::db::ConnectionParams::embedded(m_path)));
    } catch (const zelkor::db::DbError &e) {
        m_error = e.text();
    }
}

// Members are destroyed in reverse order: m_attachment, declared last, goes before m_dir removes
// the folder with the database file.
TestAccount::~TestAccount() = default;

QString TestAccount::exec(const QString &script) const
{
    try {
        zelkor::db::ScriptRunner(*m_attachment).run(script, QStringLiteral("test"));
    } catch (const zelkor::db::DbError &e) {
        // The bare text, without the "ERROR: " that rows() and call() put in front.
        return e.text();
    }
    return {};
}

QStringList TestAccount::rows(const QString &select) const
{
    try {
        zelkor::db::Transaction transaction = m_attachment->begin();
        zelkor::db::Statement statement = m_attachment->prepare(transaction, select, QStringLiteral("test query"));
        QStringList result;
        {
            // The inner block ends the cursor before the transaction it reads in is committed.
            zelkor::db::ResultSet cursor = statement.openCursor(transaction);
            while (cursor.fetch())
                result << textOf(cursor.row(), 0);
        }
        transaction.commit();
        return result;
    } catch (const zelkor::db::DbError &e) {
        // Rows read before the failure are dropped; the answer is the error entry alone.
        return failure(e);
    }
}

QString TestAccount::value(const QString &select) const
{
    const QStringList r = rows(select);
    // No row and an empty first value both read as empty here, while a failed query gives its
    // "ERROR: " text; use rows() to tell the first two apart.
    return r.isEmpty() ? QString() : r.first();
}

QStringList TestAccount::call(const QString &executeProcedure) const
{
    try {
        zelkor::db::Transaction transaction = m_attachment->begin();
        zelkor::db::Statement statement = m_attachment->prepare(transaction, executeProcedure, QStringLiteral("test command"));
        statement.execute(transaction);
        QStringList outputs;
        const zelkor::db::RowView row = statement.output();
        // A procedure without outputs answers an empty list, which therefore means success.
        for (int i = 0; i < row.count(); ++i)
            outputs << textOf(row, i);
        transaction.commit();
        return outputs;
    } catch (const zelkor::db::DbError &e) {
        return failure(e);
    }
}

QStringList TestAccount::columns(const QString &select) const
{
    try {
        zelkor::db::Transaction transaction = m_attachment->begin();
        const zelkor::db::Statement statement = m_attachment->prepare(transaction, select, QStringLiteral("test columns"));
        QStringList result;
        for (const zelkor::db::ColumnInfo &c : statement.columns()) {
            // The alias wins, since it is the name a client sees.
            const QString name = c.alias.isEmpty() ? c.name : c.alias;
            // A text column NAME of 20 characters gives "NAME(20)", a number column ID just "ID".
            result << (c.isText() ? QStringLiteral("%1(%2)").arg(name).arg(c.characters()) : name);
        }
        transaction.rollback();
        return result;
    } catch (const zelkor::db::DbError &e) {
        return failure(e);
    }
}

QStringList TestAccount::prepare(const QStringList &statements) const
{
    QStringList errors;
    // This stands outside the try, so a DbError from begin() goes to the caller and not into the
    // list.
    zelkor::db::Transaction transaction = m_attachment->begin();
    for (const QString &sql : statements) {
        // The try is inside the loop, so a bad statement does not stop the rest and entry i always
        // belongs to statement i.
        try {
            // The prepared statement is dropped at once; only whether preparing it threw matters.
            m_attachment->prepare(transaction, sql, QStringLiteral("prepare"));
            errors << QString();
        } catch (const zelkor::db::DbError &e) {
            errors << e.text();
        }
    }
    transaction.rollback();
    return errors;
}

} // namespace schema_testing
