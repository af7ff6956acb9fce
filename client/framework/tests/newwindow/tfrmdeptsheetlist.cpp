// The department list of the tests.
#include "client/framework/tests/newwindow/tfrmdeptsheetlist.h"

#include "client/framework/data/remotehelpers.h"
#include "client/framework/tests/newwindow/tfrmdeptsheetinfo.h"
#include "platform/widgets/datagrid.h"

namespace zelkor::client::testing {

// Wires a list window out of the base's parts: the constructor sets up the table, the tool bar and
// the grid columns, and both the first showing and the query button load through ReloadList.
// CreateCard supplies the card for a row, and a delete passes the base's gate before
// DeleteSelectedRows touches the rows.
TFrmDeptSheetList::TFrmDeptSheetList(QWidget *parent) : TZKRDataList(parent)
{
    setObjectName(QStringLiteral("TFrmDeptSheetList"));
    // The card gives the same kDeptSheetForm to its own base, so list and card carry one form
    // number.
    setTag(kDeptSheetForm);
    setWindowTitle(QStringLiteral("部门一览"));
    pnlLeft->setVisible(false);
    dxBLBImpExp->setVisible(false);
    SetListTable(RemoteTable(this, "dtDeptSheet", QStringLiteral("DEPTINFO")));
    QueryFromToolBar([this] { ReloadList(); });
    OpenCardFromToolBar();
    SetCardFollowUp(CardFollowUp::ReloadAfterSave);
    cxGrid1DBTableView1->showColumns({{QStringLiteral("DEPTNO"), QStringLiteral("部门编码"), 100},
                                      {QStringLiteral("DEPTNAME"), QStringLiteral("部门名称"), 160},
                                      {QStringLiteral("DEPTMANAGER"), QStringLiteral("负责人"), 100},
                                      {QStringLiteral("DEPTPHONE"), QStringLiteral("部门电话"), 120}});
}

void TFrmDeptSheetList::FirstShow()
{
    RunQuery(QStringLiteral("查询部门"), [this] { ReloadList(); });
}

TZKRDataInfo *TFrmDeptSheetList::CreateCard()
{
    return new TFrmDeptSheetInfo(this);
}

void TFrmDeptSheetList::dxBLBDeleteClick()
{
    TZKRDataList::dxBLBDeleteClick();
    DeleteSelectedRows();
}

} // namespace zelkor::client::testing
