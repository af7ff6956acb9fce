// The work summary list.
#include "client/work/tfrmworksummarylist.h"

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

namespace summarylist {

constexpr int kSummaryListForm = 3003;
const QString kSummaryId = QStringLiteral("ID");

const QList<QPair<QVariant, QString>> &SummaryTypeTexts()
{
    static const QList<QPair<QVariant, QString>> texts{{0, QStringLiteral("年总结")},
                                                       {1, QStringLiteral("月总结")},
                                                       {2, QStringLiteral("周总结")},
                                                       {3, QStringLiteral("日总结")}};
    return texts;
}

} // namespace summarylist

using namespace summarylist;
using namespace worklists;

TFrmWorkSummaryList::TFrmWorkSummaryList(QWidget *parent) : TZKRDataList(parent)
{
    setObjectName(QStringLiteral("FrmWorkSummaryList"));
    setWindowTitle(QStringLiteral("工作总结"));
    setTag(kSummaryListForm);
    FormCreate();
    SetListTable(DM->dtWorkSummaryList);
    // Print, import and export are not offered on this list.
    dxBLBPrint->setVisible(false);
    dxBLBImpExp->setVisible(false);
    dxBLBBtn2->setText(QStringLiteral("查看办理过程"));
    dxBLBBtn2->setVisible(true);
    dxBLBBtn3->setText(QStringLiteral("审核操作"));
    dxBLBBtn3->setVisible(true);
    auto *approvals = new QMenu(this);
    dxBBSummApproval = approvals->addAction(QStringLiteral("总结审批"));
    dxBBSummNoApproval = approvals->addAction(QStringLiteral("总结反审"));
    dxBLBBtn3->setMenu(approvals);
    dxBLBBtn4->setText(QStringLiteral("查看计划"));
    dxBLBBtn4->setVisible(true);
    ConnectAction(dxBLBBtn4, this, [this] { dxBLBBtn4Click(); });
    ConnectAction(dxBLBBtn2, this, [this] { dxBLBBtn2Click(); });
    ConnectAction(dxBLBBtn3, this, [this, approvals] { approvals->popup(QCursor::pos()); });
    ConnectAction(dxBBSummApproval, this, [this] { ApproveWorkRecord(WorkKind::Summary, this); });
    ConnectAction(dxBBSummNoApproval, this, [this] { UnapproveWorkRecord(WorkKind::Summary, this); });
    // A double click modifies the plan.
    disconnect(cxGrid1DBTableView1, &QAbstractItemView::doubleClicked, this, nullptr);
    connect(cxGrid1DBTableView1, &QAbstractItemView::doubleClicked, this,
            [this] { RunAction([this] { dxBLBModifyClick(); }); });
    buildFilterPanel();
    buildDetails();
    InitFilter();
}

TFrmWorkSummaryList::~TFrmWorkSummaryList() = default;

void TFrmWorkSummaryList::buildFilterPanel()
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
    cxFastFind->setPlaceholderText(QStringLiteral("请输入员工姓名\\所属部门\\总结主题\\工作总结然后回车查找"));
    cxFastFind->setMinimumWidth(260);
    cxSummType = new QComboBox(pnlFineCondition);
    cxSummType->setObjectName(QStringLiteral("cxSummType"));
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
    row->addWidget(new QLabel(QStringLiteral("总结类别"), pnlFineCondition));
    row->addWidget(cxSummType);
    row->addWidget(cxNoLeave);
    row->addStretch(1);
    pnlFineCondition->setVisible(true);
    connect(cbxDate, &QComboBox::currentIndexChanged, this, [this] { SetDateRangeByPreset(cbxDate, cxDT1, cxDT2); });
    connect(cxNoLeave, &QCheckBox::clicked, this, [this] { RunAction([this] { QueryList(); }); });
    RunQueryOnEnter(cxFastFind, [this] { QueryList(); });
}

// The linked plan's pending items and the summary's own items, side by side.
void TFrmWorkSummaryList::buildDetails()
{
    dtWorkPlanDetail = new data::MemTable(this);
    dtWorkPlanDetail->setObjectName(QStringLiteral("dtWorkPlanDetail"));
    dtWorkPlanDetail->setDataSource(&DM->RemoteDataAdapter());
    dtWorkPlanDetail->setLogicalName(QStringLiteral("WORKDETAILINFOOLD"));
    dtWorkPlanDetail->setMaster(DM->dtWorkSummaryList, {QStringLiteral("PLANID")}, {QStringLiteral("WORKID")});
    dtWorkSummaryDetail = new data::MemTable(this);
    dtWorkSummaryDetail->setObjectName(QStringLiteral("dtWorkSummaryDetail"));
    dtWorkSummaryDetail->setDataSource(&DM->RemoteDataAdapter());
    dtWorkSummaryDetail->setLogicalName(QStringLiteral("WORKSUMMDETAIL"));
    dtWorkSummaryDetail->setMaster(DM->dtWorkSummaryList, {kSummaryId}, {QStringLiteral("WORKID")});
    auto *layout = qobject_cast<QVBoxLayout *>(tsBrowse->layout());
    auto *split = new QSplitter(Qt::Horizontal, tsBrowse);
    const auto tab = [split](const QString &caption, data::MemTable *table, const char *name) {
        auto *tabs = new QTabWidget(split);
        auto *grid = new widgets::DataGrid(tabs);
        grid->setObjectName(QLatin1String(name));
        grid->setTable(table);
        grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
        tabs->addTab(grid, caption);
        return grid;
    };
    cxGrid2DBTableView1 = tab(QStringLiteral("计划明细"), dtWorkPlanDetail, "cxGrid2DBTableView1");
    cxGridDBTableView2 = tab(QStringLiteral("总结明细"), dtWorkSummaryDetail, "cxGridDBTableView2");
    // A press on an item shows its full text in the shared preview.
    connect(cxGrid2DBTableView1, &QAbstractItemView::pressed, this, [this] {
        if (dtWorkPlanDetail->currentRow() < 0)
            return;
        const QString text = dtWorkPlanDetail->value(QStringLiteral("DETAILCONTEXT")).toString();
        cxGrid2DBTableView1->setToolTip(text);
        Tfrm_info::ShowText(this, text);
    });
    // A press on an item shows its full text in the shared preview.
    connect(cxGridDBTableView2, &QAbstractItemView::pressed, this, [this] {
        if (dtWorkSummaryDetail->currentRow() < 0)
            return;
        const QString text = dtWorkSummaryDetail->value(QStringLiteral("DETAILCONTEXT")).toString();
        cxGridDBTableView2->setToolTip(text);
        Tfrm_info::ShowText(this, text);
    });
    if (layout)
        layout->addWidget(split, 1);
}

void TFrmWorkSummaryList::InitFilter()
{
    cxSummType->clear();
    cxSummType->addItem(QStringLiteral("全部"), -1);
    for (const auto &[value, text] : SummaryTypeTexts())
        cxSummType->addItem(text, value);
    cxSummType->setCurrentIndex(0);
    cbxDate->setCurrentIndex(8);  // 最近7天
    SetDateRangeByPreset(cbxDate, cxDT1, cxDT2);
}

QString TFrmWorkSummaryList::BuildFilter() const
{
    WorkListConditions c;
    c.search = cxFastFind->text().trimmed();
    c.searchFields = {QStringLiteral("CREATEUSER"), QStringLiteral("USERPYM"), QStringLiteral("SUMMSUBJECT"),
                      QStringLiteral("DEPTNAME")};
    c.from = cxDT1->date();
    c.to = cxDT2->date();
    c.typeField = QStringLiteral("SUMMTYPE");
    c.type = cxSummType->currentIndex() > 0 ? cxSummType->currentData().toInt() : -1;
    c.allRight = QStringLiteral("9019");
    c.deptRight = QStringLiteral("9020");
    c.hideDeparted = cxNoLeave->isChecked();
    return WorkListFilter(c);
}

void TFrmWorkSummaryList::QueryList()
{
    data::MemTable *t = DM->dtWorkSummaryList;
    {
        const data::ControlsDisabled off(t);
        const data::ControlsDisabled items(dtWorkSummaryDetail);
        const data::ControlsDisabled planItems(dtWorkPlanDetail);
        t->close();
        t->open();
        t->setFilter(BuildFilter());
        t->setFiltered(true);
    }
    dtWorkPlanDetail->open();
    dtWorkSummaryDetail->open();
}

void TFrmWorkSummaryList::showEvent(QShowEvent *event)
{
    TZKRDataList::showEvent(event);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    cxGrid1DBTableView1->showColumns({{kSummaryId, QStringLiteral("序号"), 50},
                                      {QStringLiteral("CREATEUSER"), QStringLiteral("员工姓名"), 80},
                                      {QStringLiteral("DEPTNAME"), QStringLiteral("所属部门"), 90},
                                      {QStringLiteral("CREATEDATE"), QStringLiteral("创建时间"), 140},
                                      {QStringLiteral("SUMMTYPE"), QStringLiteral("总结类别"), 70},
                                      {QStringLiteral("SUMMSUBJECT"), QStringLiteral("总结主题"), 200},
                                      {QStringLiteral("STARTTIME"), QStringLiteral("开始时间"), 130},
                                      {QStringLiteral("ENDTIME"), QStringLiteral("结束时间"), 130},
                                      {QStringLiteral("SUMMRATE"), QStringLiteral("完成比率(%)"), 80},
                                      {QStringLiteral("WORKESCRIPTION"), QStringLiteral("工作总结"), 160},
                                      {QStringLiteral("UNFINISHREASON"), QStringLiteral("未完成原因"), 120},
                                      {QStringLiteral("METHODOFSOLVEHARD"), QStringLiteral("克服困难方法"), 120},
                                      {QStringLiteral("INNOVATEHARVEST"), QStringLiteral("创新与收获"), 120},
                                      {QStringLiteral("NEEDIMPROVE"), QStringLiteral("需提升"), 120},
                                      {QStringLiteral("CURPHASENAME"), QStringLiteral("审批状态"), 100},
                                      {QStringLiteral("PLANSUBJECT"), QStringLiteral("计划主题"), 160},
                                      {QStringLiteral("PCREATEDATE"), QStringLiteral("计划创建时间"), 140}});
    cxGrid1DBTableView1->setRowNumberColumn(kSummaryId);
    cxGrid1DBTableView1->setValueTextColumn(QStringLiteral("SUMMTYPE"), SummaryTypeTexts());
    ApplyGridColumnConfig(FormNo(), cxGrid1DBTableView1, true);
    RunAction([this] {
        try {
            QueryList();
        } catch (const std::exception &error) {
            ReportFailure(QStringLiteral("查询工作总结"), error, FailureAudience::User);
        }
    });
    cxGrid2DBTableView1->showColumns({{kSummaryId, QStringLiteral("序号"), 46},
                                      {QStringLiteral("DETAILCONTEXT"), QStringLiteral("计划内容"), 280},
                                      {QStringLiteral("NOTE"), QStringLiteral("备注"), 140}});
    cxGrid2DBTableView1->setRowNumberColumn(kSummaryId);
    cxGridDBTableView2->showColumns({{kSummaryId, QStringLiteral("序号"), 46},
                                     {QStringLiteral("DETAILCONTEXT"), QStringLiteral("总结内容"), 280},
                                     {QStringLiteral("DETAILSTATE"), QStringLiteral("完成状态"), 80},
                                     {QStringLiteral("FINISHRATE"), QStringLiteral("完成比(%)"), 70},
                                     {QStringLiteral("EXPECTFINISHTIME"), QStringLiteral("预计完成时间"), 130},
                                     {QStringLiteral("FINISHTIME"), QStringLiteral("实际完成时间"), 130},
                                     {QStringLiteral("DEGREETYPE"), QStringLiteral("等级分类"), 80},
                                     {QStringLiteral("NOTE"), QStringLiteral("备注"), 140},
                                     {QStringLiteral("EXTEXT1"), QStringLiteral("扩展字段1"), 90},
                                     {QStringLiteral("EXTEXT2"), QStringLiteral("扩展字段2"), 90},
                                     {QStringLiteral("EXTEXT3"), QStringLiteral("扩展字段3"), 90},
                                     {QStringLiteral("EXTEXT4"), QStringLiteral("扩展字段4"), 90}});
    cxGridDBTableView2->setRowNumberColumn(kSummaryId);
    ApplyGridColumnConfig(FormNo() + QStringLiteral("FD"), cxGridDBTableView2, true);
    cbxDate->setFocus(Qt::OtherFocusReason);
}

bool TFrmWorkSummaryList::hasRows() const
{
    data::MemTable *t = DM->dtWorkSummaryList;
    return t->isOpen() && !t->isEmpty() && t->currentRow() >= 0;
}

void TFrmWorkSummaryList::runCard(int mode, int id)
{
    WindowRequest request;
    request.recordId = id;
    request.mode = mode;
    request.table = DM->dtWorkSummaryList;
    FormRegistry::RunModalOrSayNotAvailable(QStringLiteral("TFrmWorkSummaryInfo"), QStringLiteral("工作总结"), this, request);
}

void TFrmWorkSummaryList::reloadList(const QVariant &locateId)
{
    data::MemTable *t = DM->dtWorkSummaryList;
    try {
        const data::ControlsDisabled off(t);
        t->refresh();
        if (!locateId.isValid() || !t->locate({kSummaryId}, {locateId}))
            t->last();
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("刷新工作总结"), error, FailureAudience::Log);
    }
}

void TFrmWorkSummaryList::dxBLBAddClick()
{
    TZKRDataList::dxBLBAddClick();
    runCard(TZKRDataInfo::ModeAdd, 0);
    reloadList(QVariant());
}

void TFrmWorkSummaryList::dxBLBBrowserClick()
{
    TZKRDataList::dxBLBBrowserClick();
    if (!hasRows())
        return;
    const QVariant id = DM->dtWorkSummaryList->value(kSummaryId);
    runCard(TZKRDataInfo::ModeBrowse, id.toInt());
}

void TFrmWorkSummaryList::dxBLBModifyClick()
{
    TZKRDataList::dxBLBModifyClick();
    data::MemTable *t = DM->dtWorkSummaryList;
    if (!hasRows()) {
        ShowMsg(QStringLiteral("列表中无有效记录，无法执行修改操作！"), 1);
        return;
    }
    if (t->value(QStringLiteral("USERID")).toInt() != OperData->OperID && !HoldsRight(QStringLiteral("9023"))) {
        ShowWarning(QStringLiteral("对不起，您不能修改他人数据！"));
        return;
    }
    if (t->value(QStringLiteral("SUMMSTATE")).toInt() > 1 || t->value(QStringLiteral("CURPHASENUM")).toInt() > 0) {
        ShowWarning(QStringLiteral("该工作总结已进入审批流程，无法进行修改！"));
        return;
    }
    const QVariant id = t->value(kSummaryId);
    t->locate({kSummaryId}, {id});
    runCard(TZKRDataInfo::ModeModify, id.toInt());
    reloadList(id);
}

void TFrmWorkSummaryList::dxBLBDeleteClick()
{
    TZKRDataList::dxBLBDeleteClick();
    data::MemTable *t = DM->dtWorkSummaryList;
    if (!hasRows()) {
        ShowMsg(QStringLiteral("列表中无有效记录，无法执行删除操作！"), 1);
        return;
    }
    if (t->value(QStringLiteral("USERID")).toInt() != OperData->OperID) {
        ShowWarning(QStringLiteral("对不起，您不能删除他人数据！"));
        return;
    }
    if (t->value(QStringLiteral("SUMMSTATE")).toInt() != 1 || t->value(QStringLiteral("CURPHASENUM")).toInt() != 0) {
        ShowInfo(QStringLiteral("待审批的工作总结才能进行删除操作！"));
        return;
    }
    if (!ShowQuestion(QStringLiteral("您确定要删除当前记录吗？")))
        return;
    try {
        const data::ControlsDisabled off(t);
        const data::ControlsDisabled items(dtWorkSummaryDetail);
        t->deleteCurrent();
        t->applyUpdates();
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("删除工作总结"), error, FailureAudience::Log);
        t->cancelPendingChanges();
        ShowWarning(QStringLiteral("删除失败，请检查后重试！"));
        return;
    }
    ShowMsg(QStringLiteral("删除成功！"), 1);
}

void TFrmWorkSummaryList::dxBLBFindClick()
{
    TZKRDataList::dxBLBFindClick();
    QueryList();
}

void TFrmWorkSummaryList::dxBLBBtn2Click()
{
    if (!hasRows()) {
        ShowMsg(QStringLiteral("列表中无有效记录，无法查看审批过程！"), 1);
        return;
    }
    WindowRequest request;
    request.extra.insert(QStringLiteral("DATAID"), DM->dtWorkSummaryList->value(kSummaryId).toString());
    request.extra.insert(QStringLiteral("DATATYPE"), QStringLiteral("3"));
    FormRegistry::RunModalOrSayNotAvailable(QStringLiteral("TFrmViewWorkPhase"), QStringLiteral("查看审批过程"), this, request);
}

void TFrmWorkSummaryList::dxBLBBtn4Click()
{
    if (!hasRows())
        return;
    const QVariant planId = DM->dtWorkSummaryList->value(QStringLiteral("PLANID"));
    if (planId.isNull() || planId.toString().trimmed().isEmpty())
        return;
    WindowRequest request;
    request.recordId = planId.toInt();
    request.mode = TZKRDataInfo::ModeBrowse;
    FormRegistry::RunModalOrSayNotAvailable(QStringLiteral("TFrmWorkPlanInfo"), QStringLiteral("工作计划"), this, request);
}

} // namespace zelkor::client
