// The work plan list.
#include "client/work/tfrmworkplanlist.h"

#include "client/framework/calendar/daterangepreset.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/forms/tzkrdatainfo.h"
#include "client/framework/layout/gridcolumnlayout.h"
#include "client/framework/registry/formregistry.h"
#include "client/work/tfrm_info.h"
#include "client/work/workapproval.h"
#include "client/work/worklistparts.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/datagrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zelkor::client {

namespace planlist {

constexpr int kPlanListForm = 3002;
const QString kPlanId = QStringLiteral("ID");

const QList<QPair<QVariant, QString>> &PlanTypeTexts()
{
    static const QList<QPair<QVariant, QString>> texts{{0, QStringLiteral("年计划")},
                                                       {1, QStringLiteral("月计划")},
                                                       {2, QStringLiteral("周计划")},
                                                       {3, QStringLiteral("日计划")}};
    return texts;
}

} // namespace planlist

using namespace planlist;
using namespace worklists;

TFrmWorkPlanList::TFrmWorkPlanList(QWidget *parent) : TZKRDataList(parent)
{
    setObjectName(QStringLiteral("FrmWorkPlanList"));
    setWindowTitle(QStringLiteral("工作计划"));
    setTag(kPlanListForm);
    FormCreate();
    SetListTable(DM->dtWorkPlanList);
    // Print, import and export are not offered on this list.
    dxBLBPrint->setVisible(false);
    dxBLBImpExp->setVisible(false);
    dxBLBBtn2->setText(QStringLiteral("查看审批过程"));
    dxBLBBtn2->setVisible(true);
    dxBLBBtn3->setText(QStringLiteral("审核操作"));
    dxBLBBtn3->setVisible(true);
    auto *approvals = new QMenu(this);
    dxBBPlanApproval = approvals->addAction(QStringLiteral("计划审批"));
    dxBBPlanNoApproval = approvals->addAction(QStringLiteral("计划反审"));
    dxBLBBtn3->setMenu(approvals);
    ConnectAction(dxBLBBtn2, this, [this] { dxBLBBtn2Click(); });
    ConnectAction(dxBLBBtn3, this, [this, approvals] { approvals->popup(QCursor::pos()); });
    ConnectAction(dxBBPlanApproval, this, [this] { ApproveWorkRecord(WorkKind::Plan, this); });
    ConnectAction(dxBBPlanNoApproval, this, [this] { UnapproveWorkRecord(WorkKind::Plan, this); });
    // A double click modifies the plan.
    disconnect(cxGrid1DBTableView1, &QAbstractItemView::doubleClicked, this, nullptr);
    connect(cxGrid1DBTableView1, &QAbstractItemView::doubleClicked, this,
            [this] { RunAction([this] { dxBLBModifyClick(); }); });
    buildFilterPanel();
    buildDetails();
    InitFilter();
}

TFrmWorkPlanList::~TFrmWorkPlanList() = default;

void TFrmWorkPlanList::buildFilterPanel()
{
    auto *row = new QHBoxLayout(pnlFineCondition);
    cbxDate = new QComboBox(pnlFineCondition);
    cbxDate->setObjectName(QStringLiteral("cbxDate"));
    cbxDate->addItems(DateRangePresetTexts());
    cxDT1 = new QDateEdit(pnlFineCondition);
    cxDT1->setObjectName(QStringLiteral("cxDT1"));
    cxDT2 = new QDateEdit(pnlFineCondition);
    cxDT2->setObjectName(QStringLiteral("cxDT2"));
    for (QDateEdit *edit : {cxDT1, cxDT2}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    cxFastFind = new QLineEdit(pnlFineCondition);
    cxFastFind->setObjectName(QStringLiteral("cxFastFind"));
    cxFastFind->setPlaceholderText(QStringLiteral("请输入员工姓名\\所属部门\\计划主题\\计划概述然后回车查找"));
    cxFastFind->setMinimumWidth(260);
    cxPlanType = new QComboBox(pnlFineCondition);
    cxPlanType->setObjectName(QStringLiteral("cxPlanType"));
    cxNoLeave = new QCheckBox(QStringLiteral("隐藏已离职员工"), pnlFineCondition);
    cxNoLeave->setObjectName(QStringLiteral("cxNoLeave"));
    cxNoLeave->setChecked(true);
    row->addWidget(new QLabel(QStringLiteral("创建时间"), pnlFineCondition));
    row->addWidget(cbxDate);
    row->addWidget(cxDT1);
    row->addWidget(new QLabel(QStringLiteral("至"), pnlFineCondition));
    row->addWidget(cxDT2);
    row->addWidget(new QLabel(QStringLiteral("快速查询"), pnlFineCondition));
    row->addWidget(cxFastFind);
    row->addWidget(new QLabel(QStringLiteral("计划类别"), pnlFineCondition));
    row->addWidget(cxPlanType);
    row->addWidget(cxNoLeave);
    row->addStretch(1);
    pnlFineCondition->setVisible(true);
    connect(cbxDate, &QComboBox::currentIndexChanged, this, [this] { SetDateRangeByPreset(cbxDate, cxDT1, cxDT2); });
    connect(cxNoLeave, &QCheckBox::clicked, this, [this] { RunAction([this] { QueryList(); }); });
    RunQueryOnEnter(cxFastFind, [this] { QueryList(); });
}

// The pending items of the focused plan (the items the plan card writes).
void TFrmWorkPlanList::buildDetails()
{
    dtWorkPlanDetail = new data::MemTable(this);
    dtWorkPlanDetail->setObjectName(QStringLiteral("dtWorkPlanDetail"));
    dtWorkPlanDetail->setDataSource(&DM->RemoteDataAdapter());
    dtWorkPlanDetail->setLogicalName(QStringLiteral("WORKDETAILINFOOLD"));
    dtWorkPlanDetail->setMaster(DM->dtWorkPlanList, {kPlanId}, {QStringLiteral("WORKID")});
    auto *layout = qobject_cast<QVBoxLayout *>(tsBrowse->layout());
    auto *tabs = new QTabWidget(tsBrowse);
    auto *page = new QWidget(tabs);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    cxGrid2DBTableView2 = new widgets::DataGrid(page);
    cxGrid2DBTableView2->setObjectName(QStringLiteral("cxGrid2DBTableView2"));
    cxGrid2DBTableView2->setTable(dtWorkPlanDetail);
    cxGrid2DBTableView2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    pageLayout->addWidget(cxGrid2DBTableView2);
    tabs->addTab(page, QStringLiteral("计划明细"));
    // A press on an item shows its full text in the shared preview.
    connect(cxGrid2DBTableView2, &QAbstractItemView::pressed, this, [this] {
        if (dtWorkPlanDetail->currentRow() < 0)
            return;
        const QString text = dtWorkPlanDetail->value(QStringLiteral("DETAILCONTEXT")).toString();
        cxGrid2DBTableView2->setToolTip(text);
        Tfrm_info::ShowText(this, text);
    });
    if (layout)
        layout->addWidget(tabs, 1);
}

void TFrmWorkPlanList::InitFilter()
{
    cxPlanType->clear();
    cxPlanType->addItem(QStringLiteral("全部"), -1);
    for (const auto &[value, text] : PlanTypeTexts())
        cxPlanType->addItem(text, value);
    cxPlanType->setCurrentIndex(0);
    cbxDate->setCurrentIndex(8);  // 最近7天
    SetDateRangeByPreset(cbxDate, cxDT1, cxDT2);
}

QString TFrmWorkPlanList::BuildFilter() const
{
    WorkListConditions c;
    c.search = cxFastFind->text().trimmed();
    c.searchFields = {QStringLiteral("CREATEUSER"), QStringLiteral("USERPYM"), QStringLiteral("PLANSUBJECT"),
                      QStringLiteral("DEPTNAME")};
    c.from = cxDT1->date();
    c.to = cxDT2->date();
    c.typeField = QStringLiteral("PLANTYPE");
    c.type = cxPlanType->currentIndex() > 0 ? cxPlanType->currentData().toInt() : -1;
    c.allRight = QStringLiteral("9017");
    c.deptRight = QStringLiteral("9018");
    c.hideDeparted = cxNoLeave->isChecked();
    return WorkListFilter(c);
}

void TFrmWorkPlanList::QueryList()
{
    data::MemTable *t = DM->dtWorkPlanList;
    {
        const data::ControlsDisabled off(t);
        const data::ControlsDisabled items(dtWorkPlanDetail);
        t->close();
        t->open();
        t->setFilter(BuildFilter());
        t->setFiltered(true);
    }
    dtWorkPlanDetail->open();
}

void TFrmWorkPlanList::showEvent(QShowEvent *event)
{
    TZKRDataList::showEvent(event);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    cxGrid1DBTableView1->showColumns({{kPlanId, QStringLiteral("序号"), 50},
                                      {QStringLiteral("CREATEUSER"), QStringLiteral("员工姓名"), 80},
                                      {QStringLiteral("DEPTNAME"), QStringLiteral("所属部门"), 90},
                                      {QStringLiteral("CREATEDATE"), QStringLiteral("创建日期"), 140},
                                      {QStringLiteral("PLANTYPE"), QStringLiteral("计划类别"), 70},
                                      {QStringLiteral("PLANSUBJECT"), QStringLiteral("计划主题"), 200},
                                      {QStringLiteral("STARTTIME"), QStringLiteral("开始时间"), 130},
                                      {QStringLiteral("ENDTIME"), QStringLiteral("结束时间"), 130},
                                      {QStringLiteral("PLANDESCRIPTION"), QStringLiteral("计划概述"), 160},
                                      {QStringLiteral("CURPHASENAME"), QStringLiteral("审批状态"), 100}});
    cxGrid1DBTableView1->setRowNumberColumn(kPlanId);
    cxGrid1DBTableView1->setValueTextColumn(QStringLiteral("PLANTYPE"), PlanTypeTexts());
    ApplyGridColumnConfig(FormNo(), cxGrid1DBTableView1, true);
    RunAction([this] {
        try {
            QueryList();
        } catch (const std::exception &error) {
            ReportFailure(QStringLiteral("查询工作计划"), error, FailureAudience::User);
        }
    });
    cxGrid2DBTableView2->showColumns({{kPlanId, QStringLiteral("序号"), 46},
                                      {QStringLiteral("DETAILCONTEXT"), QStringLiteral("计划内容"), 320},
                                      {QStringLiteral("EXPECTFINISHTIME"), QStringLiteral("预计完成时间"), 140},
                                      {QStringLiteral("NOTE"), QStringLiteral("备注"), 160},
                                      {QStringLiteral("DEGREETYPE"), QStringLiteral("等级分类"), 90},
                                      {QStringLiteral("EXTEXT1"), QStringLiteral("扩展字段1"), 90},
                                      {QStringLiteral("EXTEXT2"), QStringLiteral("扩展字段2"), 90},
                                      {QStringLiteral("EXTEXT3"), QStringLiteral("扩展字段3"), 90},
                                      {QStringLiteral("EXTEXT4"), QStringLiteral("扩展字段4"), 90}});
    cxGrid2DBTableView2->setRowNumberColumn(kPlanId);
    ApplyGridColumnConfig(FormNo() + QStringLiteral("FD"), cxGrid2DBTableView2, true);
    cbxDate->setFocus(Qt::OtherFocusReason);
}

bool TFrmWorkPlanList::hasRows() const
{
    data::MemTable *t = DM->dtWorkPlanList;
    return t->isOpen() && !t->isEmpty() && t->currentRow() >= 0;
}

void TFrmWorkPlanList::runCard(int mode, int id)
{
    WindowRequest request;
    request.recordId = id;
    request.mode = mode;
    request.table = DM->dtWorkPlanList;
    FormRegistry::RunModalOrSayNotAvailable(QStringLiteral("TFrmWorkPlanInfo"), QStringLiteral("工作计划"), this, request);
}

void TFrmWorkPlanList::reloadList(const QVariant &locateId)
{
    data::MemTable *t = DM->dtWorkPlanList;
    try {
        const data::ControlsDisabled off(t);
        t->refresh();
        if (!locateId.isValid() || !t->locate({kPlanId}, {locateId}))
            t->last();
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("刷新工作计划"), error, FailureAudience::Log);
    }
}

void TFrmWorkPlanList::dxBLBAddClick()
{
    TZKRDataList::dxBLBAddClick();
    runCard(TZKRDataInfo::ModeAdd, 0);
    reloadList(QVariant());
}

void TFrmWorkPlanList::dxBLBBrowserClick()
{
    TZKRDataList::dxBLBBrowserClick();
    if (!hasRows())
        return;
    const QVariant id = DM->dtWorkPlanList->value(kPlanId);
    runCard(TZKRDataInfo::ModeBrowse, id.toInt());
}

void TFrmWorkPlanList::dxBLBModifyClick()
{
    TZKRDataList::dxBLBModifyClick();
    data::MemTable *t = DM->dtWorkPlanList;
    if (!hasRows()) {
        ShowMsg(QStringLiteral("列表中无有效记录，无法执行修改操作！"), 1);
        return;
    }
    if (t->value(QStringLiteral("USERID")).toInt() != OperData->OperID && !HoldsRight(QStringLiteral("9023"))) {
        ShowWarning(QStringLiteral("对不起，您不能修改他人数据！"));
        return;
    }
    if (t->value(QStringLiteral("PLANSTATE")).toInt() > 1 || t->value(QStringLiteral("CURPHASENUM")).toInt() >= 1) {
        ShowWarning(QStringLiteral("该工作计划已进入审批流程，无法进行修改！"));
        return;
    }
    const QVariant id = t->value(kPlanId);
    t->locate({kPlanId}, {id});
    runCard(TZKRDataInfo::ModeModify, id.toInt());
    reloadList(id);
}

void TFrmWorkPlanList::dxBLBDeleteClick()
{
    TZKRDataList::dxBLBDeleteClick();
    data::MemTable *t = DM->dtWorkPlanList;
    if (!hasRows()) {
        ShowMsg(QStringLiteral("列表中无有效记录，无法执行删除操作！"), 1);
        return;
    }
    if (t->value(QStringLiteral("USERID")).toInt() != OperData->OperID) {
        ShowWarning(QStringLiteral("对不起，您不能删除他人数据！"));
        return;
    }
    if (t->value(QStringLiteral("PLANSTATE")).toInt() != 1 || t->value(QStringLiteral("CURPHASENUM")).toInt() != 0) {
        ShowInfo(QStringLiteral("待审批的工作计划才能进行删除操作！"));
        return;
    }
    if (!ShowQuestion(QStringLiteral("您确定要删除当前记录吗？")))
        return;
    try {
        const data::ControlsDisabled off(t);
        const data::ControlsDisabled items(dtWorkPlanDetail);
        t->deleteCurrent();
        t->applyUpdates();
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("删除工作计划"), error, FailureAudience::Log);
        t->cancelPendingChanges();
        ShowWarning(QStringLiteral("删除失败，请检查后重试！"));
        return;
    }
    ShowMsg(QStringLiteral("删除成功！"), 1);
}

void TFrmWorkPlanList::dxBLBFindClick()
{
    TZKRDataList::dxBLBFindClick();
    QueryList();
}

void TFrmWorkPlanList::dxBLBBtn2Click()
{
    if (!hasRows()) {
        ShowMsg(QStringLiteral("列表中无有效记录，无法查看审批过程！"), 1);
        return;
    }
    WindowRequest request;
    request.extra.insert(QStringLiteral("DATAID"), DM->dtWorkPlanList->value(kPlanId).toString());
    request.extra.insert(QStringLiteral("DATATYPE"), QStringLiteral("2"));
    FormRegistry::RunModalOrSayNotAvailable(QStringLiteral("TFrmViewWorkPhase"), QStringLiteral("查看审批过程"), this, request);
}

} // namespace zelkor::client
