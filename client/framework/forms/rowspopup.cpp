// The pop-up of rows read by one statement.
#include "client/framework/forms/rowspopup.h"

#include "client/framework/data/actionguard.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "platform/data/memtable.h"

#include <QShowEvent>
#include <QVBoxLayout>

namespace zelkor::client {

// Shows the rows of one statement in a dialog whose grid fills the window. The constructor only
// wires table and grid; reading waits for the show event, since Statement() is virtual and the
// subclass is not yet built here. A double click goes through RunAction to the handler, which acts
// only on a current row.
RowsPopup::RowsPopup(const QString &caption, const char *tableName, QWidget *parent) : TZKRForm(parent)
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
    layout->addWidget(cxGrid1DBTableView1);
    connect(cxGrid1DBTableView1, &QAbstractItemView::doubleClicked, this,
            [this] { RunAction([this] { cxGrid1DBTableView1DblClick(); }); });
}

void RowsPopup::LoadRows()
{
    // A failed read (logged by the helper) leaves the list empty.
    if (!OpenTableBySQL(Statement(), m_rows))
        m_rows->close();
    // After a failed read the table is closed, so the columns are left as they were.
    if (m_rows->isOpen())
        cxGrid1DBTableView1->showColumns(Columns());
}

void RowsPopup::showEvent(QShowEvent *event)
{
    TZKRForm::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimized window,
    // and do not read again.
    if (!event->spontaneous())
        LoadRows();
}

void RowsPopup::cxGrid1DBTableView1DblClick()
{
    if (!m_rows->isOpen() || m_rows->isEmpty() || m_rows->currentRow() < 0)
        return;
    OpenRow();
}

} // namespace zelkor::client
