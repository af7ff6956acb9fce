// The work plan card.
#include "client/work/tfrmworkplaninfo.h"

#include "client/framework/calendar/weeksubject.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/forms/boundeditor.h"
#include "client/framework/forms/detailpanel.h"
#include "client/framework/grid/gridhelpers.h"
#include "client/framework/layout/gridcolumnlayout.h"
#include "client/work/workcardparts.h"
#include "client/work/workapproval.h"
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
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zelkor::client {

namespace planinfo {

// Edits one work plan together with three lists of items: pending, confirmed and extra ones. The
// plan row is the master of the three item tables, joined by ID and WORKID, so a plan has to be
// stored before items can refer to it. Buttons that add items from nothing therefore go through
// storePlan or storeNewPlan and then appendItem, which leaves the new row open for typing. That
// open row is what CheckModule and reject look at later. Mode decides what can be edited, and
// m_loading keeps the reading of a record from being taken for a user's choice.
constexpr int kWorkPlanForm = 3002;
const QString kContext = QStringLiteral("DETAILCONTEXT");

} // namespace planinfo

using namespace planinfo;
using namespace workcards;

TFrmWorkPlanInfo::TFrmWorkPlanInfo(QWidget *parent)
    : TZKRDataInfo(parent, "FrmWorkPlanInfo", kWorkPlanForm, QStringLiteral("工作计划信息"))
{
    dtWorkPlanInfo = MainRemoteTable("dtWorkPlanInfo", QStringLiteral("WORKPLANINFO"), QStringLiteral("ID"));
    dtWorkPlanDetail = RemoteTable(this, "dtWorkPlanDetail", QStringLiteral("WORKDETAILINFOOLD"));
    DAMemDataTable1 = RemoteTable(this, "DAMemDataTable1", QStringLiteral("WORKPLANDETAIL_1"));
    DAMemDataTable2 = RemoteTable(this, "DAMemDataTable2", QStringLiteral("WORKPLANDETAIL_2"));
    // All three tables follow the current plan row: an item belongs to the plan whose ID equals
    // its WORKID.
    for (data::MemTable *items : {dtWorkPlanDetail, DAMemDataTable1, DAMemDataTable2})
        items->setMaster(dtWorkPlanInfo, {QStringLiteral("ID")}, {QStringLiteral("WORKID")});
    // Has to come after the tables are created, because buildItems hands them to the panels.
    buildUi();
}

QList<data::MemTable *> TFrmWorkPlanInfo::CardTables() const
{
    return {dtWorkPlanInfo, dtWorkPlanDetail, DAMemDataTable1, DAMemDataTable2};
}

void TFrmWorkPlanInfo::buildUi()
{
    NotOffered({tbAddCopy});
    cxPageCtl->setTabText(0, QStringLiteral("计划详情"));
    auto *page = new QVBoxLayout(cxNormal);
    auto *head = new QWidget(cxNormal);
    head->setObjectName(QStringLiteral("pnlHead"));
    auto *grid = new QGridLayout(head);
    EdtCREATEUSER = FieldEditor<QLineEdit>(head, "CREATEUSER");
    EdtDEPTNAME = FieldEditor<QLineEdit>(head, "DEPTNAME");
    EdtCREATEDATE = FieldEditor<QLineEdit>(head, "CREATEDATE");
    EdtCURPHASENAME = FieldEditor<QLineEdit>(head, "CURPHASENAME");
    for (QLineEdit *e : {EdtCREATEUSER, EdtDEPTNAME, EdtCREATEDATE, EdtCURPHASENAME})
        e->setReadOnly(true);
    QFont bold = EdtCURPHASENAME->font();
    bold.setBold(true);
    EdtCURPHASENAME->setFont(bold);
    EdtPLANTYPE = FieldEditor<QComboBox>(head, "PLANTYPE");
    EdtPLANSUBJECT = FieldEditor<QLineEdit>(head, "PLANSUBJECT");
    EdtPLANSUBJECT->setMaxLength(50);
    WatchSubjectMask(EdtPLANSUBJECT);
    EdtPLANSUBJECT->setReadOnly(true);
    EdtSTARTTIME = WorkTimeEditor(head, "EdtSTARTTIME", "STARTTIME");
    EdtENDTIME = WorkTimeEditor(head, "EdtENDTIME", "ENDTIME");
    // Row and column count pairs of caption and editor. A pair takes two grid columns, so column 2
    // puts the label into grid column 4 and the editor into 5.
    const struct { const char *caption; QWidget *editor; int row, column; } places[] = {
        {"员工姓名", EdtCREATEUSER, 0, 0}, {"员工部门", EdtDEPTNAME, 0, 1},  {"创建时间", EdtCREATEDATE, 0, 2},
        {"计划类别*", EdtPLANTYPE, 1, 0},  {"计划主题*", EdtPLANSUBJECT, 1, 1}, {"审批状态", EdtCURPHASENAME, 1, 2},
        {"开始时间", EdtSTARTTIME, 2, 0},  {"结束时间", EdtENDTIME, 2, 1},
    };
    for (const auto &p : places) {
        auto *label = new QLabel(QString::fromUtf8(p.caption), head);
        label->setObjectName(QStringLiteral("Lbl_") + p.editor->objectName());
        grid->addWidget(label, p.row, p.column * 2);
        grid->addWidget(p.editor, p.row, p.column * 2 + 1);
    }
    page->addWidget(head);
    page->addWidget(buildItems(), 1);

    auto *extra = new QWidget;
    extra->setObjectName(QStringLiteral("cxExtra"));
    auto *extraLayout = new QFormLayout(extra);
    // The number makes both the field name and the caption: 3 gives EXTEXT3 and 附加文本3. The fields
    // have to exist in the plan table under these names.
    for (int i = 1; i <= 8; ++i) {
        QLineEdit *edit = FieldEditor<QLineEdit>(extra, QStringLiteral("EXTEXT%1").arg(i));
        edit->setMaxLength(200);
        extraLayout->addRow(QStringLiteral("附加文本%1").arg(i), edit);
    }
    cxPageCtl->addTab(extra, QStringLiteral("附加信息"));
    resize(960, 690);

    // Only the user's choice of a type prefills; loading a record never does.
    connect(EdtPLANTYPE, &QComboBox::activated, this, Guarded(this, &TFrmWorkPlanInfo::EdtPLANTYPEPropertiesChange));
    // The table copies the button pointers, so it has to stand after buildItems, which creates the
    // buttons. A null pointer would be copied otherwise.
    const std::pair<QPushButton *, void (TFrmWorkPlanInfo::*)()> buttons[] = {
        {BtnAddDetail, &TFrmWorkPlanInfo::BtnAddDetailClick}, {BtnDelDetail, &TFrmWorkPlanInfo::BtnDelDetailClick},
        {cxButton1, &TFrmWorkPlanInfo::cxButton1Click},       {cxButton2, &TFrmWorkPlanInfo::cxButton2Click},
        {cxButton4, &TFrmWorkPlanInfo::cxButton4Click},       {cxButton5, &TFrmWorkPlanInfo::cxButton5Click}};
    for (const auto &[button, handler] : buttons)
        connect(button, &QPushButton::clicked, this, Guarded(this, handler));
}

// One item grid with its caption, buttons and the editors of its current item.
QWidget *TFrmWorkPlanInfo::buildItems()
{
    auto *split = new QSplitter(Qt::Vertical, cxNormal);
    // The items' editors belong to the item tables, not to the card's layout.
    split->setProperty("tag", -10);
    // Takes grid by reference, so that the member pointer named in the call is set to the new
    // panel's grid. InitForm and RecordLoaded rely on these pointers.
    const auto section = [&](const QString &caption, data::MemTable *table, widgets::DataGrid *&grid,
                             QList<QWidget *> editors) {
        auto *panel = new DetailPanel(caption, table, split);
        grid = panel->Grid();
        for (QWidget *e : editors)
            panel->AddEditor(e, qobject_cast<QLineEdit *>(e) ? 1 : 0);
        // Kept so that RecordLoaded can switch the editors of all three panels at once. They are
        // separate from Binder(), which serves the plan row.
        m_itemBinders << panel->Bind();
        return panel;
    };
    // The editors start without a parent, because the panel that takes them is created only inside
    // section.
    EdtDEGREETYPE = FieldEditor<QComboBox>(nullptr, "DEGREETYPE");
    EdtDEGREETYPE->setEditable(true);
    EdtDETAILCONTEXT = FieldEditor<QLineEdit>(nullptr, "DETAILCONTEXT");
    // DETAILCONTEXT is a field of all three item tables. The second and third editors for it
    // therefore get object names of their own, which keeps them apart.
    EdtConfirmedContext = BoundEditor<QLineEdit>(nullptr, "EdtConfirmedContext", "DETAILCONTEXT");
    EdtExtraContext = BoundEditor<QLineEdit>(nullptr, "EdtExtraContext", "DETAILCONTEXT");
    DetailPanel *pending = section(QStringLiteral("待确认计划明细："), dtWorkPlanDetail, cxGridDetail,
            {EdtDEGREETYPE, EdtDETAILCONTEXT, WorkTimeEditor(nullptr, "EdtDetailExpect", "EXPECTFINISHTIME"),
             BoundEditor<QLineEdit>(nullptr, "EdtDetailNote", "NOTE")});
    BtnAddDetail = pending->AddButton("BtnAddDetail", QStringLiteral("添加"));
    BtnDelDetail = pending->AddButton("BtnDelDetail", QStringLiteral("删除"));
    cxButton1 = pending->AddButton("cxButton1", QStringLiteral("确认"));
    DetailPanel *confirmed = section(QStringLiteral("已确认计划明细："), DAMemDataTable1, cxGridConfirmed,
            {EdtConfirmedContext, WorkTimeEditor(nullptr, "EdtConfirmedExpect", "EXPECTFINISHTIME"),
             BoundEditor<QLineEdit>(nullptr, "EdtConfirmedNote", "NOTE")});
    cxButton2 = confirmed->AddButton("cxButton2", QStringLiteral("补充"));
    DetailPanel *extra = section(QStringLiteral("额外计划明细："), DAMemDataTable2, cxGridExtra,
            {EdtExtraContext, WorkTimeEditor(nullptr, "EdtExtraExpect", "EXPECTFINISHTIME"),
             BoundEditor<QLineEdit>(nullptr, "EdtExtraNote", "NOTE")});
    cxButton4 = extra->AddButton("cxButton4", QStringLiteral("添加"));
    cxButton5 = extra->AddButton("cxButton5", QStringLiteral("删除"));
    return split;
}

void TFrmWorkPlanInfo::InitForm()
{
    Initialize();
    const QString id = QStringLiteral("ID");
    cxGridDetail->showColumns({{id, QStringLiteral("序号"), 46},
                               {QStringLiteral("DEGREETYPE"), QStringLiteral("等级分类"), 90},
                               {kContext, QStringLiteral("计划内容"), 320},
                               {QStringLiteral("EXPECTFINISHTIME"), QStringLiteral("预期完成时间"), 140},
                               {QStringLiteral("NOTE"), QStringLiteral("备注"), 160},
                               {QStringLiteral("EXTEXT1"), QStringLiteral("扩展字段1"), 90},
                               {QStringLiteral("EXTEXT2"), QStringLiteral("扩展字段2"), 90},
                               {QStringLiteral("EXTEXT3"), QStringLiteral("扩展字段3"), 90},
                               {QStringLiteral("EXTEXT4"), QStringLiteral("扩展字段4"), 90}});
    cxGridConfirmed->showColumns({{id, QStringLiteral("序号"), 46},
                                  {kContext, QStringLiteral("计划内容"), 320},
                                  {QStringLiteral("EXPECTFINISHTIME"), QStringLiteral("预期完成时间"), 140},
                                  {QStringLiteral("NOTE"), QStringLiteral("备注"), 160},
                                  {QStringLiteral("FINISHRATE"), QStringLiteral("完成度"), 90}});
    cxGridExtra->showColumns({{id, QStringLiteral("序号"), 46},
                              {kContext, QStringLiteral("补充后计划内容"), 320},
                              {QStringLiteral("EXPECTFINISHTIME"), QStringLiteral("预期完成时间"), 140},
                              {QStringLiteral("NOTE"), QStringLiteral("备注"), 160}});
    for (widgets::DataGrid *g : {cxGridDetail, cxGridConfirmed, cxGridExtra})
        g->setRowNumberColumn(id);
    // Items are typed in their cells; the graded list is chosen in the row of editors below.
    const QStringList typed{kContext, QStringLiteral("EXPECTFINISHTIME"), QStringLiteral("NOTE")};
    cxGridDetail->setEditableColumns(typed + QStringList{QStringLiteral("EXTEXT1"), QStringLiteral("EXTEXT2"),
                                                        QStringLiteral("EXTEXT3"), QStringLiteral("EXTEXT4")});
    cxGridConfirmed->setEditableColumns(typed + QStringList{QStringLiteral("FINISHRATE")});
    cxGridExtra->setEditableColumns(typed);
    // With form number 3002 the key is "3002FD". Of the three grids only the pending one takes a
    // stored layout, and it is applied last because it adjusts the columns set above.
    ApplyGridColumnConfig(FormNo() + QStringLiteral("FD"), cxGridDetail, true);
}

void TFrmWorkPlanInfo::FillPickLists()
{
    // These numbers are the values stored in PLANTYPE and also the indexes into kPlanSubjectMasks.
    // A further type needs a text here, a mask there and a wider range check in
    // EdtPLANTYPEPropertiesChange.
    widgets::DataBinder::setValueTexts(EdtPLANTYPE, {{0, QStringLiteral("年计划")},
                                                     {1, QStringLiteral("月计划")},
                                                     {2, QStringLiteral("周计划")},
                                                     {3, QStringLiteral("日计划")}});
    FillComboFromDictionary(EdtDEGREETYPE, QStringLiteral("工作等级分类"), true);
}

void TFrmWorkPlanInfo::OpenRecord(int id)
{
    // While this flag is set, EdtPLANTYPEPropertiesChange returns at once, so that reading a plan
    // cannot overwrite its subject and period. The flag ends with the method, also when the read
    // throws.
    const widgets::ScopedFlag loading(m_loading);
    ReadRecord(QStringLiteral("ID"), id, QStringLiteral("读取工作计划"),
               {dtWorkPlanDetail, DAMemDataTable1, DAMemDataTable2});
}

namespace planinfo {

// The order is that of PLANTYPE: 0 year, 1 month, 2 week, 3 day. Changing it would give a plan the
// mask of another type.
const char *const kPlanSubjectMasks[4] = {"cxEditRepositoryMaskYearPlan", "cxEditRepositoryMaskMonthPlan",
                                      "cxEditRepositoryMaskWeekPlan", "cxEditRepositoryMaskDayPlan"};

} // namespace planinfo

void TFrmWorkPlanInfo::SetDefaults()
{
    // Fills the new row first; the period is then written into that same row. The 2 passed below
    // is 周计划, and today's date picks the week.
    SetWorkDefaults(dtWorkPlanInfo, QStringLiteral("PLANTYPE"));
    // A new plan is the week's: its subject and period are there to type over.
    FillPeriodOfKind(dtWorkPlanInfo, 2, Today(), QStringLiteral("工作计划"), QStringLiteral("PLANSUBJECT"));
}

// Brings the item panels and the subject in line with Mode. Each property is set in both
// directions, not just switched off, so the method can run again on the same card after a change
// of record or mode.
void TFrmWorkPlanInfo::RecordLoaded()
{
    const bool browse = Mode == ModeBrowse;
    for (QPushButton *b : {BtnAddDetail, BtnDelDetail, cxButton1, cxButton2, cxButton4, cxButton5})
        b->setVisible(!browse);
    for (widgets::DataBinder *binder : std::as_const(m_itemBinders))
        binder->setReadOnly(browse);
    // The buttons, the editors and the grid cells are three separate ways to change an item, so
    // browsing has to close each of them.
    for (widgets::DataGrid *g : {cxGridDetail, cxGridConfirmed, cxGridExtra})
        g->setCellsReadOnly(browse);
    // A new plan's subject is typed through its type's mask; a stored plan's
    // stays read-only and unmasked until the user chooses a type.
    EdtPLANSUBJECT->setInputMask(QString());
    EdtPLANSUBJECT->setReadOnly(true);
    if (Mode == ModeAdd && HasWorkRow(dtWorkPlanInfo)) {
        // The mask is chosen by the type in the new row: PLANTYPE 2 takes the week mask. Setting a
        // mask can alter the text in a QLineEdit, so the refresh below shows the subject from the
        // table again.
        MaskSubjectOfKind(EdtPLANSUBJECT, dtWorkPlanInfo->value(QStringLiteral("PLANTYPE")).toInt(), kPlanSubjectMasks);
        if (Binder())
            Binder()->refresh();
    }
}

void TFrmWorkPlanInfo::EdtPLANTYPEPropertiesChange()
{
    // Nothing may be prefilled while browsing or loading, or without a plan row to write into.
    if (Mode == ModeBrowse || m_loading || !HasWorkRow(dtWorkPlanInfo))
        return;
    const int type = EdtPLANTYPE->currentData().toInt();
    // kPlanSubjectMasks has four entries, so this check keeps the index inside it. Any other value
    // leaves the mask and the row as they are.
    if (type < 0 || type > 3)
        return;
    MaskSubjectOfKind(EdtPLANSUBJECT, type, kPlanSubjectMasks);
    // A day plan gets its mask only; no subject or period is filled in. Choosing 月计划 instead gives
    // type 1, goes on, and fills in both for the current month.
    if (type == 3)
        return;
    data::MemTable *t = dtWorkPlanInfo;
    // A row in Browse state has to be put into edit before values are set. A new plan is already
    // in Insert state and skips this.
    if (t->state() == data::MemTable::State::Browse)
        t->edit();
    t->setValue(QStringLiteral("PLANTYPE"), type);
    FillPeriodOfKind(t, type, Today(), QStringLiteral("工作计划"), QStringLiteral("PLANSUBJECT"));
}

bool TFrmWorkPlanInfo::CheckModule()
{
    if (!CheckWorkSubject(EdtPLANSUBJECT, dtWorkPlanInfo, QStringLiteral("PLANSUBJECT"), QStringLiteral("计划主题")))
        return false;
    for (data::MemTable *items : {dtWorkPlanDetail, DAMemDataTable1, DAMemDataTable2}) {
        // Only the row still open in each table is checked, as rows in Browse state are already
        // posted. An open item holding just spaces is trimmed to nothing, and the result is false.
        const bool editing = items->state() != data::MemTable::State::Browse;
        if (editing && items->value(kContext).toString().trimmed().isEmpty()) {
            ShowInfo(QStringLiteral("计划明细内容不能为空！"));
            return false;
        }
    }
    return true;
}

void TFrmWorkPlanInfo::RecordSaved()
{
    // Submits the plan that has just been saved. storePlan does not come through here, so a plan
    // stored only for the sake of its items is not submitted. The refresh afterwards shows what
    // the row now holds.
    SubmitWorkRecord(RecordID, 2, dtWorkPlanInfo);
    if (Binder())
        Binder()->refresh();
}

void TFrmWorkPlanInfo::reject()
{
    // Text still in a cell editor has to reach the table first; otherwise an item just typed would
    // look empty below and be dropped.
    CommitCellEdits();
    for (data::MemTable *items : {dtWorkPlanDetail, DAMemDataTable1, DAMemDataTable2}) {
        if (items->state() == data::MemTable::State::Browse)
            continue;
        try {
            // An item that was added but never filled in is dropped, and one with text is kept.
            // Either way no item row is left open when the base class closes the card.
            if (items->value(kContext).toString().trimmed().isEmpty())
                items->cancel();
            else
                items->post();
        } catch (const std::exception &error) {
            // The failure goes to the log and the row is given up, so that one item cannot keep
            // the card from closing.
            ReportFailure(QStringLiteral("保存计划明细"), error, FailureAudience::Log);
            items->cancel();
        }
    }
    TZKRDataInfo::reject();
}

// Leaves the table in Insert state for the user to type the content. The row is posted later, for
// instance by the next call here or by reject. The handlers pass state 1 for pending and confirmed
// items and 2 for extra ones.
void TFrmWorkPlanInfo::appendItem(data::MemTable *table, int state)
{
    // An earlier item may still be open, so it is posted before a new row is started.
    PostIfEditing(table);
    table->insert();
    table->setValue(QStringLiteral("WORKTYPE"), 0);
    table->setValue(QStringLiteral("STATE"), state);
    table->setValue(QStringLiteral("EXPECTFINISHTIME"), QDateTime::currentDateTime());
}

bool TFrmWorkPlanInfo::deleteItem(data::MemTable *table)
{
    // The row is tested first, so an empty list brings up no question. False means that nothing
    // was deleted.
    if (!HasWorkRow(table) || !ShowQuestion(QStringLiteral("您确认要删除当前计划明细吗？")))
        return false;
    // A row that was never posted disappears with cancel(). Going on to deleteCurrent() would then
    // remove whichever row became current in its place.
    if (table->state() == data::MemTable::State::Insert) {
        table->cancel();
        return true;
    }
    // Changes still open in a posted row are discarded before the row itself is deleted.
    table->cancel();
    table->deleteCurrent();
    return true;
}

// Stores the plan row alone, in the order check, post, save. On a failure AbortAction ends the
// whole click, so the appendItem that follows in the handlers is not reached.
void TFrmWorkPlanInfo::storePlan()
{
    // A plan that cannot be saved (no subject yet, the server refuses it) gets
    // no items: the user is told why and the item is not added.
    if (!CheckInput())
        AbortAction();
    try {
        PostIfEditing(dtWorkPlanInfo);
        const data::ControlsDisabled quiet(dtWorkPlanInfo);
        // The list names only the plan table; the three item tables are left to the card's own
        // save.
        SaveTablesIn(SavingContext(), {dtWorkPlanInfo});
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("保存计划"), error, FailureAudience::User);
        AbortAction();
    }
    // The plan exists from here on, so the card continues as a modification. If the new ID is 57,
    // RecordID becomes 57, and the next cxButton2Click finds ModeModify and a positive ID and does
    // not store again.
    if (Mode == ModeAdd) {
        Mode = ModeModify;
        RecordID = dtWorkPlanInfo->value(QStringLiteral("ID")).toInt();
    }
}

// Differs from storePlan in leaving a plan that already has an ID alone: changes typed into its
// head stay unsaved until a later save.
void TFrmWorkPlanInfo::storeNewPlan()
{
    // Items refer to their plan by its id: a plan not stored yet is stored
    // first (without a submission), so that its items have it.
    if (Mode == ModeAdd || dtWorkPlanInfo->value(QStringLiteral("ID")).toInt() <= 0)
        storePlan();
}

void TFrmWorkPlanInfo::BtnAddDetailClick()
{
    // Refuses a second item while the open one is still empty. The check stands before storePlan,
    // so in that case nothing is stored either.
    if (dtWorkPlanDetail->state() != data::MemTable::State::Browse
        && dtWorkPlanDetail->value(kContext).toString().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("计划明细内容不能为空！"));
        return;
    }
    // Posted before storePlan, so that its check finds no open pending item.
    PostIfEditing(dtWorkPlanDetail);
    storePlan();
    appendItem(dtWorkPlanDetail, 1);
}

void TFrmWorkPlanInfo::BtnDelDetailClick()
{
    deleteItem(dtWorkPlanDetail);
}

// Copies the current pending item into the confirmed list, and the pending row stays where it is.
// Only DEGREETYPE and DETAILCONTEXT are carried over; the expected time is the current time set by
// appendItem. The plan is not stored here, since BtnAddDetailClick has already done so before
// adding a pending item.
void TFrmWorkPlanInfo::cxButton1Click()
{
    if (!HasWorkRow(dtWorkPlanDetail) || !ShowQuestion(QStringLiteral("您要确认当前计划明细吗？")))
        return;
    const QVariant degree = dtWorkPlanDetail->value(QStringLiteral("DEGREETYPE"));
    const QVariant context = dtWorkPlanDetail->value(kContext);
    appendItem(DAMemDataTable1, 1);
    DAMemDataTable1->setValue(QStringLiteral("DEGREETYPE"), degree);
    DAMemDataTable1->setValue(kContext, context);
}

// Adds a confirmed item directly, with no pending one before it. This can be the first item of a
// new plan, so the plan may have to be stored here.
void TFrmWorkPlanInfo::cxButton2Click()
{
    storeNewPlan();
    appendItem(DAMemDataTable1, 1);
}

void TFrmWorkPlanInfo::cxButton4Click()
{
    storeNewPlan();
    // Extra items go into their own table with state 2, where the other two lists use 1.
    appendItem(DAMemDataTable2, 2);
}

void TFrmWorkPlanInfo::cxButton5Click()
{
    deleteItem(DAMemDataTable2);
}

} // namespace zelkor::client
