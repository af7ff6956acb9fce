// The announcement list.
#include "client/collaboration/tfrmannouncelist.h"

#include "client/collaboration/tfrmannounceinfo.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/forms/conditionrow.h"
#include "client/framework/data/toperdata.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/datagrid.h"

#include <QHBoxLayout>

namespace zelkor::client {

namespace {
// Lists the announcements and lets the user open, add, change and delete them. The constructor
// only arranges the base list; the first read waits for FirstShow. QueryList rereads the data
// module's table and narrows it to the chosen release period by a filter on the rows already read.
// After a card closes, AfterCard reloads the list if the card could have changed a row.
constexpr int kAnnounceListForm = 1005;
} // namespace

TFrmAnnounceList::TFrmAnnounceList(QWidget *parent) : TZKRDataList(parent)
{
    setObjectName(QStringLiteral("TFrmAnnounceList"));
    setTag(kAnnounceListForm);
    setWindowTitle(QStringLiteral("系统公告管理"));
    dxBLBBtn1->setText(QStringLiteral("导出公告"));
    dxBLBBtn1->setVisible(false);
    dxBLBImpExp->setVisible(false);
    pnlLeft->setVisible(false);
    // The table belongs to the data module and not to this form, so the filter set in QueryList
    // acts on a shared table.
    SetListTable(DM->dtAnnounceList);
    QueryFromToolBar([this] { QueryList(); });
    OpenCardFromToolBar();
    showListColumns();
    QHBoxLayout *row = NewConditionRow(pnlFineCondition);
    // QueryList reads this pointer, so it must be set before the first query. The query handed to
    // the tool bar above runs later, when the user asks for it.
    period = new ListPeriod(row, pnlFineCondition, QStringLiteral("发布时间："), QStringLiteral("本月"));
    row->addStretch(1);
}

// The columns, captions and widths of the list; shown again once the table has its fields.
void TFrmAnnounceList::showListColumns()
{
    cxGrid1DBTableView1->showColumns({{QStringLiteral("ANNID"), QStringLiteral("序号"), 50},
                                      {QStringLiteral("STARTTIME"), QStringLiteral("开始时间"), 140},
                                      {QStringLiteral("ENDTIME"), QStringLiteral("截止时间"), 140},
                                      {QStringLiteral("ANNSTATE"), QStringLiteral("公告状态"), 70},
                                      {QStringLiteral("SUBJECT"), QStringLiteral("公告主题"), 260},
                                      {QStringLiteral("RELEASEUSER"), QStringLiteral("发布人"), 80},
                                      {QStringLiteral("RELEASETIME"), QStringLiteral("发布时间"), 140},
                                      {QStringLiteral("OPERUSER"), QStringLiteral("操作员"), 80},
                                      {QStringLiteral("ANNTYPENAME"), QStringLiteral("公告类别"), 80},
                                      {QStringLiteral("DEPTNAME"), QStringLiteral("发布部门"), 100}});
    cxGrid1DBTableView1->setRowNumberColumn(QStringLiteral("ANNID"));
    // The same two codes and texts as in the card's state box; a new state has to be added in both
    // places.
    cxGrid1DBTableView1->setValueTextColumn(QStringLiteral("ANNSTATE"),
                                            {{0, QStringLiteral("发布中")}, {1, QStringLiteral("停止")}});
}

void TFrmAnnounceList::QueryList()
{
    data::MemTable *t = DM->dtAnnounceList;
    const QString filter = QStringLiteral(" ") + period->Between(QStringLiteral("RELEASETIME"));
    {
        // The views bound to the table do not follow it while it closes, reopens and takes its
        // filter. The block ends before the columns are shown, so they are enabled again by then.
        const data::ControlsDisabled off(t);
        try {
            // Closing and opening again is what rereads the rows. If the open fails, the user is
            // told, the filter lines are skipped and the column step below still runs.
            t->close();
            t->open();
            t->setFilter(filter);
            t->setFiltered(true);
        } catch (const std::exception &error) {
            ReportFailure(QStringLiteral("查询系统公告"), error, FailureAudience::User);
        }
    }
    ShowColumnsAfterFirstRead([this] { showListColumns(); });
}

void TFrmAnnounceList::FirstShow()
{
    QueryList();
}

TZKRDataInfo *TFrmAnnounceList::CreateCard()
{
    return new TFrmAnnounceInfo(this);
}

void TFrmAnnounceList::InitializeCard(TZKRDataInfo *card)
{
    // The cast holds because CreateCard makes nothing but TFrmAnnounceInfo; a different card there
    // needs a change here.
    static_cast<TFrmAnnounceInfo *>(card)->InitForm();
}

void TFrmAnnounceList::AfterCard(const CardPresets &presets)
{
    // A card opened for reading changes nothing, so the list keeps its rows and its position.
    if (presets.mode == TZKRDataInfo::ModeBrowse)
        return;
    try {
        // After an add the presets hold no id of the new row, so an empty value is passed; after a
        // change of, say, announcement 42 the list is reloaded and 42 is looked for. A failure
        // goes to the log, as the card's own work is already over.
        ReloadAndLocate(presets.mode == TZKRDataInfo::ModeAdd ? QVariant() : QVariant(presets.id));
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("刷新系统公告"), error, FailureAudience::Log);
    }
}

void TFrmAnnounceList::dxBLBDeleteClick()
{
    TZKRDataList::dxBLBDeleteClick();
    // The row's OPERUSERID decides whether this operator may delete it; the deletion runs only if
    // that test passes.
    if (MayDeleteOwnRow(QStringLiteral("OPERUSERID")))
        DeleteCurrentRow(DM->dtAnnounceList, QStringLiteral("删除系统公告"));
}

} // namespace zelkor::client
