// The boss view of the employee list.
#include "client/admin/tfrm_laoban.h"

#include "client/admin/adminform.h"

#include "client/admin/employeework.h"
#include "client/framework/data/actionguard.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/forms/cardselectionguard.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datatreelist.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QToolBar>

namespace zelkor::client {

// Narrows the employee list to looking up people and writing to them. The constructor adds the
// group message button to the condition panel and hides the personal columns, and SetViewMode
// takes the maintenance actions away. A click on the button collects the names of the selected
// rows and hands them to WriteShortMessage. The first show expands the tree and applies the mode
// once more.
TFrm_LaoBan::TFrm_LaoBan(QWidget *parent) : TFrmUserList(parent)
{
    setObjectName(QStringLiteral("TFrm_LaoBan"));
    setWindowTitle(QStringLiteral("老板管理界面"));
    btnOK = NewNamed<QPushButton>("btnOK", QStringLiteral("群发消息"), pnlFineCondition);
    // With three items in the row the button goes in at index 2, so the item that was last stays
    // last.
    if (auto *row = qobject_cast<QHBoxLayout *>(pnlFineCondition->layout()))
        row->insertWidget(row->count() - 1, btnOK);
    connect(btnOK, &QPushButton::clicked, this, Guarded([this] { btnOKClick(); }));
    for (const char *field : {"USERSEX", "USERSTATE", "CONTACTPHONE", "USERQQ", "USEREMAIL", "HOMEADDRESS",
                              "BIRTHDATE", "ENTRYDATE", "DIMISSIONDATE"}) {
        const int column = cxGrid1DBTableView1->columnOf(QLatin1String(field));
        // A negative column means the grid does not have this field, so there is nothing to hide.
        if (column >= 0)
            cxGrid1DBTableView1->setColumnHidden(column, true);
    }
    SetViewMode(1);
}

void TFrm_LaoBan::SetViewMode(int mode)
{
    if (mode == 2)
        setWindowTitle(QStringLiteral("员工界面"));
    for (QAction *action : {dxBLBAdd, dxBLBModify, dxBLBDelete, dxBLBBrowser})
        action->setVisible(false);
    // The base list keeps the tool bar's separators between visible buttons only.
}

void TFrm_LaoBan::btnOKClick()
{
    data::MemTable *list = DM ? DM->dtUserList : nullptr;
    if (!list || !list->isOpen())
        return;
    QStringList names;
    if (const QItemSelectionModel *selection = cxGrid1DBTableView1->selectionModel()) {
        // The grid's row number is used directly as the table's row, so both must keep their rows
        // in the same order.
        for (const QModelIndex &index : selection->selectedRows())
            names << list->value(index.row(), list->fieldIndex(QStringLiteral("USERNAME"))).toString();
    }
    const CardSelectionGuard held(cxGrid1DBTableView1);
    // Two selected rows "A" and "B" arrive as "A,B"; with no row selected the text is empty.
    WriteShortMessage(names.join(QLatin1Char(',')), this);
}

void TFrm_LaoBan::showEvent(QShowEvent *event)
{
    TFrmUserList::showEvent(event);
    if (m_bossShown)
        return;
    // Later shows return above, so branches the user has collapsed are not expanded again.
    m_bossShown = true;
    TreeList->expandAllNodes();
    SetViewMode(1);
}

} // namespace zelkor::client
