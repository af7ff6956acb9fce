#pragma once
// EngineFailure: what the operator reads when the database engine fails an
// administration step. The engine's own text (English) goes to the server's
// log, where it helps whoever looks into it; the operator gets a Chinese
// sentence that says what could not be done, chosen by the engine's error
// codes where they tell the cause apart.

#include <QString>

#include <exception>

namespace zelkor::server {

class EngineFailure
{
public:
    // A restore of a backup file into a new database failed.
    static QString ofRestore(const std::exception &e);
    // A backup into the file the operator named (never the temporary file
    // it is written through) failed.
    static QString ofBackup(const std::exception &e, const QString &target);
    // The engine's validation could not run, or found errors.
    static QString ofValidation(const std::exception &e);
    static QString validationFoundErrors();
    // Opening a database file failed (before any statement ran).
    static QString ofOpening(const std::exception &e);
    // A file that opened but holds no account version.
    static QString notAnAccount();
};

} // namespace zelkor::server
