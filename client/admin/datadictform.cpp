// What the dictionary windows share.
#include "client/admin/datadictform.h"

#include "client/admin/datadictview.h"
#include "client/framework/data/failurereport.h"
#include "common/messagebox.h"
#include "platform/data/memtable.h"

namespace zelkor::client {

// Joins a dictionary window's grid to its view of the data: cells write into the view's table, and
// rows are added, posted, saved and read again through the view. The view is a child of the
// window, so Qt destroys both together. cxGrid1 is null until NewGrid has run, so the grid must
// exist before AddRow or SaveRows is called.
DataDictForm::DataDictForm(const QString &objectName, const QString &caption, Kind kind, int tag, QWidget *parent)
    : AdminForm(objectName, caption, kind, tag, parent), m_view(new DataDictView(this))
{
}

void DataDictForm::NewGrid(const QList<EditGridModel::Column> &columns, QWidget *parent)
{
    cxGrid1 = NewNamed<EditGrid>("cxGrid1", parent);
    cxGrid1->setTable(m_view->Table(), columns);
    // Leaving an edited row thus runs the same checks as a save does.
    cxGrid1->gridModel()->postRow = [this] { return m_view->PostRow(); };
}

void DataDictForm::AddRow()
{
    if (!m_view->Table()->isOpen())
        return;
    cxGrid1->setFocus();
    try {
        if (!m_view->NewRecord())
            return;
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("增加数据资料"), e, FailureAudience::Log);
        return;
    }
    cxGrid1->editCurrentRow();
}

void DataDictForm::DeleteRow(const std::function<bool()> &confirm)
{
    DeleteGridRow(m_view->Table(), confirm);
}

void DataDictForm::tbRefreshClick()
{
    if (m_view->Unsaved() && !ShowQuestion(QStringLiteral("当前数据还未保存，刷新后所做修改将会取消，确认刷新吗？")))
        return;
    try {
        m_view->Reload();
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("刷新数据资料"), e, FailureAudience::User);
    }
    ShowReadState();
}

bool DataDictForm::SaveRows()
{
    // commitEdit must come before Save, which posts the edit buffer: otherwise the text still in
    // the open cell would be left out.
    return m_view->Table()->isOpen() && cxGrid1->commitEdit() && m_view->Save();
}

} // namespace zelkor::client
