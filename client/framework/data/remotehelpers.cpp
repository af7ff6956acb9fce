// The remote data helpers over the data module.
#include "client/framework/data/remotehelpers.h"

#include "client/framework/data/logagain.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/tpubvars.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "common/pinyin.h"
#include "platform/data/sqltext.h"

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>

namespace zelkor::client {

namespace {
// Wraps the data module's server calls in helpers, many of which log a failure and answer a plain
// value instead of throwing. Commands that answer with a success flag and a message go through
// runCheckedCommand, which builds on ExecCommand; ad hoc reads go through OpenTableBySQL.
// ValueExistsInTable and GetServerTimeText both read into DM->dtTemp, so each replaces the rows
// the other left there. ValueExistsInTableLater instead reads into a table of its own on a small
// thread pool and answers through an event loop. ExecCommand, the flow commands and GetNewNumber
// let exceptions reach their caller.
bool isNumber(const QString &text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

// A command whose first two outputs are ISUCCESS and SMSG: the server's
// refusal is shown, a failed call is logged and answers false.
// tell false leaves the refusal to the caller, who shows it with its own words.
bool runCheckedCommand(const QString &name, const QList<CommandParam> &inputs, QStringList outputs,
                       QVariantList *replies = nullptr, QString *msg = nullptr, bool tell = true)
{
    // SMSG goes in front first and ISUCCESS then before it, so ISUCCESS is reply 0, SMSG is reply
    // 1 and the caller's own outputs start at 2.
    outputs.prepend(QStringLiteral("SMSG"));
    outputs.prepend(QStringLiteral("ISUCCESS"));
    QVariantList reply;
    try {
        reply = ExecCommand(name, inputs, outputs);
    } catch (const std::exception &e) {
        // A failed call shows no warning here, even with tell true; the caller learns the reason
        // through msg alone.
        ReportFailure(QStringLiteral("执行服务器命令") + name, e, FailureAudience::Log);
        if (msg)
            *msg = RefusalReason(e);
        return false;
    }
    // Only "1", blanks around it allowed, is success. An empty reply counts as a refusal. On
    // success msg is left as the caller had it, and replies is filled on this path alone.
    if (!reply.isEmpty() && reply.at(0).toString().trimmed() == QLatin1String("1")) {
        if (replies)
            *replies = reply;
        return true;
    }
    // A reply without a second value gives an empty refusal text.
    const QString text = reply.size() > 1 ? reply.at(1).toString() : QString();
    if (msg)
        *msg = text;
    if (tell)
        ShowWarning(text);
    return false;
}
} // namespace

bool OpenTableBySQL(const QString &sql, data::MemTable *table)
{
    try {
        // The table is closed before the read, so after a failure the caller cannot count on its
        // former rows.
        table->close();
        table->setDataSource(&DM->DADataAdapter());
        table->openBySql(sql);
        return true;
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("按SQL读取数据"), e, FailureAudience::Log);
        return false;
    }
}

bool ExecRemoteSQL(const QString &sql)
{
    // An empty statement counts as a failure, whereas an empty list in ExecStatementsAtomically
    // counts as done.
    if (sql.isEmpty())
        return false;
    try {
        DM->DataService().SQLExecuteCommand(sql);
        return true;
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("执行远程SQL语句"), e, FailureAudience::Log);
        return false;
    }
}

// Joins the statements into one block: "A" and "B" become "EXECUTE BLOCK AS BEGIN A; B; END". The
// separators are added here, so the statements come without a closing semicolon.
bool ExecStatementsAtomically(const QStringList &statements)
{
    if (statements.isEmpty())
        return true;
    // A lone statement needs no block around it to be all or nothing.
    if (statements.size() == 1)
        return ExecRemoteSQL(statements.first());
    // One statement of the engine: its parts commit or roll back together.
    return ExecRemoteSQL(QStringLiteral("EXECUTE BLOCK AS BEGIN ") + statements.join(QStringLiteral("; ")) +
                         QStringLiteral("; END"));
}

void PostIfEditing(data::MemTable *table)
{
    // Outside these two states there is no open edit to post, so callers may call this without
    // checking the state first.
    if (table->state() == data::MemTable::State::Edit || table->state() == data::MemTable::State::Insert)
        table->post();
}

data::MemTable *RemoteTable(QObject *owner, const char *name, const QString &logicalName)
{
    // The owner is the table's QObject parent and deletes it, so a caller must not use the pointer
    // after the owner is gone. The table comes back unopened.
    auto *table = new data::MemTable(owner);
    table->setObjectName(QLatin1String(name));
    UseRemoteSource(*table, logicalName);
    return table;
}

void UseRemoteSource(data::MemTable &table, const QString &logicalName)
{
    if (DM)  // a window built without a data module (a test of its layout alone) reads nothing
        table.setDataSource(&DM->RemoteDataAdapter());
    // The name is set even without a data module, so that code which asks the table for its
    // logical name still gets it.
    table.setLogicalName(logicalName);
}

namespace {

// The statement that finds another record holding the value; empty when an
// unquoted value is no number (then nothing can hold it).
QString valueExistsSql(const QString &tableName, const QString &keyField, const QString &field, const QString &value,
                       int recordId, bool quoted)
{
    // An unquoted value goes into the statement as typed, so text that does not read as a number
    // stops here.
    if (!quoted && !isNumber(value))
        return QString();
    const QString literal = quoted ? data::QuotedStr(value) : value.trimmed();
    // The key condition leaves out the record being edited, which would otherwise be found as its
    // own duplicate. Field NAME of table T with key ID, quoted value AB and record 7 gives: SELECT
    // NAME FROM T WHERE NAME='AB' And ID<>7.
    return QStringLiteral("SELECT %1 FROM %2 WHERE %1=%3 And %4<>%5").arg(field, tableName, literal, keyField).arg(recordId);
}

// Its own threads: a check never waits behind a long job of the global pool.
QThreadPool &checkPool()
{
    // The pool is made at first use and is not deleted, so no destructor waits for its checks when
    // the program ends; WaitForValueChecks does that waiting.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        // Two checks run at a time and further ones queue.
        p->setMaxThreadCount(2);
        // An idle thread ends after 60000 ms, one minute.
        p->setExpiryTimeout(60000);
        return p;
    }();
    return *pool;
}

// Carries the outcome of a check from the pool's thread to the context's. When error is set,
// exists keeps its false.
struct CheckAnswer {
    bool exists = false;
    std::exception_ptr error;
};

} // namespace

bool ValueExistsInTable(const QString &tableName, const QString &keyField, const QString &field, const QString &value,
                        int recordId, bool quoted)
{
    const QString sql = valueExistsSql(tableName, keyField, field, value, recordId, quoted);
    // The order matters: without a statement nothing is read, and the rows are looked at only
    // after a read that succeeded. False therefore also covers a failed read, which is only
    // logged.
    return !sql.isEmpty() && OpenTableBySQL(sql, DM->dtTemp) && !DM->dtTemp->isEmpty();
}

void WaitForValueChecks()
{
    // Blocks the calling thread until the queued and running reads are done. Their answers still
    // come through the context's event loop, so they can arrive after this returns.
    checkPool().waitForDone();
}

void ValueExistsInTableLater(QObject *context, const QString &tableName, const QString &keyField, const QString &field,
                             const QString &value, int recordId, bool quoted, std::function<void(bool exists)> answer)
{
    const QString sql = valueExistsSql(tableName, keyField, field, value, recordId, quoted);
    // A QPromise can only be moved, while the pool's std::function needs a callable it can copy,
    // so the job holds the promise by shared pointer. That also keeps it alive after this function
    // returns.
    auto promise = std::make_shared<QPromise<CheckAnswer>>();
    QFuture<CheckAnswer> future = promise->future();
    promise->start();
    // The answer is attached before the read starts, so that it is always
    // finished on the pool's thread and comes through context's event loop:
    // never inside this call, however fast the server answers.
    // A context gone before the answer cancels the continuation.
    future.then(context, [answer = std::move(answer)](const CheckAnswer &reply) {
        // The exception is thrown again here, in the context's thread, so that the failure is
        // reported there and not from the pool. The second catch takes what does not derive from
        // std::exception.
        if (reply.error) {
            try {
                std::rethrow_exception(reply.error);
            } catch (const std::exception &e) {
                ReportFailure(QStringLiteral("检测重复数据"), e, FailureAudience::Log);
            } catch (...) {
                ReportFailure(QStringLiteral("检测重复数据"), QStringLiteral("未知的异常"), FailureAudience::Log);
            }
            // A failed check answers false, as ValueExistsInTable does, so the caller cannot tell
            // it from a value that is free.
            answer(false);
            return;
        }
        answer(reply.exists);
    });
    // The read and the decoding of its few rows touch nothing of the window;
    // the data module's adapter takes calls from any thread.
    data::DataSource *source = sql.isEmpty() ? nullptr : &DM->DADataAdapter();
    // The job takes copies of the pointer and the text, so it does not read DM from the pool's
    // thread; the adapter must outlive the job. With no statement the job still runs and finishes
    // the promise, so that answer comes later too, as false.
    checkPool().start([promise, source, sql] {
        CheckAnswer reply;
        if (source) {
            try {
                // A local table takes the rows because DM->dtTemp belongs to the synchronous
                // helpers, which may be using it meanwhile.
                data::MemTable scratch;
                scratch.setDataSource(source);
                scratch.openBySql(sql);
                reply.exists = !scratch.isEmpty();
            } catch (...) {
                // An exception that left the job would end the program, so every kind is caught
                // and travels in the reply.
                reply.error = std::current_exception();
            }
        }
        // The result has to be added before finish: a finished promise takes no more results, and
        // the continuation would have none to read.
        promise->addResult(reply);
        promise->finish();
    });
}

QString GetServerTimeText()
{
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    // The client's own clock is the answer whenever the server's time cannot be had.
    QString result = QDateTime::currentDateTime().toString(format);
    const QString dbType = PubVars ? PubVars->DBType : QStringLiteral("FireBird");
    QString sql;
    if (dbType == QLatin1String("FireBird"))
        sql = QStringLiteral("Select CURRENT_TIMESTAMP As Now19 From rdb$database");
    else if (dbType == QLatin1String("SQLServer"))
        sql = QStringLiteral("select convert(varchar(19),getdate(),120) as now19");
    // A database type other than the two above leaves the statement empty, and the client's time
    // is returned without asking the server.
    if (sql.isEmpty() || !OpenTableBySQL(sql, DM->dtTemp) || DM->dtTemp->isEmpty())
        return result;
    DM->dtTemp->first();
    const QVariant now = DM->dtTemp->value(QStringLiteral("Now19"));
    // The value may arrive as a date-time or as text. The format is 19 characters long, so the cut
    // drops fractions of a second, which would otherwise make the parsing fail.
    const QDateTime time = now.typeId() == QMetaType::QDateTime
                               ? now.toDateTime()
                               : QDateTime::fromString(now.toString().left(19), format);
    // Text that does not parse leaves the client's time in place.
    if (time.isValid())
        result = time.toString(format);
    return result;
}

void RefreshCachedTable(const QString &tableName)
{
    // A name without a cached table is ignored, and its changed flag is not touched.
    data::MemTable *table = DM->CachedTable(tableName);
    if (!table)
        return;
    // The table is read again now: a change announced before is in it.
    DM->SetTableChanged(tableName, false);
    // A closed table is not opened here; whoever opens it next reads it then.
    if (table->isOpen()) {
        data::ControlsDisabled off(table);
        table->refresh();
    }
}

void OpenSharedTables(int operId)
{
    // Each table has its own try, so one that cannot be read does not keep the following ones from
    // opening.
    for (data::MemTable *table : {DM->dtDataDictInfo, DM->dtBillCfg, DM->dtDeptInfo, DM->dtUserList, DM->dtOperInfo}) {
        try {
            table->close();
            table->open();
        } catch (const std::exception &e) {
            ReportFailure(QStringLiteral("打开共享数据表") + table->logicalName(), e, FailureAudience::Log);
        }
    }
    try {
        DM->dtUserFlowPhase->close();
        // The parameter is set between close and open, so that the read is made for this operator
        // and not for the one before.
        DM->dtUserFlowPhase->setParam(QStringLiteral("USERID"), operId);
        DM->dtUserFlowPhase->open();
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("读取操作员的审批阶段"), e, FailureAudience::Log);
    }
}

data::MemTable *CurrentDepartments()
{
    data::MemTable *table = DM->dtDeptInfo;
    const data::ControlsDisabled off(table);
    // A first open reads the current rows, so a change announced earlier is already in them and
    // the flag is cleared. An open table is read again only when it is flagged; otherwise its rows
    // are used as they are. Failures pass to the caller.
    if (!table->isOpen()) {
        table->open();
        DM->SetTableChanged(QStringLiteral("DEPTINFO"), false);
    } else if (DM->TableChanged(QStringLiteral("DEPTINFO"))) {
        RefreshCachedTable(QStringLiteral("DEPTINFO"));
    }
    return table;
}

// Finds the department by filtering the shared table, adds it when the filter leaves no row, and
// puts the filter back. Returns 0 when the reading, finding or adding fails, so callers must treat
// 0 as no department.
int GetDeptIDByName(const QString &name)
{
    data::MemTable *table = nullptr;
    try {
        // A department another client made under this name since is found, not made twice.
        table = CurrentDepartments();
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("读取部门信息"), e, FailureAudience::Log);
        return 0;
    }
    data::ControlsDisabled off(table);
    // The table is shared, so its filter may belong to another user of it and has to be restored
    // at the end.
    const QString filter = table->filter();
    const bool filtered = table->filtered();
    int result = 0;
    try {
        table->setFilter(QStringLiteral("DEPTNAME = ") + data::QuotedStr(name));
        table->setFiltered(true);
        if (table->isEmpty()) {
            const QString trimmed = name.trimmed();
            // The new record carries the very name the filter asks for, so it still matches the
            // filter once posted. The name is stored as given; only the two codes are made from
            // the trimmed form.
            table->insert();
            // The codes are cut to their columns, so that a long name still saves.
            table->setValue(QStringLiteral("DEPTPARENT"), 0);
            table->setValue(QStringLiteral("DEPTNAME"), name);
            table->setValue(QStringLiteral("DEPTNO"), GetPYCode(trimmed, 0, 255).toLower().left(20));
            table->setValue(QStringLiteral("DEPTPYM"), GetPYCode(trimmed, 0, 255).toUpper().left(20));
            table->post();
            // The id is read only after the new record has been sent; no DEPTID is set here.
            table->applyUpdates();
        }
        result = table->value(QStringLiteral("DEPTID")).toInt();
    } catch (const std::exception &e) {
        // Drops the unsaved department, which would otherwise stay in the shared table and could
        // go out with a later save.
        table->cancelPendingChanges();
        ReportFailure(QStringLiteral("查找或添加部门“%1”").arg(name), e, FailureAudience::Log);
        result = 0;
    }
    try {
        table->setFilter(filter);
        table->setFiltered(filtered);
    } catch (const std::exception &) {
        // When the former filter cannot be set again, filtering is turned off, so that the table
        // is not left showing this one name alone.
        table->setFiltered(false);
    }
    return result;
}

bool CloneMemTable(data::MemTable *source, data::MemTable *dest)
{
    // Declared outside the inner block, so the source's controls come back only after its filter
    // is restored and after the destination's controls are on again.
    data::ControlsDisabled sourceOff(source);
    bool result = false;
    {
        data::ControlsDisabled destOff(dest);
        const bool filtered = source->filtered();
        // The filter is lifted for the copy and put back below, whether the copy succeeded or was
        // caught failing.
        source->setFiltered(false);
        try {
            dest->close();
            // Without a data source or a change log the copy is detached: edits in it are not
            // collected for the server.
            dest->setDataSource(nullptr);
            dest->setLogChanges(false);
            dest->setLogicalName(source->logicalName());
            dest->cloneFrom(*source);
            result = true;
        } catch (const std::exception &e) {
            ReportFailure(QStringLiteral("复制数据表") + source->logicalName(), e, FailureAudience::Log);
            result = false;
        }
        source->setFiltered(filtered);
        // After a failure the destination may still be closed, and then there is no first row to
        // go to.
        if (dest->isOpen())
            dest->first();
    }
    return result;
}

void CopyRecordFields(data::MemTable *source, data::MemTable *dest)
{
    // The destination's fields lead: a field only the source has is ignored, and one only the
    // destination has keeps its value. USERID and CLIENTID are skipped, so the destination keeps
    // its own.
    for (const data::FieldDef &field : dest->fields()) {
        if (field.name == QLatin1String("USERID") || field.name == QLatin1String("CLIENTID"))
            continue;
        // A browsed record must be put into edit before a value is set. A record already being
        // inserted or edited stays in that state, and posting is left to the caller.
        if (dest->state() == data::MemTable::State::Browse)
            dest->edit();
        if (source->fieldIndex(field.name) >= 0)
            dest->setValue(field.name, source->value(field.name));
    }
}

// Sends the outputs as further parameters with empty values after the inputs: input typeid = 5
// with output num goes out as typeid = 5, num = "". A failure is thrown to the caller.
QVariantList ExecCommand(const QString &commandName, const QList<CommandParam> &inputs, const QStringList &outputs)
{
    contract::DataParameterArray in;
    for (const CommandParam &p : inputs)
        in.push_back(contract::DataParameter{p.name, p.value});
    for (const QString &name : outputs)
        in.push_back(contract::DataParameter{name, QString()});
    contract::DataParameterArray out;
    DM->DataService().ExecuteCommandEx(commandName, in, out);
    // Only the values are kept, without their names, so callers pick them by position and must
    // check the size first.
    QVariantList values;
    for (const contract::DataParameter &p : out)
        values << p.Value;
    return values;
}

bool CheckDataBeforeDelete(const QString &idList, const QString &tableName)
{
    // False means that the server refused, which is shown, or that the call failed, which is only
    // logged; a caller should delete only on true.
    return runCheckedCommand(QStringLiteral("PR_CHECKDATABEFOREDEL"),
                             {{QStringLiteral("IDLIST"), idList}, {QStringLiteral("TABLENAME"), tableName}}, {});
}

bool HandoverClients(const QString &idList, int handoverType, int newUserId, int newDeptId)
{
    // Null expectations are not sent, so this form hands over without naming the present owner.
    return HandoverClients(idList, handoverType, newUserId, newDeptId, QVariant(), QVariant());
}

bool HandoverClients(const QString &idList, int handoverType, int newUserId, int newDeptId, const QVariant &expectUser,
                     const QVariant &expectDept)
{
    QList<CommandParam> inputs = {{QStringLiteral("HANDOVERTYPE"), handoverType},
                                  {QStringLiteral("IDLIST"), idList},
                                  {QStringLiteral("NEWUSERID"), newUserId},
                                  {QStringLiteral("NEWDEPTID"), newDeptId}};
    // The two expectations are independent, so the command gets four, five or six inputs.
    if (!expectUser.isNull())
        inputs.append({QStringLiteral("EXPECTUSER"), expectUser});
    if (!expectDept.isNull())
        inputs.append({QStringLiteral("EXPECTDEPT"), expectDept});
    return runCheckedCommand(QStringLiteral("PR_HANDOVERCLIENTINFO"), inputs, {});
}

bool MergeClients(int fromClientId, int toClientId)
{
    return runCheckedCommand(QStringLiteral("PR_MERGERCLIENTINFO"),
                             {{QStringLiteral("FROMCLIENTID"), fromClientId}, {QStringLiteral("TOCLIENTID"), toClientId}},
                             {});
}

bool AfterGoSeaAppApply(int id, int dataType, int flag, int userId, const QString &approvalIdea)
{
    return runCheckedCommand(QStringLiteral("PR_AFTERGOSEAAPPAPPLY"),
                             {{QStringLiteral("ID"), id},
                              {QStringLiteral("DATATYPE"), dataType},
                              {QStringLiteral("FLAG"), flag},
                              {QStringLiteral("USERID"), userId},
                              {QStringLiteral("APPROVALIDEA"), approvalIdea}},
                             {});
}

bool AfterGoSeaAppApply(int id, int flag, int userId, const QString &approvalIdea, int seenState, int seenPhase,
                        QString *refusal)
{
    // Unlike the form above, this one fixes DATATYPE at 1 and sends the state and phase the
    // operator saw. The refusal is not shown but handed back through refusal, which may be null.
    return runCheckedCommand(QStringLiteral("PR_AFTERGOSEAAPPAPPLY"),
                             {{QStringLiteral("ID"), id},
                              {QStringLiteral("DATATYPE"), 1},
                              {QStringLiteral("FLAG"), flag},
                              {QStringLiteral("USERID"), userId},
                              {QStringLiteral("APPROVALIDEA"), approvalIdea},
                              {QStringLiteral("EXPECTSTATE"), seenState},
                              {QStringLiteral("EXPECTPHASE"), seenPhase}},
                             {}, nullptr, refusal, false);
}

bool AfterWorkApply(int id, int dataType, int flag, int userId, const QString &approvalIdea, QString &msg,
                    int &phaseNum, QString &phaseName, int &finshState, const QVariant &expectState,
                    const QVariant &expectPhase)
{
    QList<CommandParam> inputs = {{QStringLiteral("ID"), id},
                                  {QStringLiteral("DATATYPE"), dataType},
                                  {QStringLiteral("FLAG"), flag},
                                  {QStringLiteral("USERID"), userId},
                                  {QStringLiteral("APPROVALIDEA"), approvalIdea}};
    // A null expectation is left out, while one holding 0 is sent, since only null means not
    // given.
    if (!expectState.isNull())
        inputs.append({QStringLiteral("EXPECTSTATE"), expectState});
    if (!expectPhase.isNull())
        inputs.append({QStringLiteral("EXPECTPHASE"), expectPhase});
    QVariantList reply;
    const bool ok = runCheckedCommand(QStringLiteral("PR_AFTERWORKAPPLY"), inputs,
                                      {QStringLiteral("PhaseNum"), QStringLiteral("PhaseName"), QStringLiteral("FinshState")},
                                      &reply, &msg, false);  // every caller tells the refusal with its own words
    // ISUCCESS and SMSG take places 0 and 1, so the three outputs sit at 2, 3 and 4 and a full
    // reply has five values. A shorter one still returns true but leaves the caller's phase values
    // untouched.
    if (ok && reply.size() >= 5) {
        phaseNum = reply.at(2).toInt();
        phaseName = reply.at(3).toString();
        finshState = reply.at(4).toInt();
    }
    return ok;
}

bool ExecFlowCommand(const QString &commandName, int userId)
{
    QList<CommandParam> inputs;
    // An id of zero or below means no operator, and the command then runs without inputs.
    if (userId > 0)
        inputs.append({QStringLiteral("USERID"), userId});
    const QVariantList reply = ExecCommand(commandName, inputs, {QStringLiteral("ISUCCESS")});
    // The flag is the only output asked for, so a refusal comes back as a bare false without a
    // message.
    return !reply.isEmpty() && reply.at(0).toString().trimmed() == QLatin1String("1");
}

bool ExecFlowCommandParam(const QString &commandName, const QString &paramName, int value)
{
    const QVariantList reply = ExecCommand(commandName, {{paramName, value}}, {QStringLiteral("ISUCCESS")});
    // Reads the flag as ExecFlowCommand does; here the value is sent whatever it is, zero
    // included.
    return !reply.isEmpty() && reply.at(0).toString().trimmed() == QLatin1String("1");
}

void GetNewNumber(int typeId, QString &num)
{
    // Cleared before the call, so that the caller does not keep an old number when the command
    // throws.
    num.clear();
    const QVariantList reply =
        ExecCommand(QStringLiteral("PR_GETNUM"), {{QStringLiteral("typeid"), typeId}}, {QStringLiteral("num")});
    num = reply.isEmpty() ? QString() : reply.at(0).toString();
    if (num.isEmpty())
        ShowMsg(QStringLiteral("号码生成失败！"), 1);
}

QString NextClientNumber()
{
    try {
        const QVariantList reply = ExecCommand(QStringLiteral("GETNEXTCLIENTNO"), {}, {QStringLiteral("CLIENTNO")});
        // An empty reply gives an empty text, unlike a failed call, which gives the fixed
        // twelve-digit number below.
        return reply.isEmpty() ? QString() : reply.at(0).toString();
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("读取下一个客户编码"), e, FailureAudience::Log);
        return QStringLiteral("000000000001");
    }
}

} // namespace zelkor::client
