// The reminder and to-do pop-ups.
#include "client/work/officelogpopup.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/mainwindow/mainpanelqueries.h"
#include "client/framework/mainwindow/reminderduequery.h"
#include "client/framework/registry/formregistry.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"


namespace zelkor::client {

// The caption serves twice: the base class gets it, and m_caption keeps it for the heading of the
// single column.
OfficeLogPopup::OfficeLogPopup(const QString &caption, const char *tableName, QWidget *parent)
    : RowsPopup(caption, tableName, parent), m_caption(caption)
{
    resize(420, 320);
}

// The column is captioned as the pop-up.
QList<widgets::DataGrid::Column> OfficeLogPopup::Columns() const
{
    return {{QStringLiteral("SUBJECT"), m_caption, 380}};
}

void OfficeLogPopup::OpenRow()
{
    // The id is taken before any refresh or dialog runs, so what follows does not depend on the
    // pop-up's current row.
    const int id = Rows()->value(QStringLiteral("ID")).toInt();
    const QString officeLogs = QStringLiteral("OFFICELOGINFO");
    try {
        // The refresh comes before locate so that a row added since the last read can be found. An
        // exception from either step is logged and the card still opens.
        RefreshCachedTable(officeLogs);
        if (DM->dtOfficeLogList->isOpen())
            DM->dtOfficeLogList->locate({QStringLiteral("ID")}, {id});
    } catch (const std::exception &error) {
        // The card reads its row by id; only the shared list is not current.
        ReportFailure(QStringLiteral("刷新办公日志"), error, FailureAudience::Log);
    }
    WindowRequest request;
    // The card gets its row through this id, not through the position of the shared list.
    request.recordId = id;
    request.mode = 2;
    FormRegistry::RunModalOrSayNotAvailable(QStringLiteral("TFrmOfficeLogInfo"), QStringLiteral("办公日志"), this, request);
    try {
        // The modal call returns once the card is closed, so this second refresh brings the card's
        // changes into the shared list. It runs whatever the card's result was.
        RefreshCachedTable(officeLogs);
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("刷新办公日志"), error, FailureAudience::Log);
    }
}

TFrm_Reminder::TFrm_Reminder(QWidget *parent)
    : OfficeLogPopup(QStringLiteral("提醒事件"), "dtReminderSth", parent)
{
    setObjectName(QStringLiteral("Frm_Reminder"));
}

// Built anew at each call with the current Clock value. Without operator data the id is -1 instead
// of a null pointer being read.
QString TFrm_Reminder::Statement() const
{
    // The logged-in operator's reminders, whoever opened the pop-up.
    return BuildDueReminderQuery(OperData ? OperData->OperID : -1, Clock());
}

TFrm_ForTodo::TFrm_ForTodo(QWidget *parent)
    : OfficeLogPopup(QStringLiteral("待办事件"), "dtForDoSth1", parent)
{
    setObjectName(QStringLiteral("Frm_ForTodo"));
}

QString TFrm_ForTodo::Statement() const
{
    // UserID is -1 until the opener sets it, so it has to be set before the rows are read.
    return BuildToDoQuery(UserID);
}

} // namespace zelkor::client
