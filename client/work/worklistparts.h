#pragma once
// What the plan and summary lists share: the local filter they build from
// their conditions, Enter in the quick-search box running the query, and the
// columns of the items' four extension fields.

#include "platform/widgets/datagrid.h"

#include <QDate>
#include <QString>
#include <QStringList>



namespace zelkor::client::worklists {

struct WorkListConditions {
    QString search;            // the trimmed quick-search text
    QStringList searchFields;  // the fields it is looked for in
    QDate from, to;            // creation dates, whole days
    QString typeField;         // PLANTYPE or SUMMTYPE
    int type = -1;             // -1: every type
    QString allRight;          // the right to see every record
    QString deptRight;         // the right to see the department's records
    bool hideDeparted = true;
};

// " CREATEDATE >= 'from 00:00:00' And CREATEDATE <= 'to 23:59:59'": whole days.
QString CreatedWithin(const QDate &from, const QDate &to);

// The local filter of a work list; every typed value quoted.
QString WorkListFilter(const WorkListConditions &conditions);

// The items' extension fields EXTEXT1 to EXTEXT4, "扩展字段1" to "扩展字段4".
QList<widgets::DataGrid::Column> ItemExtensionColumns();

} // namespace zelkor::client::worklists
