// The work-content picker.
#include "client/admin/tfrm_workinfo.h"

#include "client/admin/datadictview.h"
#include "client/framework/data/actionguard.h"
#include "client/framework/data/failurereport.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"

#include <QHeaderView>
#include <QVBoxLayout>

namespace zelkor::client {

// Lets the user pick one value of a single dictionary type. The constructor opens its own view
// limited to that type and binds the grid to the view's table. A double click or activation copies
// the table's current value into WorkKind and accepts the dialog, so the caller reads WorkKind
// afterwards.
TFrm_WorkInfo::TFrm_WorkInfo(QWidget *parent)
    : AdminForm(QStringLiteral("TFrm_WorkInfo"), QStringLiteral("工作内容"), Kind::Dialog, 0, parent)
{
    resize(260, 300);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    cxGrid1DBTableView1 = NewNamed<widgets::DataGrid>("cxGrid1DBTableView1", this);
    layout->addWidget(cxGrid1DBTableView1);
    m_view = new DataDictView(this);
    m_view->SetType(QStringLiteral("工作类别"));
    try {
        // A failed read is reported and the picker is still built; the click handler checks for a
        // table that is not open.
        m_view->Open();
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("读取工作内容"), error, FailureAudience::User);
    }
    cxGrid1DBTableView1->setTable(m_view->Table());
    cxGrid1DBTableView1->showColumns({{QStringLiteral("DTVALUE"), QStringLiteral("工作内容"), 220}});
    cxGrid1DBTableView1->horizontalHeader()->setStretchLastSection(true);  // the one column fills the picker
    connect(cxGrid1DBTableView1, &QAbstractItemView::doubleClicked, this,
            Guarded([this] { cxGrid1DBTableView1DblClick(); }));
    connect(cxGrid1DBTableView1, &QAbstractItemView::activated, this, Guarded([this] { cxGrid1DBTableView1DblClick(); }));
}

void TFrm_WorkInfo::cxGrid1DBTableView1DblClick()
{
    // The value comes from the table's current record, not from the clicked index, so the grid has
    // to move that record along with its selection. With a closed or empty table the dialog stays
    // open and WorkKind is unchanged.
    data::MemTable *table = m_view->Table();
    if (!table->isOpen() || table->isEmpty())
        return;
    WorkKind = table->value(QStringLiteral("DTVALUE")).toString();
    accept();
}

} // namespace zelkor::client
