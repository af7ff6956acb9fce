#pragma once
// EngineFailure: what the operator reads when the database engine fails an
// administration step. The engine's own text (English) goes to the server's
// log, where it helps whoever looks into it; the operator gets a Chinese
// sentence that says what could not be done, chosen by the engine's error
// codes where they tell the cause apart. Where the engine could not open or
// create a file, the caller's hint (EngineAccess: who the engine runs as and
// what mends it) says who must be able to, and where.

#include <QString>

#include <exception>

namespace zelkor::server {

class EngineFailure
{
public:
    // A restore of a backup file into a new database in `folder` failed.
    static QString ofRestore(const std::exception &e, const QString &folder = QString(),
                             const QString &hint = QString());
    // A backup into the file the operator named (never the temporary file
    // it is written through) failed.
    static QString ofBackup(const std::exception &e, const QString &target, const QString &hint = QString());
    // The engine's validation could not run, or found errors.
    static QString ofValidation(const std::exception &e);
    static QString validationFoundErrors();
    // Opening a database file failed (before any statement ran): the server
    // not reached, the user or password refused, the file not opened.
    static QString ofOpening(const std::exception &e, const QString &hint = QString());
    // The engine could not open or create a file for want of access (its
    // user's rights, as far as the engine's codes tell).
    static bool isAccessFailure(const std::exception &e);
    // The database server refused the user or the password.
    static bool isLoginRefused(const std::exception &e);
    // The database server could not be reached.
    static bool isServerUnreachable(const std::exception &e);
    // A file that opened but holds no account version.
    static QString notAnAccount();
};

} // namespace zelkor::server
