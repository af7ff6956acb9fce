// The suggestion list.
#include "client/collaboration/tfrm_suggestlist.h"

#include "client/collaboration/tfrm_suggestinfo.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/forms/conditionrow.h"
#include "client/framework/handover/tfrmaddtext.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "platform/data/localfilter.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datatreelist.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QStyledItemDelegate>
#include <QToolBar>

#include <memory>

namespace zelkor::client {

namespace {

constexpr int kSuggestListForm = 5007;
const QString kDeptRootKey = QStringLiteral("0");

// The plain cells of a suggestion that became a bug are drawn in red.
class BugRowCell : public QStyledItemDelegate
{
public:
    BugRowCell(widgets::DataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int column = m_grid->columnOf(QStringLiteral("EXCHECK2"));
        if (column < 0 || !index.model())
            return;
        if (index.model()->index(index.row(), column).data(Qt::EditRole).toInt() == 1) {
            option->palette.setColor(QPalette::Text, Qt::red);
            option->palette.setColor(QPalette::HighlightedText, Qt::red);
        }
    }

private:
    widgets::DataGrid *m_grid;
};

// A cell that shows one fixed caption (the grid's button cells), red on a bug's row.
class CaptionCell : public BugRowCell
{
public:
    CaptionCell(const QString &caption, widgets::DataGrid *grid) : BugRowCell(grid), m_caption(caption) {}
    QString displayText(const QVariant &, const QLocale &) const override { return m_caption; }

private:
    QString m_caption;
};

// The flow stage: a suggestion without one is at the first step (the steps count it so).
class StageCell : public BugRowCell
{
public:
    using BugRowCell::BugRowCell;
    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        return value.toString().isEmpty() ? QStringLiteral("到执行人") : BugRowCell::displayText(value, locale);
    }
};

struct SuggestStep {
    const char *button;
    const char *text;
    int state;
};
const SuggestStep kSuggestSteps[] = {
    {"执行人确认", "执行人已确认", 1},
    {"验证人确认", "验证人已确认", 2},
    {"提交人确认", "提交人已确认", 3},
    {"领导确认", "领导已确认", 4},
};

} // namespace

TFrm_SuggestList::TFrm_SuggestList(QWidget *parent) : TZKRDataList(parent)
{
    setObjectName(QStringLiteral("TFrm_SuggestList"));
    setTag(kSuggestListForm);
    setWindowTitle(QStringLiteral("建议汇总"));
    SetListTable(DM->dtSuggList);
    QueryFromToolBar([this] { QueryList(); });

    QHBoxLayout *row = NewConditionRow(pnlFineCondition);
    cx_PYM = new QLineEdit(pnlFineCondition);
    cx_PYM->setObjectName(QStringLiteral("cx_PYM"));
    cxIsCheck = new QCheckBox(QStringLiteral("已批复"), pnlFineCondition);
    cxIsCheck->setObjectName(QStringLiteral("cxIsCheck"));
    row->addWidget(new QLabel(QStringLiteral("快速查询："), pnlFineCondition));
    row->addWidget(cx_PYM, 1);
    row->addWidget(cxIsCheck);
    auto *legend = new QLabel(QStringLiteral("红色为已经生成bug"), pnlFineCondition);
    legend->setStyleSheet(QStringLiteral("color: red"));
    row->addWidget(legend);
    connect(cx_PYM, &QLineEdit::textChanged, this, [this] { RunAction([this] { cx_PYMPropertiesChange(); }); });
    // The list follows the typing; Enter filters once more and keeps the box for the next search.
    SearchOnEnter(cx_PYM, [this] { cx_PYMPropertiesChange(); });
    connect(cxIsCheck, &QCheckBox::clicked, this, [this] { cxIsCheckClick(); });

    // The four steps under "流程管理".
    auto *steps = new QMenu(this);
    steps->setObjectName(QStringLiteral("StepMenu"));
    QAction **actions[] = {&dxBarButton4, &dxBarButton5, &dxBarButton2, &dxBarButton3};
    for (int i = 0; i < 4; ++i) {
        *actions[i] = steps->addAction(QString::fromUtf8(kSuggestSteps[i].button));
        ConnectAction(*actions[i], this, [this, i] { ConfirmStep(i); });
    }
    dxBarLargeButton1 = new QAction(QIcon::fromTheme(QStringLiteral("view-process-tree")), QStringLiteral("流程管理"), this);
    dxBarLargeButton1->setObjectName(QStringLiteral("dxBarLargeButton1"));
    dxBarLargeButton1->setMenu(steps);
    dxToolBar->insertAction(dxBLBExit, dxBarLargeButton1);
    // The button itself drops the steps down; it runs nothing of its own.
    if (auto *button = qobject_cast<QToolButton *>(dxToolBar->widgetForAction(dxBarLargeButton1)))
        button->setPopupMode(QToolButton::InstantPopup);

    actGenBug = new QAction(QStringLiteral("生成bug"), this);
    actGenBug->setObjectName(QStringLiteral("actGenBug"));
    ConnectAction(actGenBug, this, [this] { GenerateBugClick(); });
    GridPopupMenu->addAction(actGenBug);

    cxGrid1DBTableView1->showColumns({{QStringLiteral("ID"), QStringLiteral("序号"), 50},
                                      {QStringLiteral("SUGGESTTYPE"), QStringLiteral("建议类型"), 90},
                                      {QStringLiteral("QUESTION"), QStringLiteral("建议内容"), 260},
                                      {QStringLiteral("EXTEXT1"), QStringLiteral("建议状态"), 70},
                                      {QStringLiteral("USERNAME"), QStringLiteral("提交人"), 70},
                                      {QStringLiteral("CREATETIME"), QStringLiteral("提交时间"), 140},
                                      {QStringLiteral("ISCHECK"), QStringLiteral("批复状态"), 60},
                                      {QStringLiteral("EXTEXT5"), QStringLiteral("批复"), 50},
                                      {QStringLiteral("EXTEXT6"), QStringLiteral("删除"), 50},
                                      {QStringLiteral("EXCHECK2"), QString(), 16},
                                      {QStringLiteral("STATENAME"), QStringLiteral("流程状态"), 80}});
    cxGrid1DBTableView1->setRowNumberColumn(QStringLiteral("ID"));
    cxGrid1DBTableView1->setValueTextColumn(QStringLiteral("ISCHECK"),
                                            {{0, QStringLiteral("未批复")}, {1, QStringLiteral("已批复")}});
    cxGrid1DBTableView1->setItemDelegate(new BugRowCell(cxGrid1DBTableView1));
    ShowButtonCells();
    connect(DM->dtSuggList, &data::MemTable::tableReset, this, [this] { ShowButtonCells(); });
    CountRowsInFooter(QStringLiteral("ID"));
    DoubleClickModifiesForManagers();
    connect(cxGrid1DBTableView1, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        const QString caption =
            cxGrid1DBTableView1->model()->headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString();
        if (caption == QStringLiteral("批复") || caption == QStringLiteral("删除"))
            RunAction([this, caption] { CellClick(caption); });
    });
    HintFieldOfPressedRow(QStringLiteral("QUESTION"));

    dtTreeList = NewCategoryTable("dtTreeList", {QStringLiteral("DEPTNAME")});
    LoadDeptTree();
    OnCategoryChosen([this](const QString &key) { TreeListFocusedNodeChanged(key); });
    SetCardFollowUp(CardFollowUp::ReloadAlways);
    OpenCardFromToolBar();
}

// The grid learns its columns when the list table is first read, so the
// button cells, the bug mark's empty caption and the answer right are put on
// whenever the table was read again.
void TFrm_SuggestList::ShowButtonCells()
{
    widgets::DataGrid *grid = cxGrid1DBTableView1;
    grid->setColumnCaption(QStringLiteral("EXCHECK2"), QString());
    for (const auto &[field, caption] : {std::pair{"EXTEXT5", "批复"}, std::pair{"EXTEXT6", "删除"}}) {
        const int column = grid->columnOf(QLatin1String(field));
        if (column >= 0 && !dynamic_cast<CaptionCell *>(grid->itemDelegateForColumn(column)))
            grid->setItemDelegateForColumn(column, new CaptionCell(QString::fromUtf8(caption), grid));
    }
    const int stage = grid->columnOf(QStringLiteral("STATENAME"));
    if (stage >= 0 && !dynamic_cast<StageCell *>(grid->itemDelegateForColumn(stage)))
        grid->setItemDelegateForColumn(stage, new StageCell(grid));
    // Answering is for those who may manage suggestions.
    if (!HoldsRight(QStringLiteral("9025"))) {
        const int column = grid->columnOf(QStringLiteral("EXTEXT5"));
        if (column >= 0)
            grid->setColumnHidden(column, true);
    }
}

// ---------------------------------------------------------------- the tree

void TFrm_SuggestList::LoadDeptTree()
{
    using T = data::FieldType;
    dtTreeList->close();
    dtTreeList->setFields({{QStringLiteral("TREEKEY"), T::Text, 20, 0},
                           {QStringLiteral("TREEPARENT"), T::Text, 20, 0},
                           {QStringLiteral("DEPTID"), T::Integer, 0, 0},
                           {QStringLiteral("DEPTPARENT"), T::Integer, 0, 0},
                           {QStringLiteral("DEPTNAME"), T::Text, 100, 0},
                           {QStringLiteral("DEPTPYM"), T::Text, 20, 0},
                           {QStringLiteral("DEPTNO"), T::Text, 20, 0}});
    const data::ControlsDisabled treeOff(dtTreeList);
    const auto append = [this](int id, int parent, const QVariant &name, const QVariant &pym, const QVariant &no) {
        dtTreeList->insert();
        dtTreeList->setValue(QStringLiteral("TREEKEY"), QString::number(id));
        dtTreeList->setValue(QStringLiteral("TREEPARENT"), parent < 0 ? QString() : QString::number(parent));
        dtTreeList->setValue(QStringLiteral("DEPTID"), id);
        dtTreeList->setValue(QStringLiteral("DEPTPARENT"), parent);
        dtTreeList->setValue(QStringLiteral("DEPTNAME"), name);
        dtTreeList->setValue(QStringLiteral("DEPTPYM"), pym);
        dtTreeList->setValue(QStringLiteral("DEPTNO"), no);
        dtTreeList->post();
    };
    append(0, -1, QStringLiteral("部门信息"), QStringLiteral("DeptInfo"), QStringLiteral("DEPTNO"));
    data::MemTable *source = DM->dtDeptInfo;
    try {
        CurrentDepartments();
        const data::ControlsDisabled off(source);
        const QString filterBefore = source->filter();
        const bool filteredBefore = source->filtered();
        source->setFiltered(false);
        for (int r = 0; r < source->rowCount(); ++r) {
            const auto value = [&](const char *field) { return source->value(r, source->fieldIndex(QLatin1String(field))); };
            const int parent = value("DEPTPARENT").isNull() ? 0 : value("DEPTPARENT").toInt();
            append(value("DEPTID").toInt(), parent > 0 ? parent : 0, value("DEPTNAME"), value("DEPTPYM"), value("DEPTNO"));
        }
        source->setFilter(filterBefore);
        source->setFiltered(filteredBefore);
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("读取部门信息"), error, FailureAudience::Log);
    }
    // The tree follows the table's row when its controls come back: the root, not the last department.
    dtTreeList->first();
    ShowCategoryTree(kDeptRootKey);
}

void TFrm_SuggestList::TreeListFocusedNodeChanged(const QString &key)
{
    QString departments;
    if (key != kDeptRootKey && !key.isEmpty()) {
        // The department and every department below it.
        QStringList ids{key};
        for (int i = 0; i < ids.size(); ++i)
            for (int r = 0; r < dtTreeList->rowCount(); ++r)
                if (dtTreeList->value(r, dtTreeList->fieldIndex(QStringLiteral("TREEPARENT"))).toString() == ids[i])
                    ids << dtTreeList->value(r, dtTreeList->fieldIndex(QStringLiteral("TREEKEY"))).toString();
        departments = ids.join(QLatin1Char(','));
    }
    FilterList(departments);
}

// ---------------------------------------------------------------- the query

QString TFrm_SuggestList::ServerWhere() const
{
    QString where = QStringLiteral("(s.ISDELETE IS NULL OR s.ISDELETE <> 1)");
    // The administrator sees every suggestion; the seeded one is numbered "ADMIN".
    if (OperData->OperNo.compare(QStringLiteral("admin"), Qt::CaseInsensitive) != 0) {
        const int oper = OperData->OperID;
        where += QStringLiteral(" And (s.VISIBLERIGHT IS NULL OR s.CREATEUSER = %1 OR s.VISIBLERIGHT = 0 OR "
                                "(s.VISIBLERIGHT = 1 AND s.VISIBLEDEPT = %2))")
                     .arg(oper)
                     .arg(OperData->DeptID);
    }
    return where;
}

QString TFrm_SuggestList::LocalFilter(const QString &departments) const
{
    QStringList parts;
    if (!departments.trimmed().isEmpty()) {
        QStringList any;
        for (const QString &id : departments.split(QLatin1Char(','), Qt::SkipEmptyParts))
            any << QStringLiteral("DEPTID = %1").arg(id.trimmed().toInt());
        parts << QStringLiteral("(") + any.join(QStringLiteral(" Or ")) + QStringLiteral(")");
    }
    const QString text = cx_PYM->text().trimmed();
    if (!text.isEmpty()) {
        const QString pattern = data::QuotedStr(QLatin1Char('%') + data::LikeLiteral(text) + QLatin1Char('%'));
        parts << QStringLiteral("(USERNAME Like %1 Or DEPTNAME Like %1)").arg(pattern);
    }
    parts << (cxIsCheck->isChecked() ? QStringLiteral("ISCHECK = 1") : QStringLiteral("ISCHECK = 0"));
    return parts.join(QStringLiteral(" And "));
}

void TFrm_SuggestList::FilterList(const QString &departments)
{
    m_departments = departments;
    data::MemTable *t = DM->dtSuggList;
    {
        const data::ControlsDisabled off(t);
        if (!t->isOpen()) {
            t->setWhere(ServerWhere());
            t->open();
        }
        t->setFilter(LocalFilter(departments));
        t->setFiltered(true);
    }
}

void TFrm_SuggestList::QueryList(const QString &departments)
{
    data::MemTable *t = DM->dtSuggList;
    {
        const data::ControlsDisabled off(t);
        t->close();
        t->setWhere(ServerWhere());
        t->open();
    }
    FilterList(departments);
    // Not while typing: a selected text would be typed over by the next key.
    RefocusWhenNothingFound(cx_PYM, t);
}

void TFrm_SuggestList::cx_PYMPropertiesChange()
{
    FilterList(QString());
}

// The box applies at once: answered and unanswered suggestions are read
// again, so that what others filed or answered meanwhile shows under it.
void TFrm_SuggestList::cxIsCheckClick()
{
    RunQuery(QStringLiteral("查询建议"), [this] { QueryList(); });
}

void TFrm_SuggestList::FirstShow()
{
    cx_PYM->setFocus(Qt::OtherFocusReason);
    RunQuery(QStringLiteral("查询建议"), [this] { QueryList(); });
}

// ---------------------------------------------------------------- the card

std::optional<int> TFrm_SuggestList::focusedId() const
{
    if (!HasCurrentRow())
        return std::nullopt;
    return DM->dtSuggList->value(QStringLiteral("ID")).toInt();
}

QString TFrm_SuggestList::CreatorField() const
{
    return QStringLiteral("CREATEUSER");
}

void TFrm_SuggestList::ReloadList()
{
    data::MemTable *t = DM->dtSuggList;
    const data::ControlsDisabled off(t);
    if (t->isOpen())
        t->refresh();
    else
        QueryList(m_departments);
}

void TFrm_SuggestList::RunCard(const CardPresets &presets)
{
    TFrm_SuggestInfo::Open(this, presets.id, presets.mode, presets.table);
}

// ---------------------------------------------------------------- deleting and hiding

void TFrm_SuggestList::dxBLBDeleteClick()
{
    TZKRDataList::dxBLBDeleteClick();
    if (!MayDeleteOwnRow(QStringLiteral("CREATEUSER")))
        return;
    // Only the located suggestion is deleted, read by its key.
    data::MemTable row;
    UseRemoteSource(row, QStringLiteral("SUGGESTINFO"));
    row.setParam(QStringLiteral("id"), *focusedId());
    DeleteReadRecord(row, QStringLiteral("删除建议"), [] { ShowMsg(QStringLiteral("该建议已被删除！"), 1); });
    ReloadAndLocate(QVariant());
}

void TFrm_SuggestList::CellClick(const QString &caption)
{
    if (caption == QStringLiteral("批复")) {
        if (!HoldsRight(QStringLiteral("9025")))
            return;
        ModifyRecord();
        return;
    }
    if (caption != QStringLiteral("删除"))
        return;
    const std::optional<int> id = focusedId();
    if (!id) {
        ShowMsg(QStringLiteral("列表中无有效记录，无法执行删除操作！"), 1);
        return;
    }
    if (!ShowQuestion(QStringLiteral("您确定要删除当前记录吗？")))
        return;
    // Only the located suggestion is hidden; one gone meanwhile is said so.
    data::MemTable row;
    UseRemoteSource(row, QStringLiteral("SUGGESTINFO"));
    row.setParam(QStringLiteral("id"), *id);
    row.open();
    if (row.isEmpty() || row.value(QStringLiteral("ISDELETE")).toInt() == 1) {
        ShowMsg(QStringLiteral("该建议已被删除！"), 1);
    } else {
        row.edit();
        row.setValue(QStringLiteral("ISDELETE"), 1);
        row.post();
        SaveTablesIn(SaveContext(this), {&row});
    }
    ReloadAndLocate(QVariant());
}

// ---------------------------------------------------------------- steps and bugs

void TFrm_SuggestList::ConfirmStep(int step)
{
    if (step < 0 || step > 3)
        return;
    const std::optional<int> id = focusedId();
    if (!id)
        return;
    QString note;
    bool returned = false;
    {
        TFrmAddText prompt(this);
        prompt.PromptText = QStringLiteral("请输入意见");
        prompt.MaxLength = 500;
        prompt.SetReturnVisible(true);
        if (prompt.exec() == QDialog::Accepted)
            note = prompt.Text();
        returned = prompt.ckReturn->isChecked();
    }
    data::MemTable flow;
    UseRemoteSource(flow, QStringLiteral("SUGFLOW"));
    flow.setWhere(QStringLiteral("1 = 0"));
    flow.open();
    flow.insert();
    flow.setValue(QStringLiteral("SUGID"), *id);
    flow.setValue(QStringLiteral("STEPTIME"), QDateTime::currentDateTime());
    flow.setValue(QStringLiteral("STEP"), QString::fromUtf8(kSuggestSteps[step].text));
    flow.setValue(QStringLiteral("STATE"), kSuggestSteps[step].state);
    flow.setValue(QStringLiteral("USERID"), OperData->OperID);
    flow.setValue(QStringLiteral("NOTE"), note.trimmed());
    flow.setValue(QStringLiteral("ISRETURN"), returned ? 1 : 0);
    flow.post();
    SaveTablesIn(SaveContext(this), {&flow});
    // The stage moves only from its predecessor; a suggestion without a stage is at the first.
    data::MemTable *t = DM->dtSuggList;
    const int stage = t->value(QStringLiteral("STATE")).isNull() ? 0 : t->value(QStringLiteral("STATE")).toInt();
    if (stage != kSuggestSteps[step].state - 1)
        return;
    const data::ControlsDisabled off(t);
    t->edit();
    t->setValue(QStringLiteral("STATE"), kSuggestSteps[step].state);
    t->post();
    SaveTablesIn(SaveContext(this), {t});
}

void TFrm_SuggestList::GenerateBugClick()
{
    const std::optional<int> id = focusedId();
    if (!id)
        return;
    if (!TFrm_SuggestInfo::SuggestionExists(*id)) {
        ShowMsg(QStringLiteral("该建议已被删除或隐藏！"), 1);
        return;
    }
    // By the card's rules, on the stored suggestion.
    TFrm_SuggestInfo card(this);
    card.RecordID = *id;
    card.Mode = TZKRDataInfo::ModeBrowse;
    card.InitForm();
    card.GenerateBug();
    ReloadAndLocate(*id);
}

} // namespace zelkor::client
