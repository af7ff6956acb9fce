#pragma once
// Runs a DDL script (tables, generators, views, procedures, triggers, seed
// rows) on an open attachment. Each DDL statement is committed as soon as it
// has run, so later statements see the objects it made; data statements
// between them share a transaction that the next DDL, a COMMIT in the script
// or the end of the script commits. isql's own commands are understood: SET
// TERM, COMMIT, ROLLBACK; SET NAMES, SET SQL DIALECT 3, SET AUTODDL and the
// display settings are accepted and change nothing (the attachment is always
// UTF8 and dialect 3). A failing statement stops the run: its uncommitted data
// statements roll back and a ScriptError names the script, the line where the
// statement starts and its text.

#include "platform/db/scriptparser.h"

#include <QString>

#include <functional>

namespace zelkor::db {

class Attachment;
class Transaction;

class ScriptRunner
{
public:
    explicit ScriptRunner(Attachment &attachment) : m_attachment(attachment) {}

    // Called before each statement runs (progress display, logging).
    void setProgress(std::function<void(const ScriptStatement &)> progress) { m_progress = std::move(progress); }

    // Answers how many statements ran on the engine.
    int run(const QString &script, const QString &scriptName);
    // Reads a UTF-8 file and runs it, naming it by its file name.
    int runFile(const QString &path);
    // Runs every statement in the caller's transaction and commits nothing, so
    // that the script and what the caller writes beside it stand or fall
    // together. COMMIT and ROLLBACK in such a script are refused.
    int runIn(Transaction &transaction, const QString &script, const QString &scriptName);

private:
    Attachment &m_attachment;
    std::function<void(const ScriptStatement &)> m_progress;
};

} // namespace zelkor::db
