#pragma once
// The constant word lists that cards and lists copy into their choice lists.
// The texts are stored in the database as they are, so they never change.

#include <QStringList>

namespace zelkor {

const QStringList &DictTypeNames();       // data-dictionary types (DTTYPE)
const QStringList &ClassifyKindNames();   // classification kinds (CLASSIFY)
const QStringList &ClientStateNames();    // customer states
const QStringList &SkillLevelNames();     // language skill levels of employees
const QStringList &HealthNames();         // health of employees
const QStringList &ProcStateNames();      // office-log processing states
const QStringList &AnnounceStateNames();  // announcement states
const QStringList &RemindKindNames();     // reminder schedules
const QStringList &PlanKindNames();       // work-plan kinds
const QStringList &SummaryKindNames();    // work-summary kinds
const QStringList &PlanItemStateNames();  // states of the items of a summary
const QStringList &SaleStageNames();      // sales stages with their chances
const QStringList &DocAccessNames();      // document access
const QStringList &KnowledgeScopeNames(); // knowledge scopes
const QStringList &VisibleScopeNames();   // who sees a short message

} // namespace zelkor
