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

#include <QShowEvent>
#include <QVBoxLayout>

namespace zelkor::client {

OfficeLogPopup::OfficeLogPopup(const QString &caption, const QString &column, const char *tableName, QWidget *parent)
    : TZKRForm(parent)
{
    setWindowTitle(caption);
    setBorderStyle(BorderStyle::Dialog);
    m_rows = new data::MemTable(this);
    m_rows->setObjectName(QLatin1String(tableName));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    cxGrid1DBTableView1 = new widgets::DataGrid(this);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setTable(m_rows);
    cxGrid1DBTableView1->setProperty("column", column);
    layout->addWidget(cxGrid1DBTableView1);
    resize(420, 320);
    connect(cxGrid1DBTableView1, &QAbstractItemView::doubleClicked, this,
            [this] { RunAction([this] { cxGrid1DBTableView1DblClick(); }); });
}

void OfficeLogPopup::LoadRows()
{
    // A failed read (logged by the helper) leaves the list empty.
    if (!OpenTableBySQL(Statement(), m_rows))
        m_rows->close();
    if (m_rows->isOpen())
        cxGrid1DBTableView1->showColumns({{QStringLiteral("SUBJECT"), cxGrid1DBTableView1->property("column").toString(), 380}});
}

void OfficeLogPopup::showEvent(QShowEvent *event)
{
    TZKRForm::showEvent(event);
    if (!event->spontaneous())
        LoadRows();
}

void OfficeLogPopup::cxGrid1DBTableView1DblClick()
{
    if (!m_rows->isOpen() || m_rows->isEmpty() || m_rows->currentRow() < 0)
        return;
    const int id = m_rows->value(QStringLiteral("ID")).toInt();
    const QString officeLogs = QStringLiteral("OFFICELOGINFO");
    try {
        RefreshCachedTable(officeLogs);
        if (DM->dtOfficeLogList->isOpen())
            DM->dtOfficeLogList->locate({QStringLiteral("ID")}, {id});
    } catch (const std::exception &error) {
        // The card reads its row by id; only the shared list is not current.
        ReportFailure(QStringLiteral("刷新办公日志"), error, FailureAudience::Log);
    }
    WindowRequest request;
    request.recordId = id;
    request.mode = 2;
    FormRegistry::RunModalOrSayNotAvailable(QStringLiteral("TFrmOfficeLogInfo"), QStringLiteral("办公日志"), this, request);
    try {
        RefreshCachedTable(officeLogs);
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("刷新办公日志"), error, FailureAudience::Log);
    }
}

TFrm_Reminder::TFrm_Reminder(QWidget *parent)
    : OfficeLogPopup(QStringLiteral("提醒事件"), QStringLiteral("提醒事件"), "dtReminderSth", parent)
{
    setObjectName(QStringLiteral("Frm_Reminder"));
}

QString TFrm_Reminder::Statement() const
{
    // The logged-in operator's reminders, whoever opened the pop-up.
    return BuildDueReminderQuery(OperData ? OperData->OperID : -1, Clock());
}

TFrm_ForTodo::TFrm_ForTodo(QWidget *parent)
    : OfficeLogPopup(QStringLiteral("待办事件"), QStringLiteral("待办事件"), "dtForDoSth1", parent)
{
    setObjectName(QStringLiteral("Frm_ForTodo"));
}

QString TFrm_ForTodo::Statement() const
{
    return BuildToDoQuery(UserID);
}

} // namespace zelkor::client
