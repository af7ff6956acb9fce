// Submission, approval and un-approval of work plans and summaries.
#include "client/work/workapproval.h"

#include "client/framework/data/actionguard.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/logagain.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/handover/tfrmaddtext.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "platform/data/memtable.h"

namespace zelkor::client {

namespace approvalsteps {

const QString kWorkId = QStringLiteral("ID");
const QString kCurPhaseNum = QStringLiteral("CURPHASENUM");
const QString kCurPhaseName = QStringLiteral("CURPHASENAME");

enum Flag { FlagSubmit = 1, FlagApprove = 2, FlagUnapprove = 4 };

struct StepReply {
    QString message;
    int phaseNum = 0;
    QString phaseName;
    int finishState = 0;
};

// The texts that differ between plans and summaries.
QString KindWord(WorkKind kind)
{
    return kind == WorkKind::Plan ? QStringLiteral("工作计划") : QStringLiteral("工作总结");
}

int OperatorId()
{
    return OperData ? OperData->OperID : -1;
}

// What the caller saw of the record: its state and phase, null read as 0.
struct SeenStep {
    QVariant state;
    QVariant phase;
};

SeenStep SeenOn(const data::MemTable *table, const QString &stateField)
{
    return {table->fieldIndex(stateField) >= 0 ? table->value(stateField).toInt() : QVariant(),
            table->value(kCurPhaseNum).toInt()};
}

// The server compares what the caller saw under the record's lock: a record
// another user moved meanwhile is refused instead of being moved again.
bool CallStep(int id, int dataType, int flag, const QString &opinion, const SeenStep &seen, StepReply &reply)
{
    return AfterWorkApply(id, dataType, flag, OperatorId(), opinion, reply.message, reply.phaseNum, reply.phaseName,
                          reply.finishState, seen.state, seen.phase);
}

// Writes the returned values into the current row as a local change the
// table does not send back.
void MirrorStep(data::MemTable *table, const StepReply &reply, const QString &stateField, bool writeState)
{
    const bool logging = table->logChanges();
    table->setLogChanges(false);
    try {
        table->edit();
        if (writeState && table->fieldIndex(stateField) >= 0)
            table->setValue(stateField, reply.finishState);
        table->setValue(kCurPhaseNum, reply.phaseNum);
        table->setValue(kCurPhaseName, reply.phaseName);
        table->post();
    } catch (...) {
        if (table->state() != data::MemTable::State::Browse)
            table->cancel();
        table->setLogChanges(logging);
        throw;
    }
    table->setLogChanges(logging);
}

bool HasRows(const data::MemTable *table)
{
    return table && table->isOpen() && !table->isEmpty() && table->currentRow() >= 0;
}

bool LocateApproverRow(data::MemTable *rows, int dataType, int phase)
{
    const int keep = rows->currentRow();
    const bool found = rows->locate({QStringLiteral("DATATYPE"), QStringLiteral("PHASENUM")}, {dataType, phase});
    if (!found && keep >= 0)
        rows->setCurrentRow(keep);
    return found;
}

// An approver row of this operator for the phase in a flow in force. The rows
// are read at login; approvers set since on another client are not among
// them, so a miss reads them again before it refuses.
bool IsApproverOf(int dataType, int phase)
{
    data::MemTable *rows = DM ? DM->dtUserFlowPhase : nullptr;
    if (!rows || !rows->isOpen())
        return false;
    if (LocateApproverRow(rows, dataType, phase))
        return true;
    try {
        data::ControlsDisabled quiet(rows);
        rows->close();
        rows->open();
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("读取操作员的审批阶段"), error, FailureAudience::Log);
        return false;
    }
    return rows->isOpen() && LocateApproverRow(rows, dataType, phase);
}

void LocateId(data::MemTable *table, const QVariant &id)
{
    data::ControlsDisabled quiet(table);
    table->locate({kWorkId}, {id});
}

// Makes the chosen record the current row; false when the list holds it no more.
bool LocateChosen(data::MemTable *table, const QVariant &id)
{
    if (table->value(kWorkId) == id)
        return true;
    return table->locate({kWorkId}, {id});
}

} // namespace approvalsteps

using namespace approvalsteps;

int WorkDataType(WorkKind kind)
{
    return kind == WorkKind::Plan ? 2 : 3;
}

data::MemTable *WorkListTable(WorkKind kind)
{
    if (!DM)
        return nullptr;
    return kind == WorkKind::Plan ? DM->dtWorkPlanList : DM->dtWorkSummaryList;
}

QString WorkStateField(WorkKind kind)
{
    return kind == WorkKind::Plan ? QStringLiteral("PLANSTATE") : QStringLiteral("SUMMSTATE");
}

QList<QPair<QVariant, QString>> WorkTypeTexts(WorkKind kind)
{
    const QString word = kind == WorkKind::Plan ? QStringLiteral("计划") : QStringLiteral("总结");
    QList<QPair<QVariant, QString>> texts;
    const QString periods[] = {QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("周"), QStringLiteral("日")};
    for (int type = 0; type < 4; ++type)
        texts.append({type, periods[type] + word});
    return texts;
}

bool SubmitWorkRecord(int recordId, int dataType, data::MemTable *recordTable)
{
    const bool onRow = recordTable && recordTable->isOpen() && !recordTable->isEmpty()
        && (recordTable->value(kWorkId).toInt() == recordId || recordTable->locate({kWorkId}, {recordId}));
    // Only the phase: the card's own save cleared the state of the record it changed.
    const SeenStep seen{QVariant(), onRow ? QVariant(recordTable->value(kCurPhaseNum).toInt()) : QVariant()};
    StepReply reply;
    if (!CallStep(recordId, dataType, FlagSubmit, QString(), seen, reply)) {
        ShowInfo(WithReason(QStringLiteral("保存失败，请检查后重试！"), reply.message));
        return false;
    }
    if (onRow)
        MirrorStep(recordTable, reply, QString(), false);
    return true;
}

// The record an approval step chose, and the opinion typed for it.
const ChoiceKey<QVariant> kRecordToApprove {"审批.记录"};
const ChoiceKey<QString> kOpinionTyped {"审批.意见"};

namespace approvalsteps {

// What sets approval and un-approval apart; the checks, the question and the
// call are the same steps.
struct ListStep {
    Flag flag;
    QString verb;      // 审批, 反审
    QString question;  // %1: the kind's word
    QString prompt;
};

bool RunListStep(WorkKind kind, QWidget *owner, const ListStep &step)
{
    data::MemTable *table = WorkListTable(kind);
    if (!HasRows(table)) {
        ShowMsg(QStringLiteral("列表中无有效记录，无法进行%1操作！").arg(step.verb), 1);
        return false;
    }
    // The record the person chose: a run again after a login acts on it, not
    // on the row the list read anew shows.
    const QVariant id = KeptChoice(kRecordToApprove, table->value(kWorkId));
    const QString word = KindWord(kind);
    if (!LocateChosen(table, id)) {
        ShowWarning(QStringLiteral("所选%1已不存在，无法进行%2操作！").arg(word, step.verb));
        return false;
    }
    const bool approving = step.flag == FlagApprove;
    // A null phase reads as an empty text, not "0": it passes here and fails the approver test.
    if (!approving && table->value(kCurPhaseNum).toString() == QStringLiteral("0")) {
        ShowWarning(QStringLiteral("当前%1还未审批，不能进行反审操作").arg(word));
        return false;
    }
    const int state = table->value(WorkStateField(kind)).toInt();
    if (state == 2 || state == 3) {
        const QString why = state == 2 ? QStringLiteral("已审批完成") : QStringLiteral("已作废");
        ShowWarning(QStringLiteral("当前%1%2，不能进行%3操作").arg(word, why, step.verb));
        return false;
    }
    // Approval is the next phase's approver's; un-approval the current phase's.
    const int phase = table->value(kCurPhaseNum).toInt() + (approving ? 1 : 0);
    if (!IsApproverOf(WorkDataType(kind), phase)) {
        ShowWarning(QStringLiteral("你没有权限%1该%2！").arg(step.verb, word));
        return false;
    }
    if (!ShowQuestion(step.question.arg(word)))
        return false;
    // The opinion typed before the login again is the one sent.
    std::optional<QString> opinion;
    if (const std::optional<QString> typed = ChosenBefore(kOpinionTyped))
        opinion = typed;
    else
        opinion = TFrmAddText::Ask(owner, step.prompt, 500);
    if (!opinion || opinion->trimmed().isEmpty())
        return false;
    KeptChoice(kOpinionTyped, *opinion);
    // The list may have been read again while the boxes were open.
    if (!LocateChosen(table, id)) {
        ShowWarning(QStringLiteral("所选%1已不存在，无法进行%2操作！").arg(word, step.verb));
        return false;
    }
    StepReply reply;
    if (!CallStep(id.toInt(), WorkDataType(kind), step.flag, opinion->trimmed(), SeenOn(table, WorkStateField(kind)),
                  reply)) {
        // The lost connection asks its one question; 是 runs the step again with this opinion.
        StopIfLostConnection();
        ShowInfo(WithReason(QStringLiteral("%1失败，请检查后重试！").arg(step.verb), reply.message));
        return false;
    }
    // Approval writes the state only when it finishes the flow; un-approval always.
    MirrorStep(table, reply, WorkStateField(kind), !approving || reply.finishState == 2);
    ShowMsg(QStringLiteral("%1成功！").arg(step.verb), 1);
    LocateId(table, id);
    return true;
}

} // namespace approvalsteps

bool ApproveWorkRecord(WorkKind kind, QWidget *owner)
{
    return RunListStep(kind, owner,
                       {FlagApprove, QStringLiteral("审批"), QStringLiteral("确定要审批当前的%1吗？"),
                        QStringLiteral("请输入审批意见")});
}

bool UnapproveWorkRecord(WorkKind kind, QWidget *owner)
{
    return RunListStep(kind, owner,
                       {FlagUnapprove, QStringLiteral("反审"), QStringLiteral("确定要将当前的%1进行反审吗？"),
                        QStringLiteral("请输入反审原因")});
}

} // namespace zelkor::client
