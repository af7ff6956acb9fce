// The check lists of rights and roles.
#include "client/admin/rightchecklist.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "platform/data/memtable.h"

#include <QHeaderView>

namespace zelkor::client {

// Shows the rows of a query as flat lines with check boxes and turns a list of codes into ticks
// and back. Load builds the lines, SetTicked then marks the given codes, and Ticked reads back
// what the user left. These methods take the text of column 0 as the code, so the first field
// passed to Load must be the key.
RightCheckList::RightCheckList(QWidget *parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    header()->setStretchLastSection(true);
}

bool RightCheckList::Load(const QString &sql, const QStringList &fields)
{
    // Cleared before the read, so a failure leaves an empty list. A successful Load starts with
    // nothing ticked, and SetTicked has to follow it.
    clear();
    data::MemTable table;
    table.setDataSource(&DM->DADataAdapter());
    if (!OpenTableBySQL(sql, &table))
        return false;
    for (int row = 0; row < table.rowCount(); ++row) {
        auto *item = new QTreeWidgetItem(this);
        for (int column = 0; column < fields.size(); ++column)
            item->setText(column, table.value(row, table.fieldIndex(fields[column])).toString());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Setting a state is what makes the box appear; the flag above only lets the user change
        // it.
        item->setCheckState(0, Qt::Unchecked);
    }
    for (int column = 0; column < columnCount(); ++column)
        resizeColumnToContents(column);
    return true;
}

bool RightCheckList::LoadRights()
{
    return Load(QStringLiteral(" Select * From RIGHTINFO Where RIGHTLEVEL = 0 Order By RIGHTCODE "),
                {QStringLiteral("RIGHTCODE"), QStringLiteral("RIGHTNAME"), QStringLiteral("NOTE"), QStringLiteral("SYSNAME")});
}

// A code without a line is passed over: with lines A and B, the codes {A, X} tick A and untick B,
// and Ticked then returns only A.
void RightCheckList::SetTicked(const QStringList &codes)
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = topLevelItem(i);
        item->setCheckState(0, codes.contains(item->text(0)) ? Qt::Checked : Qt::Unchecked);
    }
}

QStringList RightCheckList::Ticked() const
{
    QStringList codes;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->checkState(0) == Qt::Checked)
            codes << topLevelItem(i)->text(0);
    }
    return codes;
}

void RightCheckList::TickAll(bool ticked)
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        topLevelItem(i)->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
}

QStringList RightCheckList::Codes() const
{
    QStringList codes;
    for (int i = 0; i < topLevelItemCount(); ++i)
        codes << topLevelItem(i)->text(0);
    return codes;
}

} // namespace zelkor::client
