#pragma once
// Splits a DDL script in isql's dialect into statements: ';' ends a statement
// unless SET TERM chose another terminator (procedures and triggers carry ';'
// in their bodies), comments (-- and /* */) and literals ('...', "...",
// q'{...}') never end one. Each statement keeps the line where it starts, so
// that an error names it.

#include <QString>

#include <vector>

namespace zelkor::db {

struct ScriptStatement
{
    QString sql;
    int line = 0;
};

class ScriptParser
{
public:
    // Throws ScriptError for an unterminated comment or literal, naming its line.
    static std::vector<ScriptStatement> split(const QString &script, const QString &scriptName);
};

} // namespace zelkor::db
