// Statement by statement execution of DDL scripts.
#include "platform/db/scriptrunner.h"

#include "platform/db/attachment.h"
#include "platform/db/scripterror.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

namespace zelkor::db {

namespace {

enum class ClientCommand { None, Ignore, Commit, Rollback, Unsupported, WrongDialect };

// Sorts out the commands meant for isql, which the engine is not to receive. The patterns can
// anchor at ^ because the splitter has dropped leading blanks and comments. Whatever matches
// nothing, such as SET GENERATOR, is None and goes to the engine.
ClientCommand clientCommandOf(const QString &sql)
{
    const auto matches = [&sql](const char *pattern) {
        const QRegularExpression re(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption);
        return re.match(sql).hasMatch();
    };
    // Has to precede the general dialect pattern, which would match dialect 3 as well and refuse
    // it.
    if (matches("^SET\\s+SQL\\s+DIALECT\\s+3$"))
        return ClientCommand::Ignore;
    if (matches("^SET\\s+SQL\\s+DIALECT\\b"))
        return ClientCommand::WrongDialect;
    if (matches("^SET\\s+(NAMES|AUTODDL|ECHO|LIST|BAIL|STATS|COUNT|HEADING|PLAN|PLANONLY|BLOB|BLOBDISPLAY|WIDTH|"
                "TIME|WARNINGS|WNG|SQLDA_DISPLAY|ROWCOUNT)\\b"))
        return ClientCommand::Ignore;
    // Matches only the bare command, with or without WORK; a longer form falls through to None.
    if (matches("^COMMIT(\\s+WORK)?$"))
        return ClientCommand::Commit;
    if (matches("^ROLLBACK(\\s+WORK)?$"))
        return ClientCommand::Rollback;
    if (matches("^(CREATE\\s+DATABASE|CREATE\\s+SCHEMA|CONNECT|INPUT|OUTPUT|SHOW|QUIT|EXIT|SHELL|EDIT)\\b"))
        return ClientCommand::Unsupported;
    return ClientCommand::None;
}

} // namespace

int ScriptRunner::run(const QString &script, const QString &scriptName)
{
    // The whole script is split before anything runs, so an unterminated literal at its end stops
    // the run with the database untouched.
    const std::vector<ScriptStatement> statements = ScriptParser::split(script, scriptName);
    // Begun only when a statement needs it, so a script of client commands alone opens no
    // transaction.
    std::optional<Transaction> transaction;
    int executed = 0;
    for (const ScriptStatement &s : statements) {
        try {
            // Also called for client commands, so progress can report more statements than run()
            // returns.
            if (m_progress)
                m_progress(s);
            switch (clientCommandOf(s.sql)) {
            case ClientCommand::Ignore:
                continue;
            case ClientCommand::Commit:
                if (transaction && transaction->isActive())
                    transaction->commit();
                continue;
            case ClientCommand::Rollback:
                // Undoes the data statements since the last commit; DDL before them was committed
                // at once and stays.
                if (transaction && transaction->isActive())
                    transaction->rollback();
                continue;
            case ClientCommand::Unsupported:
                throw DbError(QStringLiteral("执行脚本"), QStringLiteral("脚本在已打开的数据库上执行，不支持此命令"));
            case ClientCommand::WrongDialect:
                throw DbError(QStringLiteral("执行脚本"), QStringLiteral("只支持 SQL 方言 3"));
            case ClientCommand::None:
                break;
            }
            // After a commit or rollback the optional still holds the finished transaction, so its
            // presence alone is not enough.
            if (!transaction || !transaction->isActive())
                transaction = m_attachment.begin();
            Statement statement = m_attachment.prepare(*transaction, s.sql, QStringLiteral("执行脚本"));
            statement.execute(*transaction);
            // Client commands have left through `continue` by now. A script of CREATE TABLE, two
            // INSERTs and COMMIT returns 3.
            ++executed;
            // This commits the data statements that ran before the DDL in the same transaction
            // too.
            if (statement.kind() == StatementKind::Ddl)
                transaction->commit();
        } catch (const ScriptError &) {
            // ScriptError derives from DbError, so this handler must come first, or an error that
            // already names its line would be wrapped again.
            throw;
        } catch (const DbError &e) {
            throw ScriptError(e, scriptName, s.line, s.sql);
        }
    }
    if (transaction && transaction->isActive())
        transaction->commit();
    return executed;
}

// On an exception, the statements that already ran are still pending in the caller's transaction,
// and undoing them is up to the caller. DDL is not committed here either, unlike in run().
int ScriptRunner::runIn(Transaction &transaction, const QString &script, const QString &scriptName)
{
    const std::vector<ScriptStatement> statements = ScriptParser::split(script, scriptName);
    int executed = 0;
    for (const ScriptStatement &s : statements) {
        try {
            if (m_progress)
                m_progress(s);
            switch (clientCommandOf(s.sql)) {
            case ClientCommand::Ignore:
                continue;
            case ClientCommand::Commit:
            case ClientCommand::Rollback:
                // Thrown inside the try, so the handler below adds the script's name, line and
                // text.
                throw DbError(QStringLiteral("执行脚本"), QStringLiteral("此脚本在一个事务中执行，不能提交或回滚"));
            case ClientCommand::Unsupported:
                throw DbError(QStringLiteral("执行脚本"), QStringLiteral("脚本在已打开的数据库上执行，不支持此命令"));
            case ClientCommand::WrongDialect:
                throw DbError(QStringLiteral("执行脚本"), QStringLiteral("只支持 SQL 方言 3"));
            case ClientCommand::None:
                break;
            }
            Statement statement = m_attachment.prepare(transaction, s.sql, QStringLiteral("执行脚本"));
            statement.execute(transaction);
            ++executed;
        } catch (const ScriptError &) {
            throw;
        } catch (const DbError &e) {
            throw ScriptError(e, scriptName, s.line, s.sql);
        }
    }
    return executed;
}

int ScriptRunner::runFile(const QString &path)
{
    QFile file(path);
    // No statement is involved yet, so this is a plain DbError without a line.
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("读取脚本 %1").arg(path), file.errorString());
    return run(QString::fromUtf8(file.readAll()), QFileInfo(path).fileName());
}

} // namespace zelkor::db
