#pragma once
// Makes a new account database from the template EModel.fmd, which the build
// produces from the SQL sources of server/schema and ships beside the server.

#include <QString>

namespace zelkor::schema {

class AccountTemplate
{
public:
    // The template as the server finds it: EModel.fmd in its home folder.
    static QString pathIn(const QString &homeFolder);

    explicit AccountTemplate(QString templatePath);

    const QString &path() const { return m_path; }

    // Makes databaseFile a fresh account database (a copy of the template,
    // owner read and write, group read and write). Refuses a file that already
    // exists so that an account is never overwritten, and leaves nothing behind
    // when it fails. On failure *error (when given) holds the reason.
    bool createAccount(const QString &databaseFile, QString *error = nullptr) const;

private:
    QString m_path;
};

} // namespace zelkor::schema
