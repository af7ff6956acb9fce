#pragma once
// A fresh account database for one test: a copy of the template in a temporary
// folder, read and written through isql-fb on the embedded engine.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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
    // Copies the template; ok() tells whether that worked (error() says why not).
    TestAccount();

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    const QString &path() const { return m_path; }

    // Runs statements (each ended by ";") and commits; answers isql's error
    // output, empty when every statement succeeded.
    QString exec(const QString &statements) const;

    // Runs one SELECT whose single column is a text and answers its rows,
    // trailing blanks removed; a NULL row reads "<null>". A failing query
    // answers one row starting with "ERROR:".
    QStringList rows(const QString &select) const;

    // Runs a whole script (its own SET TERM and COMMIT included) and answers
    // its output lines as rows() does.
    QStringList scriptRows(const QString &script) const;

    // The first row of rows(), or an empty text.
    QString value(const QString &select) const;

    // Runs statements with isql's plan-only mode (prepared, not executed) and
    // answers, per statement, isql's error text or an empty text. Each
    // statement is given on one line without its ";".
    QStringList prepare(const QStringList &statements) const;

private:
    QString runIsql(const QString &script, bool echo) const;

    QTemporaryDir m_dir;
    QString m_path;
    QString m_error;
};

} // namespace schema_testing
