#pragma once
// The ways every client window reaches the account database besides the data
// module's schema tables: a raw SQL read into a memory table, a raw SQL
// statement the server executes, a named server command (PR_...) with input
// and output parameters, and the reload of a cached table after another
// client changed it; plus the small table helpers the same callers use. All
// work on the global data module DM and keep no state of their own.
//
// SQL text that carries a value builds it with QuotedStr or SqlDateTime
// (platform/data/sqltext.h); integer ids are written as integers.

#include "platform/data/memtable.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace zelkor::client {

// Reads a raw SELECT into the table, which takes its columns from the result.
// False on any failure (logged, nothing is shown).
bool OpenTableBySQL(const QString &sql, data::MemTable *table);
// Has the server execute one statement. False for an empty text (without a
// call) and on any failure (logged, nothing is shown).
bool ExecRemoteSQL(const QString &sql);
// Has the server run the statements in one transaction (one EXECUTE BLOCK:
// all or nothing). False on failure (logged; nothing of them stays), and for
// an empty list true without a call.
bool ExecStatementsAtomically(const QStringList &statements);
// Posts the table when it is being edited or inserted into.
void PostIfEditing(data::MemTable *table);
// A table the server fills and saves: the data module's remote source under
// one of the schema's logical names (without a data module: the name alone).
// The first form makes one owned by owner.
data::MemTable *RemoteTable(QObject *owner, const char *name, const QString &logicalName);
void UseRemoteSource(data::MemTable &table, const QString &logicalName);
// Whether another record (key field <> recordId) of the table already holds
// the value: "SELECT field FROM table WHERE field=value And keyField<>id".
// quoted: the value is a text literal (quoted and escaped); otherwise it is
// written as a number and must be one (anything else counts as no duplicate).
bool ValueExistsInTable(const QString &tableName, const QString &keyField, const QString &field,
                        const QString &value, int recordId, bool quoted);
// The same question asked off the calling thread: answer runs later through
// context's event loop (never inside this call) with the result (false when
// the read failed, which goes to the error log), unless context is gone by
// then. The caller never waits.
void ValueExistsInTableLater(QObject *context, const QString &tableName, const QString &keyField, const QString &field,
                             const QString &value, int recordId, bool quoted, std::function<void(bool exists)> answer);
// Returns once no such question is on its way: whoever goes away before the
// data module (a card) waits here, so that no read outlives the channel.
void WaitForValueChecks();
// The database server's time as yyyy-mm-dd hh:mm:ss; the local time when it
// cannot be read or the settings name another kind of database.
QString GetServerTimeText();
// Reloads one of the cached tables by its table name (exact, upper case) and
// clears its table-changed flag. A closed table stays closed. Exceptions of
// the reload pass to the caller.
void RefreshCachedTable(const QString &tableName);
// After a login: reopens the shared cached tables, each on its own (a failure
// of one is logged and passed over), and the approval phases of the operator
// who logged in.
void OpenSharedTables(int operId);
// The data module's cached department table as the server holds it now:
// opened when closed, read again when the server announced a change of
// departments since. Exceptions of the read pass to the caller.
data::MemTable *CurrentDepartments();
// The id of the department of that name; a new department row is added (and
// saved) when there is none. 0 on failure (logged).
int GetDeptIDByName(const QString &name);
// Copies every row of source into dest, which becomes a local table without
// change log under the source's logical name. False on failure (logged).
bool CloneMemTable(data::MemTable *source, data::MemTable *dest);
// Copies the source's current values into the same-named fields of dest
// (USERID and CLIENTID excepted), putting dest into edit state.
void CopyRecordFields(data::MemTable *source, data::MemTable *dest);

// Named server commands. The five with a message show the server's refusal
// (SMSG) in a warning and answer false; a failed call is logged and answers false.
bool CheckDataBeforeDelete(const QString &idList, const QString &tableName);
bool HandoverClients(const QString &idList, int handoverType, int newUserId, int newDeptId);
// The same for customers the caller saw in a pool: expectUser and expectDept
// (null: any) name the owner they must still have, else nothing moves and the
// server says the customers were taken meanwhile.
bool HandoverClients(const QString &idList, int handoverType, int newUserId, int newDeptId, const QVariant &expectUser,
                     const QVariant &expectDept);
bool MergeClients(int fromClientId, int toClientId);
bool AfterGoSeaAppApply(int id, int dataType, int flag, int userId, const QString &approvalIdea);
// A step on a delay application chosen on a view of it in state seenState at
// phase seenPhase: when the application has moved since, nothing applies. The
// server's refusal is not shown but handed back in *refusal.
bool AfterGoSeaAppApply(int id, int flag, int userId, const QString &approvalIdea, int seenState, int seenPhase,
                        QString *refusal);
// expectState and expectPhase (null: not sent) are what the caller saw; the
// server refuses the step when the record moved since. A call that fails
// answers the server's reason in msg when it has one in words.
bool AfterWorkApply(int id, int dataType, int flag, int userId, const QString &approvalIdea, QString &msg,
                    int &phaseNum, QString &phaseName, int &finshState, const QVariant &expectState = {},
                    const QVariant &expectPhase = {});
// These let the call's exception reach the caller.
bool ExecFlowCommand(const QString &commandName, int userId);
bool ExecFlowCommandParam(const QString &commandName, const QString &paramName, int value);
// The next number of a kind; num is empty and "号码生成失败！" slides in when the server gives none.
void GetNewNumber(int typeId, QString &num);

// The next automatic customer number, made by the server's command from the
// highest stored one ("000000000001" for the first customer); empty when that
// one cannot be counted up. A failed call is logged and answers the first number.
QString NextClientNumber();

// One named parameter of a server command.
struct CommandParam {
    QString name;
    QVariant value;
};
// Runs a command through ExecuteCommandEx: inputs in order, then every output
// name with an empty text; answers the outputs in the order the server gives
// them (its declared order). Throws the call's exception.
QVariantList ExecCommand(const QString &commandName, const QList<CommandParam> &inputs, const QStringList &outputs);

} // namespace zelkor::client
