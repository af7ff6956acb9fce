// The work summary card.
#include "client/work/tfrmworksummaryinfo.h"

#include "client/framework/calendar/weeksubject.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/forms/boundeditor.h"
#include "client/framework/forms/detailpanel.h"
#include "client/framework/grid/gridhelpers.h"
#include "client/framework/layout/gridcolumnlayout.h"
#include "client/framework/layout/tfrmbillconfig.h"
#include "client/work/tfrmfindworkplan.h"
#include "client/work/workapproval.h"
#include "client/work/workcardparts.h"
#include "common/messagebox.h"
#include "platform/data/memtable.h"
#include "platform/widgets/databinder.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datetimeeditor.h"
#include "platform/widgets/scopedflag.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

namespace zelkor::client {

namespace summaryinfo {

// Builds and runs the card of one work summary, whose row is in dtWorkSummaryInfo and whose items
// hang under it in dtWorkSummaryDetail. The constructor creates the tables and then the widgets
// bound to them, InitForm lays out the item grid, and the overridden hooks open, prefill, check
// and submit the record. Items come from the add button or from a picked plan, and both ways pass
// through appendItem, which has the summary row posted first. Mode and m_loading decide whether a
// choice of type may rewrite the row.
constexpr int kWorkSummaryForm = 3003;
// The item's text field: the blank tests, the grid column and the copy from a plan all use this
// one name.
const QString kSummContext = QStringLiteral("DETAILCONTEXT");

} // namespace summaryinfo

using namespace summaryinfo;
using namespace workcards;

TFrmWorkSummaryInfo::TFrmWorkSummaryInfo(QWidget *parent)
    : TZKRDataInfo(parent, "FrmWorkSummaryInfo", kWorkSummaryForm, QStringLiteral("工作总结信息"))
{
    dtWorkSummaryInfo = MainRemoteTable("dtWorkSummaryInfo", QStringLiteral("WORKSUMMARYINFO"), QStringLiteral("ID"));
    dtWorkSummaryDetail = RemoteTable(this, "dtWorkSummaryDetail", QStringLiteral("WORKSUMMDETAIL"));
    // An item belongs to the summary whose ID equals its WORKID, so the items in sight follow the
    // summary row.
    dtWorkSummaryDetail->setMaster(dtWorkSummaryInfo, {QStringLiteral("ID")}, {QStringLiteral("WORKID")});
    // This table has no master: UsePlan sets its WORKID parameter by hand, reads the rows and
    // closes it again.
    dtWorkPlanDetail = RemoteTable(this, "dtWorkPlanDetail", QStringLiteral("WORKDETAILINFOOLD"));
    // The widgets come last because the item panel is built on dtWorkSummaryDetail, which must
    // exist by then.
    buildUi();
}

void TFrmWorkSummaryInfo::buildUi()
{
    tbAddCopy->setText(QStringLiteral("调用计划"));
    cxPageCtl->setTabText(0, QStringLiteral("总结详情"));
    auto *page = new QVBoxLayout(cxNormal);
    auto *head = new QWidget(cxNormal);
    auto *grid = new QGridLayout(head);
    QLineEdit *user = FieldEditor<QLineEdit>(head, "CREATEUSER");
    QLineEdit *dept = FieldEditor<QLineEdit>(head, "DEPTNAME");
    QLineEdit *created = FieldEditor<QLineEdit>(head, "CREATEDATE");
    EdtCURPHASENAME = FieldEditor<QLineEdit>(head, "CURPHASENAME");
    EdtPLANSUBJECT = FieldEditor<QLineEdit>(head, "PLANSUBJECT");
    // These five show values that code writes into the row; the user does not type them.
    for (QLineEdit *e : {user, dept, created, EdtCURPHASENAME, EdtPLANSUBJECT})
        e->setReadOnly(true);
    EdtSUMMTYPE = FieldEditor<QComboBox>(head, "SUMMTYPE");
    EdtSUMMSUBJECT = FieldEditor<QLineEdit>(head, "SUMMSUBJECT");
    EdtSUMMSUBJECT->setMaxLength(50);
    WatchSubjectMask(EdtSUMMSUBJECT);
    EdtSUMMSUBJECT->setReadOnly(true);
    widgets::DateTimeEditor *start = WorkTimeEditor(head, "EdtSTARTTIME", "STARTTIME");
    widgets::DateTimeEditor *end = WorkTimeEditor(head, "EdtENDTIME", "ENDTIME");
    end->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    QLineEdit *rate = FieldEditor<QLineEdit>(head, "SUMMRATE");
    const struct { const char *caption; QWidget *editor; int row, column; } places[] = {
        {"员工姓名", user, 0, 0},       {"员工部门", dept, 0, 1},           {"创建时间", created, 0, 2},
        {"总结类别*", EdtSUMMTYPE, 1, 0}, {"总结主题*", EdtSUMMSUBJECT, 1, 1}, {"审批状态", EdtCURPHASENAME, 1, 2},
        {"开始时间", start, 2, 0},       {"结束时间", end, 2, 1},            {"完成比(%)", rate, 2, 2},
        {"调用计划", EdtPLANSUBJECT, 3, 0},
    };
    // Each place takes two grid columns, the label and then its editor: column 2 puts the label in
    // grid column 4 and the editor in 5.
    for (const auto &p : places) {
        grid->addWidget(new QLabel(QString::fromUtf8(p.caption), head), p.row, p.column * 2);
        grid->addWidget(p.editor, p.row, p.column * 2 + 1);
    }
    page->addWidget(head);

    auto *items = new DetailPanel(QStringLiteral("总结明细："), dtWorkSummaryDetail, cxNormal);
    BtnAddDetail = items->AddButton("BtnAddDetail", QStringLiteral("添加"));
    BtnDelDetail = items->AddButton("BtnDelDetail", QStringLiteral("删除"));
    BtnCfgDetail = items->AddButton("BtnCfgDetail", QStringLiteral("列配置"));
    cxGridDetail = items->Grid();
    EdtDETAILCONTEXT = FieldEditor<QLineEdit>(nullptr, "DETAILCONTEXT");
    EdtDETAILSTATE = FieldEditor<QComboBox>(nullptr, "DETAILSTATE");
    EdtDEGREETYPE = FieldEditor<QComboBox>(nullptr, "DEGREETYPE");
    EdtDEGREETYPE->setEditable(true);
    items->AddEditor(EdtDETAILCONTEXT, 1);
    items->AddEditor(EdtDETAILSTATE);
    items->AddEditor(FieldEditor<QLineEdit>(nullptr, "FINISHRATE"));
    items->AddEditor(WorkTimeEditor(nullptr, "EdtFINISHTIME", "FINISHTIME"));
    items->AddEditor(EdtDEGREETYPE);
    items->AddEditor(BoundEditor<QLineEdit>(nullptr, "EdtDetailNote", "NOTE"));
    // Bind follows the last AddEditor. The binder is kept so that RecordLoaded can switch the item
    // editors to read-only.
    m_itemBinder = items->Bind();
    page->addWidget(items, 1);

    // The page is made without a parent because addTab below hands it to the tab widget, which
    // then owns it.
    auto *overview = new QWidget;
    auto *overviewLayout = new QFormLayout(overview);
    const struct { const char *name, *field, *caption; } memos[] = {
        {"EdtWORKESCRIPTION", "WORKESCRIPTION", "工作总结"},   {"EdtUNFINISHREASON", "UNFINISHREASON", "未完成原因"},
        {"EdtMETHODOFSOLVEHARD", "METHODOFSOLVEHARD", "克服困难方法"}, {"EdtINNOVATEHARVEST", "INNOVATEHARVEST", "创新与收获"},
        {"EdtNEEDIMPROVE", "NEEDIMPROVE", "需要提升"}};
    for (const auto &m : memos) {
        auto *memo = BoundEditor<QPlainTextEdit>(overview, QLatin1String(m.name), QLatin1String(m.field));
        overviewLayout->addRow(QString::fromUtf8(m.caption), memo);
    }
    cxPageCtl->addTab(overview, QStringLiteral("总结概况"));
    auto *extra = new QWidget;
    auto *extraLayout = new QFormLayout(extra);
    // The summary row has eight extra texts, EXTEXT1 to EXTEXT8; the items show only the first
    // four names in their grid.
    for (int i = 1; i <= 8; ++i) {
        QLineEdit *edit = FieldEditor<QLineEdit>(extra, QStringLiteral("EXTEXT%1").arg(i));
        edit->setMaxLength(200);
        extraLayout->addRow(QStringLiteral("附加文本%1").arg(i), edit);
    }
    cxPageCtl->addTab(extra, QStringLiteral("附加信息"));
    resize(960, 690);

    // QComboBox sends activated only when the user chooses an entry, not when code sets the index,
    // so showing a stored record does not rewrite its subject and period.
    connect(EdtSUMMTYPE, &QComboBox::activated, this, Guarded(this, &TFrmWorkSummaryInfo::EdtSUMMTYPEPropertiesChange));
    connect(BtnAddDetail, &QPushButton::clicked, this, Guarded(this, &TFrmWorkSummaryInfo::BtnAddDetailClick));
    connect(BtnDelDetail, &QPushButton::clicked, this, Guarded(this, &TFrmWorkSummaryInfo::BtnDelDetailClick));
    connect(BtnCfgDetail, &QPushButton::clicked, this, Guarded(this, &TFrmWorkSummaryInfo::BtnCfgDetailClick));
}

void TFrmWorkSummaryInfo::InitForm()
{
    Initialize();
    const QString id = QStringLiteral("ID");
    cxGridDetail->showColumns({{id, QStringLiteral("序号"), 46},
                               {kSummContext, QStringLiteral("总结内容"), 300},
                               {QStringLiteral("DETAILSTATE"), QStringLiteral("完成状态"), 80},
                               {QStringLiteral("FINISHRATE"), QStringLiteral("完成比(%)"), 70},
                               {QStringLiteral("EXPECTFINISHTIME"), QStringLiteral("预计完成时间"), 140},
                               {QStringLiteral("FINISHTIME"), QStringLiteral("实际完成时间"), 140},
                               {QStringLiteral("DEGREETYPE"), QStringLiteral("等级分类"), 80},
                               {QStringLiteral("NOTE"), QStringLiteral("备注"), 140},
                               {QStringLiteral("EXTEXT1"), QStringLiteral("扩展字段1"), 90},
                               {QStringLiteral("EXTEXT2"), QStringLiteral("扩展字段2"), 90},
                               {QStringLiteral("EXTEXT3"), QStringLiteral("扩展字段3"), 90},
                               {QStringLiteral("EXTEXT4"), QStringLiteral("扩展字段4"), 90}});
    cxGridDetail->setRowNumberColumn(id);
    // Items are typed in their cells; the state and grade lists are chosen in the row of editors below.
    cxGridDetail->setEditableColumns({kSummContext, QStringLiteral("FINISHRATE"), QStringLiteral("EXPECTFINISHTIME"),
                                      QStringLiteral("FINISHTIME"), QStringLiteral("NOTE"), QStringLiteral("EXTEXT1"),
                                      QStringLiteral("EXTEXT2"), QStringLiteral("EXTEXT3"), QStringLiteral("EXTEXT4")});
    // The column settings are applied after showColumns, since they work on columns that exist.
    // The key must stay the same as in BtnCfgDetailClick, or the settings made there would not be
    // the ones applied here.
    ApplyGridColumnConfig(FormNo() + QStringLiteral("FD"), cxGridDetail, true);
}

void TFrmWorkSummaryInfo::FillPickLists()
{
    // The numbers are the stored SUMMTYPE values. They also index kSummSubjectMasks and are passed
    // to FillPeriodOfKind, so the order year, month, week, day must be the same in all three
    // places.
    widgets::DataBinder::setValueTexts(EdtSUMMTYPE, {{0, QStringLiteral("年总结")},
                                                     {1, QStringLiteral("月总结")},
                                                     {2, QStringLiteral("周总结")},
                                                     {3, QStringLiteral("日总结")}});
    EdtDETAILSTATE->clear();
    // Unlike the summary types, these entries carry no number beside them; the text is all there
    // is to an entry.
    EdtDETAILSTATE->addItems({QStringLiteral("完成"), QStringLiteral("未完成"), QStringLiteral("计划终止"),
                              QStringLiteral("计划外")});
    widgets::DataBinder::setListOnly(EdtDETAILSTATE, true);
    FillComboFromDictionary(EdtDEGREETYPE, QStringLiteral("工作等级分类"), true);
}

void TFrmWorkSummaryInfo::OpenRecord(int id)
{
    // While the record is read, m_loading makes EdtSUMMTYPEPropertiesChange return at once, so
    // that a stored summary keeps its own subject and period. The flag is tied to this scope and
    // ends with it.
    const widgets::ScopedFlag loading(m_loading);
    ReadRecord(QStringLiteral("ID"), id, QStringLiteral("读取工作总结"), {dtWorkSummaryDetail});
}

namespace summaryinfo {

// Indexed by SUMMTYPE: type 1, the month, takes cxEditRepositoryMaskMonthSumm. A new type needs an
// entry here and a wider range test in EdtSUMMTYPEPropertiesChange.
const char *const kSummSubjectMasks[4] = {"cxEditRepositoryMaskYearSumm", "cxEditRepositoryMaskMonthSumm",
                                      "cxEditRepositoryMaskWeekSumm", "cxEditRepositoryMaskDaySumm"};

} // namespace summaryinfo

// The 2 passed to FillPeriodOfKind is the week in the list of types. The date comes from the
// replaceable Today member, so a caller can have the prefill worked out for another day.
void TFrmWorkSummaryInfo::SetDefaults()
{
    SetWorkDefaults(dtWorkSummaryInfo, QStringLiteral("SUMMTYPE"));
    dtWorkSummaryInfo->setValue(QStringLiteral("SUMMRATE"), 0);
    // A new summary is the week's: its subject and period are there to type over.
    FillPeriodOfKind(dtWorkSummaryInfo, 2, Today(), QStringLiteral("工作总结"), QStringLiteral("SUMMSUBJECT"));
}

void TFrmWorkSummaryInfo::RecordLoaded()
{
    const bool browse = Mode == ModeBrowse;
    tbAddCopy->setVisible(!browse);
    BtnAddDetail->setVisible(!browse);
    BtnDelDetail->setVisible(!browse);
    // Items can be typed both in the row of editors and in the grid's cells, so both are locked in
    // browse mode; locking one would leave the other open.
    m_itemBinder->setReadOnly(browse);
    cxGridDetail->setCellsReadOnly(browse);
    // A new summary's subject is typed through its type's mask; a stored
    // summary's stays read-only and unmasked until the user chooses a type.
    EdtSUMMSUBJECT->setInputMask(QString());
    // Lock and empty mask are set again for each record loaded, so that nothing stays from a type
    // chosen for the record before.
    EdtSUMMSUBJECT->setReadOnly(true);
    if (Mode == ModeAdd && HasWorkRow(dtWorkSummaryInfo)) {
        MaskSubjectOfKind(EdtSUMMSUBJECT, dtWorkSummaryInfo->value(QStringLiteral("SUMMTYPE")).toInt(), kSummSubjectMasks);
        // Setting an input mask makes QLineEdit drop its text, so the binder writes the row's
        // values into the editors again; without this the prefilled subject would vanish from
        // sight.
        if (Binder())
            Binder()->refresh();
    }
}

void TFrmWorkSummaryInfo::EdtSUMMTYPEPropertiesChange()
{
    // Nothing is changed in browse mode, while a record is being read, or when there is no summary
    // row to write to.
    if (Mode == ModeBrowse || m_loading || !HasWorkRow(dtWorkSummaryInfo))
        return;
    const int type = EdtSUMMTYPE->currentData().toInt();
    // The type indexes the four masks below, so a value outside 0 to 3 must not get past this
    // line.
    if (type < 0 || type > 3)
        return;
    const QDate today = Today();
    data::MemTable *t = dtWorkSummaryInfo;
    // A row at rest has to be put into edit state before its fields are set; a row already being
    // inserted or edited stays as it is.
    if (t->state() == data::MemTable::State::Browse)
        t->edit();
    t->setValue(QStringLiteral("SUMMTYPE"), type);
    t->setValue(QStringLiteral("STARTTIME"), QDateTime(QDate(today.year(), 1, 1), QTime(0, 0)));
    MaskSubjectOfKind(EdtSUMMSUBJECT, type, kSummSubjectMasks);
    if (type != 3)
        FillPeriodOfKind(t, type, today, QStringLiteral("工作总结"), QStringLiteral("SUMMSUBJECT"));
}

bool TFrmWorkSummaryInfo::CheckModule()
{
    if (!CheckWorkSubject(EdtSUMMSUBJECT, dtWorkSummaryInfo, QStringLiteral("SUMMSUBJECT"), QStringLiteral("总结主题")))
        return false;
    // Only an item still open for typing is tested; with the table in Browse state there is none,
    // so a summary without items passes. The text is trimmed, so spaces alone count as blank.
    if (dtWorkSummaryDetail->state() != data::MemTable::State::Browse
        && dtWorkSummaryDetail->value(kSummContext).toString().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("总结明细内容不能为空！"));
        return false;
    }
    return true;
}

void TFrmWorkSummaryInfo::RecordSaved()
{
    // The 3 is the data type WorkDataType gives for summaries. SubmitWorkRecord writes the
    // returned phase into this row with change logging off, so the row does not count as changed
    // again, and the refresh below brings the new phase into the editors. A refused submission is
    // reported there, and the saved summary keeps the phase it had.
    SubmitWorkRecord(RecordID, 3, dtWorkSummaryInfo);
    if (Binder())
        Binder()->refresh();
}

// Items follow the summary's row: a new or changed summary is checked and
// posted (not yet saved) first, so that the items it gets stay in sight.
bool TFrmWorkSummaryInfo::postSummaryForItems()
{
    // In Browse state the row is already posted and needs no second check. When UsePlan copies
    // several items, the first call posts the summary and the later ones pass here.
    if (dtWorkSummaryInfo->state() == data::MemTable::State::Browse)
        return true;
    // A summary that fails its check is not posted, and the false returned makes appendItem stop
    // before it inserts anything.
    if (!CheckInput())
        return false;
    PostIfEditing(dtWorkSummaryInfo);
    return true;
}

// On success the new item is the current row and still in insert state. UsePlan fills and posts
// it; after BtnAddDetailClick it stays open for the user to type in. False means that the summary
// row was refused and no item was added.
bool TFrmWorkSummaryInfo::appendItem()
{
    if (!postSummaryForItems())
        return false;
    // An item still being typed is posted before the next one begins. Its text is not tested here;
    // BtnAddDetailClick does that before it calls.
    if (dtWorkSummaryDetail->state() != data::MemTable::State::Browse)
        dtWorkSummaryDetail->post();
    // The clock is read once, so the expected and the actual finish time of a new item start out
    // equal.
    const QDateTime now = QDateTime::currentDateTime();
    dtWorkSummaryDetail->insert();
    dtWorkSummaryDetail->setValue(QStringLiteral("WORKTYPE"), 1);
    dtWorkSummaryDetail->setValue(QStringLiteral("EXPECTFINISHTIME"), now);
    dtWorkSummaryDetail->setValue(QStringLiteral("FINISHTIME"), now);
    dtWorkSummaryDetail->setValue(QStringLiteral("FINISHRATE"), 0);
    return true;
}

void TFrmWorkSummaryInfo::BtnAddDetailClick()
{
    // A blank open item stops the adding and stays open, so repeated clicks do not pile up empty
    // items.
    if (dtWorkSummaryDetail->state() != data::MemTable::State::Browse
        && dtWorkSummaryDetail->value(kSummContext).toString().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("总结明细内容不能为空！"));
        return;
    }
    appendItem();
}

void TFrmWorkSummaryInfo::BtnDelDetailClick()
{
    data::MemTable *t = dtWorkSummaryDetail;
    // The row is tested first, so an empty list brings up no question.
    if (!HasWorkRow(t) || !ShowQuestion(QStringLiteral("您确认要删除当前总结明细吗？")))
        return;
    // Cancelling an insert already removes the new item. Going on to deleteCurrent would hit a
    // neighbour: with items A and B and a new C being typed, cancel drops C and the delete would
    // then take A or B as well.
    if (t->state() == data::MemTable::State::Insert) {
        t->cancel();
        return;
    }
    // Changes typed into an existing item are given up first, so that the delete works on a row at
    // rest.
    t->cancel();
    t->deleteCurrent();
}

void TFrmWorkSummaryInfo::BtnCfgDetailClick()
{
    // The right is required before the dialog opens. The key is the one InitForm applies to this
    // grid.
    RequireRight(QStringLiteral("9008"));
    ShowGridColumnConfig(FormNo() + QStringLiteral("FD"), cxGridDetail);
}

void TFrmWorkSummaryInfo::tbAddCopyClick()
{
    // Owns a picker only when this method has to make one; it is then destroyed on return, while
    // an instance that already exists is only borrowed and must not be deleted here.
    std::unique_ptr<TFrmFindWorkPlan> own;
    TFrmFindWorkPlan *picker = TFrmFindWorkPlan::Instance();
    if (!picker) {
        own = std::make_unique<TFrmFindWorkPlan>(this);
        picker = own.get();
    }
    // The picker is placed at the lower left corner of the plan editor, in screen coordinates.
    const QPoint below = EdtPLANSUBJECT->mapToGlobal(QPoint(0, EdtPLANSUBJECT->height()));
    const int planId = picker->PickPlan(below.x(), below.y(), QString());
    // A negative number means that no plan was picked; the summary is left untouched.
    if (planId < 0)
        return;
    data::MemTable *plan = picker->dtData;
    Picked picked{{{QStringLiteral("PLANID"), planId}}, {}};
    // The plan's period is copied twice: into PSTARTTIME and PENDTIME as the plan's own, and into
    // STARTTIME and ENDTIME as the summary's. The user can then change the summary's period
    // without losing the plan's.
    const std::pair<const char *, const char *> copies[] = {
        {"PCREATEDATE", "CREATEDATE"}, {"PLANTYPE", "PLANTYPE"},   {"PLANSUBJECT", "PLANSUBJECT"},
        {"PSTARTTIME", "STARTTIME"},   {"PENDTIME", "ENDTIME"},    {"PLANSTATE", "PLANSTATE"},
        {"PCURPHASENAME", "CURPHASENAME"}, {"STARTTIME", "STARTTIME"}, {"ENDTIME", "ENDTIME"}};
    for (const auto &[to, from] : copies)
        picked.fields.append({QLatin1String(to), plan->value(QLatin1String(from))});
    // Link and period go into the summary row before the items, because the first item copied by
    // UsePlan has that row checked and posted.
    FillPicked(picked);
    UsePlan(planId);
}

// Copies the plan's items only; the link and the period are written by tbAddCopyClick before the
// call. Items already in the summary are kept, so a plan with three items added to a summary with
// two gives five.
void TFrmWorkSummaryInfo::UsePlan(int planId)
{
    // The table is closed before the parameter changes, so that open reads the items of this plan
    // and not those of the one before.
    dtWorkPlanDetail->close();
    dtWorkPlanDetail->setParam(QStringLiteral("WORKID"), planId);
    dtWorkPlanDetail->open();
    const QStringList fields{QStringLiteral("DEGREETYPE"), kSummContext, QStringLiteral("EXPECTFINISHTIME"),
                             QStringLiteral("NOTE"), QStringLiteral("EXTEXT1"), QStringLiteral("EXTEXT2"),
                             QStringLiteral("EXTEXT3"), QStringLiteral("EXTEXT4")};
    for (int row = 0; row < dtWorkPlanDetail->rowCount(); ++row) {
        // A refused summary ends the copy, since the same check would refuse it again for each
        // remaining row.
        if (!appendItem())
            break;
        // The copied EXPECTFINISHTIME replaces the current time set by appendItem, while
        // FINISHTIME and the ratio of 0 keep their defaults because a plan item supplies neither
        // here.
        for (const QString &field : fields)
            dtWorkSummaryDetail->setValue(field, dtWorkPlanDetail->value(row, dtWorkPlanDetail->fieldIndex(field)));
        // Each copy is posted at once, so the next appendItem finds the item table at rest.
        dtWorkSummaryDetail->post();
    }
    dtWorkPlanDetail->close();
}

} // namespace zelkor::client
