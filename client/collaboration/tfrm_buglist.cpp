// The bug list and its confirmation steps.
#include "client/collaboration/tfrm_buglist.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/forms/conditionrow.h"
#include "client/framework/forms/tzkrdatainfo.h"
#include "client/framework/handover/tfrmaddtext.h"
#include "client/framework/registry/formregistry.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "platform/data/memtable.h"
#include "platform/data/memtablemodel.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datatreelist.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <memory>

namespace zelkor::client {

namespace {

constexpr int kBugForm = 5008;
// The leading control character keeps this key apart from the dictionary values, which
// LoadBugTypeTree uses unchanged as the keys of the other nodes.
const QString kBugRootKey = QStringLiteral("\x01bugroot");

// A row holds the menu caption, the state the bug must be in, the text filed with the step, and
// the state it moves to. The rows stand in the order of their required state because StepOf uses
// that state as the index; a row inserted or moved must keep this match.
const TFrm_BugList::Step kSteps[] = {
    {QStringLiteral("修改人确认"), 0, QStringLiteral("修改人已确认"), 1},
    {QStringLiteral("测试确认"), 1, QStringLiteral("测试已确认"), 2},
    {QStringLiteral("提交人确认"), 2, QStringLiteral("提交人已确认"), 3},
    {QStringLiteral("领导确认"), 3, QStringLiteral("领导已确认"), 4},
};

} // namespace

const TFrm_BugList::Step &TFrm_BugList::StepOf(int requiredState)
{
    // Out-of-range input is clamped, not refused: -1 gives the first step and 7 the last, so the
    // returned reference is valid for any argument.
    return kSteps[std::clamp(requiredState, 0, 3)];
}

QString TFrm_BugList::StateName(int state)
{
    // The position in the array is the STATE value, one entry longer than kSteps because state 4
    // is where the last step ends. A state outside 0 to 4 gives an empty text.
    static const char16_t *const names[] = {u"到修改人", u"到测试员", u"到提交人", u"到管理员", u"最终解决"};
    return state >= 0 && state < 5 ? QString::fromUtf16(names[state]) : QString();
}

QColor TFrm_BugList::RowTextColor(const QVariant &isDanher, const QVariant &state)
{
    // State 3, waiting for 领导确认, is tested first and so outranks urgency: an urgent bug (ISDANHER
    // -1) in state 3 is blue, while the same bug in state 2 is red. Otherwise the invalid colour
    // returned means no colour of its own.
    if (!state.isNull() && state.toInt() == 3)
        return QColor(Qt::blue);
    if (!isDanher.isNull() && isDanher.toInt() == -1)
        return QColor(Qt::red);
    return {};
}

TFrm_BugList::TFrm_BugList(QWidget *parent) : TZKRDataList(parent)
{
    setObjectName(QStringLiteral("TFrm_BugList"));
    setTag(kBugForm);
    setWindowTitle(QStringLiteral("BUG管理"));
    dtBugList = RemoteTable(this, "dtBugList", QStringLiteral("BUGLIST"));
    dtBugFlow = RemoteTable(this, "dtBugFlow", QStringLiteral("BUGFLOW"));
    SetListTable(dtBugList);
    QueryFromToolBar([this] { QueryList(); });
    buildConditions();
    buildToolbar();
    cxGrid1DBTableView1->showColumns({{QStringLiteral("BUGID"), QStringLiteral("序号"), 50},
                                      {QStringLiteral("IMPORTANT"), QStringLiteral("严重级别"), 70},
                                      {QStringLiteral("STATENAME"), QStringLiteral("流程状态"), 80},
                                      {QStringLiteral("EXFIELD2"), QStringLiteral("优先级别"), 70},
                                      {QStringLiteral("BUGNO"), QStringLiteral("编号"), 120},
                                      {QStringLiteral("BUGSTATE"), QStringLiteral("状态"), 70},
                                      {QStringLiteral("BUGSUBJECT"), QStringLiteral("BUG主题"), 240},
                                      {QStringLiteral("USERNAME"), QStringLiteral("创建人"), 70},
                                      {QStringLiteral("CREATETIME"), QStringLiteral("创建时间"), 140},
                                      {QStringLiteral("EXFIELD3"), QStringLiteral("软件版本"), 80},
                                      {QStringLiteral("DIFFICULT"), QStringLiteral("难易程度"), 70},
                                      {QStringLiteral("EXFIELD4"), QStringLiteral("修改人"), 100},
                                      {QStringLiteral("ISDANHER"), QStringLiteral("是否加急"), 60},
                                      {QStringLiteral("STATE"), QString(), 40},
                                      {QStringLiteral("EXDATE1"), QStringLiteral("完成时间"), 140}});
    cxGrid1DBTableView1->setRowNumberColumn(QStringLiteral("BUGID"));
    // Ticked is stored as -1 and unticked as 0; RowTextColor tests for the same -1, so the two
    // must change together.
    cxGrid1DBTableView1->setCheckBoxColumn(QStringLiteral("ISDANHER"), -1, 0);
    // The values are read by row number, not from the current row, so painting does not depend on
    // the table's cursor. The fields are looked up by name on each call, so no index is kept
    // across a reopening of the table.
    cxGrid1DBTableView1->tableModel()->setRowForeground([this](int row) {
        const QColor color = RowTextColor(dtBugList->value(row, dtBugList->fieldIndex(QStringLiteral("ISDANHER"))),
                                          dtBugList->value(row, dtBugList->fieldIndex(QStringLiteral("STATE"))));
        // An invalid QColor wrapped in a QVariant would still count as a value; the empty QVariant
        // leaves the row to the view's default colour.
        return color.isValid() ? QVariant(color) : QVariant();
    });
    CountRowsInFooter(QStringLiteral("BUGID"));
    HintFieldOfPressedRow(QStringLiteral("BUGSUBJECT"));
    DoubleClickModifiesForManagers();

    dtTypeTree = NewCategoryTable("dtTypeTree", {QStringLiteral("NAME")});
    // The tree is filled before the handler is registered below, so filling it here cannot reach
    // TV1Change and start a query while the form is still being built.
    LoadBugTypeTree();
    OnCategoryChosen([this](const QString &key) { TV1Change(key); });
    SetCardFollowUp(CardFollowUp::ReloadAfterSave);
    OpenCardFromToolBar();
}

void TFrm_BugList::buildConditions()
{
    QHBoxLayout *row = NewConditionRow(pnlFineCondition);
    period = new ListPeriod(row, pnlFineCondition, QStringLiteral("创建时间"), QStringLiteral("最近7天"));
    // A preset chosen, even the one shown, sets the dates and queries.
    connect(period->cbxDate, &QComboBox::activated, this, [this] {
        // The preset must set the dates first, since BuildWhere takes its range from the period
        // when QueryList runs.
        period->ApplyPreset();
        RunAction([this] { QueryList(); });
    });
    cxFastFind = AddSearchBox(row, pnlFineCondition, QStringLiteral("快速查询"), [this] { QueryList(); });
    cxFastFind->setToolTip(QStringLiteral("请输入BUG主题/BUG状态进行查找"));
}

void TFrm_BugList::buildToolbar()
{
    dxBLBBtn1->setVisible(false);
    // 增加定制 sits in the drop-down of 增加.
    auto *addMenu = new QMenu(this);
    dxBarLBProject = addMenu->addAction(QIcon::fromTheme(QStringLiteral("list-add")), QStringLiteral("增加定制"));
    dxBarLBProject->setObjectName(QStringLiteral("dxBarLBProject"));
    ConnectAction(dxBarLBProject, this, [this] { dxBarLBProjectClick(); });
    dxBLBAdd->setMenu(addMenu);
    // With MenuButtonPopup a press on the button itself still runs 增加, and only the arrow opens
    // the menu. The cast guards against the toolbar holding no tool button for the action.
    if (auto *button = qobject_cast<QToolButton *>(dxToolBar->widgetForAction(dxBLBAdd)))
        button->setPopupMode(QToolButton::MenuButtonPopup);

    FlowMenu = new QMenu(this);
    FlowMenu->setObjectName(QStringLiteral("FlowMenu"));
    // The pairs tie a required state to its click handler. The caption comes from StepOf, so the
    // menu text and the step that is run are drawn from the same row of kSteps.
    const std::pair<int, void (TFrm_BugList::*)()> steps[] = {{0, &TFrm_BugList::dxBBImpClick},
                                                             {1, &TFrm_BugList::dxBarButton4Click},
                                                             {2, &TFrm_BugList::dxBarButton2Click},
                                                             {3, &TFrm_BugList::dxBarButton3Click}};
    for (const auto &[state, handler] : steps) {
        QAction *action = FlowMenu->addAction(QIcon::fromTheme(QStringLiteral("emblem-default")), StepOf(state).caption);
        // The handler is copied by an init-capture because it is a structured binding of the loop
        // and must outlive the iteration.
        ConnectAction(action, this, [this, handler = handler] { (this->*handler)(); });
    }
    dxBarLargeButton2 = new QAction(QIcon::fromTheme(QStringLiteral("view-list-tree")), QStringLiteral("流程管理"), this);
    dxBarLargeButton2->setObjectName(QStringLiteral("dxBarLargeButton2"));
    dxBarLargeButton2->setMenu(FlowMenu);
    // The action has to be in the toolbar before widgetForAction can return its button.
    // InstantPopup then opens the menu wherever the button is pressed, as the action has no
    // handler of its own here.
    dxToolBar->insertAction(dxBLBFind, dxBarLargeButton2);
    if (auto *button = qobject_cast<QToolButton *>(dxToolBar->widgetForAction(dxBarLargeButton2)))
        button->setPopupMode(QToolButton::InstantPopup);
    // The import drop-down holds 修改人确认 alone; the export (测试确认) stays hidden.
    dxBBImp->setText(StepOf(0).caption);
    dxBBExp->setText(StepOf(1).caption);
    dxBBExp->setVisible(false);
    dxBLBImpExp->setVisible(true);
}

// ---------------------------------------------------------------- the tree

void TFrm_BugList::LoadBugTypeTree()
{
    using T = data::FieldType;
    dtTypeTree->setFields({{QStringLiteral("TREEKEY"), T::Text, 60, 0},
                           {QStringLiteral("TREEPARENT"), T::Text, 60, 0},
                           {QStringLiteral("NAME"), T::Text, 200, 0}});
    // Linked controls are held off while the rows are added one by one, until the guard goes out
    // of scope.
    const data::ControlsDisabled treeOff(dtTypeTree);
    // Adds one node. TREEPARENT must name the TREEKEY of the node above it; the root passes an
    // empty parent.
    const auto append = [this](const QString &key, const QString &parent, const QString &name) {
        dtTypeTree->insert();
        dtTypeTree->setValue(QStringLiteral("TREEKEY"), key);
        dtTypeTree->setValue(QStringLiteral("TREEPARENT"), parent);
        dtTypeTree->setValue(QStringLiteral("NAME"), name);
        dtTypeTree->post();
    };
    append(kBugRootKey, QString(), QStringLiteral("BUG类别"));
    // The dictionary table belongs to DM and is not owned by this list, so it is opened only when
    // it is not open already.
    data::MemTable *source = DM->dtDataDictInfo;
    try {
        const data::ControlsDisabled off(source);
        if (!source->isOpen())
            source->open();
        source->setFilter(QStringLiteral("DTTYPE='任务类别'"));
        source->setFiltered(true);
        // The loop relies on the filter set above to narrow the rows to one dictionary type. It
        // reads by row number and leaves the table's cursor where it is.
        for (int row = 0; row < source->rowCount(); ++row) {
            const QString value = source->value(row, source->fieldIndex(QStringLiteral("DTVALUE"))).toString();
            // The value serves as both key and name, so the key TV1Change receives can be compared
            // with BUGTYPENAME directly.
            append(value, kBugRootKey, value);
        }
    } catch (const std::exception &error) {
        // A failure is only logged and the constructor goes on: the tree then shows the root and
        // whatever values were added before the error, and the list can still be queried.
        ReportFailure(QStringLiteral("读取任务类别"), error, FailureAudience::Log);
    }
    dtTypeTree->first();  // the root: every type
    ShowCategoryTree(kBugRootKey);
}

void TFrm_BugList::TV1Change(const QString &key)
{
    // The root becomes an empty type, which BuildWhere reads as no condition on the type.
    m_typeValue = key == kBugRootKey ? QString() : key;
    QueryList();
}

// ---------------------------------------------------------------- the query

QString TFrm_BugList::BuildWhere() const
{
    // The parts are joined with And, so a part that contains OR needs its own brackets. For type T
    // and search text abc the result is: BUGTYPENAME = 'T' And (BUGSUBJECT Like '%abc%' OR ...)
    // And the period And the state condition.
    QStringList parts;
    if (!m_typeValue.isEmpty())
        parts << QStringLiteral("BUGTYPENAME = ") + data::QuotedStr(m_typeValue);
    const QString text = cxFastFind->text().trimmed();
    if (!text.isEmpty()) {
        const QString like = data::QuotedStr(QStringLiteral("%") + text + QStringLiteral("%"));
        // A single arg call fills all three places and does not scan the inserted text again, so
        // percent signs in the search text cannot be taken for further placeholders.
        parts << QStringLiteral("(BUGSUBJECT Like %1 OR BUGNO LIKE %1 OR BUGSTATE LIKE %1)").arg(like);
    }
    parts << period->Between(QStringLiteral("b.CREATETIME"));
    // In SQL a null STATE compared with <> 4 is not true, so bugs without a state need the second
    // half to be listed at all. Finished bugs, state 4, are left out.
    parts << QStringLiteral("(b.STATE <> 4 or b.STATE is null)");
    return parts.join(QStringLiteral(" And "));
}

void TFrm_BugList::QueryList()
{
    const data::ControlsDisabled off(dtBugList);
    // The table is closed first because the new condition takes effect when it is opened again.
    dtBugList->close();
    dtBugList->setWhere(BuildWhere());
    try {
        dtBugList->open();
    } catch (const std::exception &error) {
        // The error is reported here and not passed on, so callers continue after a failed query
        // and must not assume an open table; dxBLBDeleteClick checks for this.
        ReportFailure(QStringLiteral("查询BUG"), error, FailureAudience::User);
    }
}

void TFrm_BugList::FirstShow()
{
    // The first query waits until the form is shown; the constructor only prepares the table and
    // the conditions.
    RunAction([this] { QueryList(); });
}

// ---------------------------------------------------------------- the card

std::optional<int> TFrm_BugList::focusedBugId() const
{
    if (!HasCurrentRow())
        return std::nullopt;
    return dtBugList->value(QStringLiteral("BUGID")).toInt();
}

QString TFrm_BugList::KeyField() const
{
    return QStringLiteral("BUGID");
}

QString TFrm_BugList::CreatorField() const
{
    return QStringLiteral("CREATERID");
}

void TFrm_BugList::RunCard(const CardPresets &presets)
{
    // The card is found by its registered name, so the list needs no include of the card's class.
    RunRegisteredCard(QStringLiteral("TFrm_Buginfo"), QStringLiteral("BUG信息"), presets);
}

void TFrm_BugList::ReloadList()
{
    QueryList();
}

void TFrm_BugList::dxBarLBProjectClick()
{
    AddRecord();
}

// The bug is read again by its key: one deleted or finished meanwhile is not
// replaced by whatever row the list holds now.
void TFrm_BugList::dxBLBDeleteClick()
{
    TZKRDataList::dxBLBDeleteClick();
    if (!dtBugList->isOpen())
        QueryList();
    if (!MayDeleteOwnRow(QStringLiteral("CREATERID")))
        return;
    // A separate table reads the one bug, so the check against the stored data does not disturb
    // the rows of the list.
    data::MemTable bug;
    UseRemoteSource(bug, QStringLiteral("BUGLIST"));
    // The state condition is the same as in BuildWhere: a bug that has reached state 4 since the
    // list was read gives no row, just like a deleted one, and the warning below covers both
    // cases.
    bug.setWhere(QStringLiteral("b.BUGID = %1 And (b.STATE <> 4 or b.STATE is null)").arg(*focusedBugId()));
    DeleteReadRecord(bug, QStringLiteral("删除BUG"),
                     [] { ShowWarning(QStringLiteral("该BUG已被删除或已最终解决，无法删除！")); });
    // No key is passed to return to, as the row that was current may be gone.
    ReloadAndLocate(QVariant());
}

// ---------------------------------------------------------------- the steps

void TFrm_BugList::dxBBImpClick()
{
    // The base handler runs first, so an exception thrown there ends the click before any step is
    // filed.
    TZKRDataList::dxBBImpClick();  // right 9004
    runStep(0);
}

void TFrm_BugList::dxBarButton4Click()
{
    runStep(1);
}

void TFrm_BugList::dxBBExpClick()
{
    TZKRDataList::dxBBExpClick();  // right 9005
    runStep(1);
}

void TFrm_BugList::dxBarButton2Click()
{
    runStep(2);
}

void TFrm_BugList::dxBarButton3Click()
{
    runStep(3);
}

// The step row is filed even after Cancel; the bug moves on only from the step's own predecessor.
void TFrm_BugList::runStep(int requiredState)
{
    // The key is taken once, before the prompt opens, and without a current row nothing is asked
    // or written.
    const std::optional<int> id = focusedBugId();
    if (!id)
        return;
    const Step &step = StepOf(requiredState);
    QString note;
    bool returned = false;
    {
        // The inner block destroys the prompt before the database work starts; only the note and
        // the return mark are carried out of it.
        auto prompt = std::make_unique<TFrmAddText>(this);
        prompt->PromptText = QStringLiteral("请输入意见");
        prompt->MaxLength = 500;
        prompt->SetReturnVisible(true);
        if (prompt->exec() == QDialog::Accepted)
            note = prompt->Text();
        returned = prompt->ckReturn->isChecked();
    }
    dtBugFlow->close();
    dtBugFlow->setWhere(QStringLiteral("BUGID = %1").arg(*id));
    dtBugFlow->open();
    dtBugFlow->insert();
    dtBugFlow->setValue(QStringLiteral("BUGID"), *id);
    dtBugFlow->setValue(QStringLiteral("STEPTIME"), QDateTime::currentDateTime());
    dtBugFlow->setValue(QStringLiteral("STEP"), step.stepText);
    // The step row records the state the step leads to, not the one it starts from: 测试确认 files 2.
    dtBugFlow->setValue(QStringLiteral("STATE"), step.newState);
    dtBugFlow->setValue(QStringLiteral("USERID"), OperData->OperID);
    dtBugFlow->setValue(QStringLiteral("NOTE"), note);
    dtBugFlow->setValue(QStringLiteral("ISRETURN"), returned ? 1 : 0);
    dtBugFlow->post();
    // The step is saved on its own, before the bug. If this throws, the bug's state has not been
    // touched yet.
    SaveTablesIn(SaveContext(this), {dtBugFlow});

    const QVariant state = dtBugList->value(QStringLiteral("STATE"));
    // A null state counts as 0, so 修改人确认 moves a bug without a state to 1. For 提交人确认 on a bug in
    // state 1, the required state is 2: the step row stays filed, but the bug remains at 1.
    if ((state.isNull() ? 0 : state.toInt()) != step.requiredState)
        return;
    dtBugList->edit();
    dtBugList->setValue(QStringLiteral("STATE"), step.newState);
    dtBugList->post();
    try {
        SaveTablesIn(SaveContext(this), {dtBugList});
    } catch (...) {
        // The edit is taken back so that the list does not keep a state that was not saved, nor
        // send it with a later save; the error then goes on to the caller.
        dtBugList->cancelPendingChanges();
        throw;
    }
    // The row's flow text follows its new state at once, as a new read would show it.
    if (dtBugList->fieldIndex(QStringLiteral("STATENAME")) < 0)
        return;
    const bool logging = dtBugList->logChanges();
    // STATENAME is changed for display only. With the change log off, the edit does not become a
    // pending change that a later save of dtBugList would try to write.
    dtBugList->setLogChanges(false);
    dtBugList->edit();
    // For 修改人确认 the text goes from 到修改人 to 到测试员. A bug moved to 4 stays visible as 最终解决 until the
    // next query leaves it out.
    dtBugList->setValue(QStringLiteral("STATENAME"), StateName(step.newState));
    dtBugList->post();
    dtBugList->setLogChanges(logging);
}

} // namespace zelkor::client
