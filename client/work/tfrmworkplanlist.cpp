// The work plan list.
#include "client/work/tfrmworkplanlist.h"

#include "client/work/worklistparts.h"


namespace zelkor::client {

namespace planlist {

// Supplies what is particular to plans for a list whose behaviour comes from WorkRecordList. A
// free function gathers the settings (record kind, form number, card name, captions, extra
// columns) because the base constructor needs them before this class's own members exist. The
// constructor then names the inherited controls and adds one page of plan items, keeping the table
// and grid it gets back in public members.
WorkListKind PlanListKind()
{
    return {WorkKind::Plan, 3002, QStringLiteral("TFrmWorkPlanInfo"), QStringLiteral("查看审批过程"),
            QStringLiteral("请输入员工姓名\\所属部门\\计划主题\\计划概述然后回车查找"), QStringLiteral("9017"),
            QStringLiteral("9018"), QStringLiteral("创建日期"),
            {{QStringLiteral("PLANDESCRIPTION"), QStringLiteral("计划概述"), 160}}, {}};
}

} // namespace planlist

TFrmWorkPlanList::TFrmWorkPlanList(QWidget *parent) : WorkRecordList(planlist::PlanListKind(), parent)
{
    setObjectName(QStringLiteral("FrmWorkPlanList"));
    TypeCombo->setObjectName(QStringLiteral("cxPlanType"));
    const QString id = QStringLiteral("ID");
    const auto items = AddItemPages({{"dtWorkPlanDetail", QStringLiteral("WORKDETAILINFOOLD"), id, "cxGrid2DBTableView2",
                                      QStringLiteral("计划明细"),
                                      QList<widgets::DataGrid::Column>{
                                          {id, QStringLiteral("序号"), 46},
                                          {QStringLiteral("DETAILCONTEXT"), QStringLiteral("计划内容"), 320},
                                          {QStringLiteral("EXPECTFINISHTIME"), QStringLiteral("预计完成时间"), 140},
                                          {QStringLiteral("NOTE"), QStringLiteral("备注"), 160},
                                          {QStringLiteral("DEGREETYPE"), QStringLiteral("等级分类"), 90}}
                                          + worklists::ItemExtensionColumns(),
                                      true}});
    // The result is read in the order of the page descriptions above; one page is described, so
    // index 0 is the only one.
    dtWorkPlanDetail = items[0].first;
    cxGrid2DBTableView2 = items[0].second;
}

} // namespace zelkor::client
