// Script errors: the statement's line and text on top of the database error.
#include "platform/db/scripterror.h"

#include <utility>

namespace zelkor::db {

ScriptError::ScriptError(const DbError &cause, QString scriptName, int line, QString statement)
    : DbError(QStringLiteral("%1 第 %2 行：%3").arg(scriptName).arg(line).arg(cause.purpose()),
              cause.message(), cause.sqlCode(), cause.gdsCode(), cause.dataset())
    , m_scriptName(std::move(scriptName))
    , m_line(line)
    , m_statement(std::move(statement))
{
    setStatus(cause.status());
}

} // namespace zelkor::db
