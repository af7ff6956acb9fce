// The work plan list.
#include "client/work/tfrmworkplanlist.h"


namespace zelkor::client {

namespace planlist {

WorkListKind PlanListKind()
{
    const QString id = QStringLiteral("ID");
    return {WorkKind::Plan, 3002, QStringLiteral("工作计划"), QStringLiteral("TFrmWorkPlanInfo"),
            QStringLiteral("查看审批过程"), QStringLiteral("计划审批"), QStringLiteral("计划反审"),
            QStringLiteral("计划类别"), QStringLiteral("PLANTYPE"),
            WorkTypeTexts(WorkKind::Plan),
            QStringLiteral("请输入员工姓名\\所属部门\\计划主题\\计划概述然后回车查找"),
            {QStringLiteral("CREATEUSER"), QStringLiteral("USERPYM"), QStringLiteral("PLANSUBJECT"), QStringLiteral("DEPTNAME")},
            QStringLiteral("9017"), QStringLiteral("9018"),
            {{id, QStringLiteral("序号"), 50},
             {QStringLiteral("CREATEUSER"), QStringLiteral("员工姓名"), 80},
             {QStringLiteral("DEPTNAME"), QStringLiteral("所属部门"), 90},
             {QStringLiteral("CREATEDATE"), QStringLiteral("创建日期"), 140},
             {QStringLiteral("PLANTYPE"), QStringLiteral("计划类别"), 70},
             {QStringLiteral("PLANSUBJECT"), QStringLiteral("计划主题"), 200},
             {QStringLiteral("STARTTIME"), QStringLiteral("开始时间"), 140},
             {QStringLiteral("ENDTIME"), QStringLiteral("结束时间"), 140},
             {QStringLiteral("PLANDESCRIPTION"), QStringLiteral("计划概述"), 160},
             {QStringLiteral("CURPHASENAME"), QStringLiteral("审批状态"), 100}}};
}

} // namespace planlist

TFrmWorkPlanList::TFrmWorkPlanList(QWidget *parent) : WorkRecordList(planlist::PlanListKind(), parent)
{
    setObjectName(QStringLiteral("FrmWorkPlanList"));
    TypeCombo->setObjectName(QStringLiteral("cxPlanType"));
    const QString id = QStringLiteral("ID");
    const auto items = AddItemPages({{"dtWorkPlanDetail", QStringLiteral("WORKDETAILINFOOLD"), id, "cxGrid2DBTableView2",
                                      QStringLiteral("计划明细"),
                                      {{id, QStringLiteral("序号"), 46},
                                       {QStringLiteral("DETAILCONTEXT"), QStringLiteral("计划内容"), 320},
                                       {QStringLiteral("EXPECTFINISHTIME"), QStringLiteral("预计完成时间"), 140},
                                       {QStringLiteral("NOTE"), QStringLiteral("备注"), 160},
                                       {QStringLiteral("DEGREETYPE"), QStringLiteral("等级分类"), 90},
                                       {QStringLiteral("EXTEXT1"), QStringLiteral("扩展字段1"), 90},
                                       {QStringLiteral("EXTEXT2"), QStringLiteral("扩展字段2"), 90},
                                       {QStringLiteral("EXTEXT3"), QStringLiteral("扩展字段3"), 90},
                                       {QStringLiteral("EXTEXT4"), QStringLiteral("扩展字段4"), 90}},
                                      true}});
    dtWorkPlanDetail = items[0].first;
    cxGrid2DBTableView2 = items[0].second;
}

} // namespace zelkor::client
