// The pop-up that lists the rows of one read.
#include "client/framework/forms/rowspopup.h"

#include "client/framework/data/remotehelpers.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"

#include <QShowEvent>
#include <QVBoxLayout>

namespace zelkor::client {

RowsPopup::RowsPopup(const char *tableName, QWidget *parent) : TZKRForm(parent)
{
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
    if (!OpenTableBySQL(Statement(), m_rows))
        m_rows->close();
    if (m_rows->isOpen())
        ShowColumns();
}

void RowsPopup::showEvent(QShowEvent *event)
{
    TZKRForm::showEvent(event);
    if (!event->spontaneous())
        LoadRows();
}

void RowsPopup::cxGrid1DBTableView1DblClick()
{
    if (!m_rows->isOpen() || m_rows->isEmpty() || m_rows->currentRow() < 0)
        return;
    RowChosen();
}

} // namespace zelkor::client
