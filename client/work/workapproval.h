#pragma once
// The approval steps of work plans and summaries on the client: the
// submission a card runs after every save, and approval and un-approval of
// the focused row of the plan or summary list. The client decides who may act
// from the operator's approver rows (DM->dtUserFlowPhase), asks for the
// opinion, runs PR_AFTERWORKAPPLY and mirrors the returned phase into the row
// without logging it as a change (the server row is already changed).

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class QWidget;

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

enum class WorkKind { Plan, Summary };

// Data type 2 for plans, 3 for summaries.
int WorkDataType(WorkKind kind);
// DM->dtWorkPlanList or DM->dtWorkSummaryList.
data::MemTable *WorkListTable(WorkKind kind);
// PLANSTATE or SUMMSTATE.
QString WorkStateField(WorkKind kind);
// The texts of the type values 0 to 3: 年计划 … 日计划, 年总结 … 日总结.
QList<QPair<QVariant, QString>> WorkTypeTexts(WorkKind kind);

// Submits a saved record (FLAG 1) and writes the returned phase into its row
// of recordTable (when given, on the row with that ID). A failure is shown as
// "保存失败，请检查后重试！" with the server's reason; the save stands.
bool SubmitWorkRecord(int recordId, int dataType, data::MemTable *recordTable);

// Approves (un-approves) the list's focused row: every refusal is a box or a
// notice and sends nothing. Answers whether the record moved.
bool ApproveWorkRecord(WorkKind kind, QWidget *owner);
bool UnapproveWorkRecord(WorkKind kind, QWidget *owner);

} // namespace zelkor::client
