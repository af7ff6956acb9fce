#pragma once
// The error of a script run: which statement failed, by its first line.

#include "platform/db/dberror.h"

namespace zelkor::db {

// A failing statement of a script: the line where it starts and its text.
class ScriptError : public DbError
{
public:
    ScriptError(const DbError &cause, QString scriptName, int line, QString statement);

    const QString &scriptName() const { return m_scriptName; }
    int line() const { return m_line; }
    const QString &statement() const { return m_statement; }

private:
    QString m_scriptName;
    int m_line = 0;
    QString m_statement;
};

} // namespace zelkor::db
