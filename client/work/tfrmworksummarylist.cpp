// The work summary list.
#include "client/work/tfrmworksummarylist.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/forms/tzkrdatainfo.h"
#include "client/work/worklistparts.h"
#include "platform/data/memtable.h"

#include <QAction>

namespace zelkor::client {

namespace summarylist {

// Sets up the list of summaries on top of WorkRecordList. A free function builds the settings for
// the base constructor; this class's constructor then gives an inherited button its caption and
// action and adds two item pages. Both pages belong to the selected summary but are keyed by
// different fields, as one shows the linked plan's items and the other the summary's own. The
// button uses the same plan link to open that plan's card for reading.
WorkListKind SummaryListKind()
{
    return {WorkKind::Summary, 3003, QStringLiteral("TFrmWorkSummaryInfo"), QStringLiteral("查看办理过程"),
            QStringLiteral("请输入员工姓名\\所属部门\\总结主题\\工作总结然后回车查找"), QStringLiteral("9019"),
            QStringLiteral("9020"), QStringLiteral("创建时间"),
            {{QStringLiteral("SUMMRATE"), QStringLiteral("完成比率(%)"), 80},
             {QStringLiteral("WORKESCRIPTION"), QStringLiteral("工作总结"), 160},
             {QStringLiteral("UNFINISHREASON"), QStringLiteral("未完成原因"), 120},
             {QStringLiteral("METHODOFSOLVEHARD"), QStringLiteral("克服困难方法"), 120},
             {QStringLiteral("INNOVATEHARVEST"), QStringLiteral("创新与收获"), 120},
             {QStringLiteral("NEEDIMPROVE"), QStringLiteral("需提升"), 120}},
            {{QStringLiteral("PLANSUBJECT"), QStringLiteral("计划主题"), 160},
             {QStringLiteral("PCREATEDATE"), QStringLiteral("计划创建时间"), 140}}};
}

} // namespace summarylist

TFrmWorkSummaryList::TFrmWorkSummaryList(QWidget *parent) : WorkRecordList(summarylist::SummaryListKind(), parent)
{
    setObjectName(QStringLiteral("FrmWorkSummaryList"));
    TypeCombo->setObjectName(QStringLiteral("cxSummType"));
    dxBLBBtn4->setText(QStringLiteral("查看计划"));
    dxBLBBtn4->setVisible(true);
    ConnectAction(dxBLBBtn4, this, [this] { dxBLBBtn4Click(); });
    // The linked plan's pending items beside the summary's own.
    const QString id = QStringLiteral("ID");
    // The third entry of each page names the list field that selects its items. A summary with ID
    // 12 and PLANID 5 shows the items of plan 5 on the first page and its own items, those of 12,
    // on the second.
    const auto items = AddItemPages(
        {{"dtWorkPlanDetail", QStringLiteral("WORKDETAILINFOOLD"), QStringLiteral("PLANID"), "cxGrid2DBTableView1",
          QStringLiteral("计划明细"),
          {{id, QStringLiteral("序号"), 46},
           {QStringLiteral("DETAILCONTEXT"), QStringLiteral("计划内容"), 280},
           {QStringLiteral("NOTE"), QStringLiteral("备注"), 140}}},
         {"dtWorkSummaryDetail", QStringLiteral("WORKSUMMDETAIL"), id, "cxGridDBTableView2", QStringLiteral("总结明细"),
          QList<widgets::DataGrid::Column>{
              {id, QStringLiteral("序号"), 46},
              {QStringLiteral("DETAILCONTEXT"), QStringLiteral("总结内容"), 280},
              {QStringLiteral("DETAILSTATE"), QStringLiteral("完成状态"), 80},
              {QStringLiteral("FINISHRATE"), QStringLiteral("完成比(%)"), 70},
              {QStringLiteral("EXPECTFINISHTIME"), QStringLiteral("预计完成时间"), 130},
              {QStringLiteral("FINISHTIME"), QStringLiteral("实际完成时间"), 130},
              {QStringLiteral("DEGREETYPE"), QStringLiteral("等级分类"), 80},
              {QStringLiteral("NOTE"), QStringLiteral("备注"), 140}}
              + worklists::ItemExtensionColumns(),
          true}});
    // The pairs come back in the order of the descriptions above; whoever swaps the pages must
    // swap these indexes too.
    dtWorkPlanDetail = items[0].first;
    cxGrid2DBTableView1 = items[0].second;
    dtWorkSummaryDetail = items[1].first;
    cxGridDBTableView2 = items[1].second;
}

void TFrmWorkSummaryList::dxBLBBtn4Click()
{
    if (!HasCurrentRow())
        return;
    const QVariant planId = ListRows()->value(QStringLiteral("PLANID"));
    // A summary need not be linked to a plan. Without this test an empty PLANID would turn into 0
    // and the card would be asked for record 0.
    if (planId.isNull() || planId.toString().trimmed().isEmpty())
        return;
    CardPresets plan;
    // The plan is opened for viewing only, as it is reached here from its summary.
    plan.mode = TZKRDataInfo::ModeBrowse;
    plan.id = planId.toInt();
    // The card is found by its registered name, so this list does not depend on the plan card's
    // class; the name must match the registration.
    RunRegisteredCard(QStringLiteral("TFrmWorkPlanInfo"), QStringLiteral("工作计划"), plan);
}

} // namespace zelkor::client
