#pragma once
// A fresh account database for one test: a copy of the template in a temporary
// folder, opened on the embedded engine through the database layer.

#include "platform/db/attachment.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

// Lets GoogleTest show texts in its failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace schema_testing {

class TestAccount
{
public:
    // Copies the template and attaches to the copy; ok() tells whether that
    // worked (error() says why not).
    TestAccount();
    ~TestAccount();

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    const QString &path() const { return m_path; }

    // The open connection, for running the data service on this account.
    zelkor::db::Attachment &attachment() const { return *m_attachment; }

    // Runs a script (statements ended by ";", SET TERM understood) and commits;
    // answers the error text, empty when every statement succeeded.
    QString exec(const QString &script) const;

    // Runs one SELECT and answers its first column as text, one entry per row;
    // NULL reads "<null>". A failing query answers one entry "ERROR: " + reason.
    QStringList rows(const QString &select) const;

    // The first entry of rows(), or an empty text.
    QString value(const QString &select) const;

    // Runs EXECUTE PROCEDURE (committed) and answers its outputs as texts,
    // NULL as "<null>"; a failure answers one entry "ERROR: " + reason.
    QStringList call(const QString &executeProcedure) const;

    // The result columns of a statement, prepared only: "NAME" for each,
    // "NAME(n)" for texts of n characters.
    QStringList columns(const QString &select) const;

    // Prepares each statement without running it; answers, per statement, the
    // error text or an empty text.
    QStringList prepare(const QStringList &statements) const;

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_error;
    std::unique_ptr<zelkor::db::Attachment> m_attachment;
};

} // namespace schema_testing
