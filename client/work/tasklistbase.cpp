// The shared frame of the task lists.
#include "client/work/tasklistbase.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/forms/dictionarytypetree.h"
#include "client/framework/grid/rowsbykey.h"
#include "client/work/tfrm_taskinfo.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "common/waitform.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datatreelist.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QCloseEvent>
#include <QShowEvent>

namespace zelkor::client {

namespace {
// The control character at the front keeps this key apart from node keys made of an id's digits.
const QString kTaskRootKey = QStringLiteral("\x01root");
}

// A prefix match: for "ABC" the text is TASKTYPENAME Like 'ABC%', which also finds "ABCD". An
// empty name gives '%', which leaves out only the rows whose type name is null.
QString TaskTypeCondition(const QString &typeName)
{
    // With no type every task that has a type name matches; the name is quoted as a value.
    return QStringLiteral(" TASKTYPENAME Like ") + data::QuotedStr(typeName + QStringLiteral("%"));
}

// The table comes from the caller and is kept as a plain pointer; nothing here deletes it, so it
// has to outlive the list.
TaskListBase::TaskListBase(const QString &className, const QString &caption, data::MemTable *table, QWidget *parent)
    : TZKRDataList(parent), m_table(table)
{
    setObjectName(className);
    setFormNo(QStringLiteral("0"));
    setWindowTitle(caption);
    SetListTable(table);
    lblCategory->setText(QStringLiteral("任务类别"));
    // "查询(R)" has no action on the task lists: the type tree queries.
    dxBLBFind->setVisible(false);
    dtTreeList = NewCategoryTable("dtTreeList", {QStringLiteral("NAME")});
    // Filled before the handler below is set, so showing the root here does not start a query
    // through it.
    LoadTypeTree();
    OnCategoryChosen([this](const QString &key) {
        QString name;
        // The root, and a key no longer found in the tree table, leave the name empty, which lists
        // the tasks of every type.
        if (key != kTaskRootKey && dtTreeList->locate({QStringLiteral("TREEKEY")}, {key}))
            name = dtTreeList->value(QStringLiteral("NAME")).toString();
        QueryList(name);
    });
    OpenCardFromToolBar();
    cxGrid1DBTableView1->setFooterRowCount(QStringLiteral("TASKID"));
}

void TaskListBase::SetTeamList(const QString &createdCaption, const QString &condition)
{
    // Kept as SQL text and appended unchanged by BuildWhere, so it has to begin with a blank and
    // its own connective, such as " and ...". It takes effect at the next query.
    m_teamCondition = condition;
    cxGrid1DBTableView1->setFooterVisible(true);
    SetColumns({{QStringLiteral("TASKID"), QStringLiteral("任务ID"), 60},
            {QStringLiteral("TASKSUBJECT"), QStringLiteral("任务主题"), 240},
            {QStringLiteral("TASKTYPENAME"), QStringLiteral("任务类别"), 90},
            {QStringLiteral("EXFIELD8"), QStringLiteral("测试状态"), 80},
            {QStringLiteral("PLATFORM"), QStringLiteral("平台"), 80},
            {QStringLiteral("PROJECT"), QStringLiteral("项目"), 80},
            {QStringLiteral("DEPTNAME"), QStringLiteral("部门"), 80},
            {QStringLiteral("LEVEL"), QStringLiteral("优先级别"), 70},
            {QStringLiteral("IMPORTANT"), QStringLiteral("重要性"), 70},
            {QStringLiteral("TASKSTATE"), QStringLiteral("任务状态"), 70},
            {QStringLiteral("CREATEUSERNAME"), QStringLiteral("提交人"), 70},
            {QStringLiteral("OWNERNAME"), QStringLiteral("负责人"), 70},
            {QStringLiteral("PRODONETIME"), QStringLiteral("开始时间"), 130},
            {QStringLiteral("CLOSETIME"), QStringLiteral("计划完成时间"), 130},
            {QStringLiteral("CREATETIME"), createdCaption, 130},
            {QStringLiteral("EXDATE1"), QStringLiteral("更新时间"), 130}});
}

QString TaskListBase::BuildWhere(const QString &typeName) const
{
    // With the type "ABC" and the condition " and X=1" this gives " TASKTYPENAME Like 'ABC%' and
    // X=1".
    return TaskTypeCondition(typeName) + m_teamCondition;
}

void TaskListBase::SetColumns(const QList<widgets::DataGrid::Column> &columns)
{
    m_columns = columns;
    // Clearing the flag lets a later call replace columns already shown. If the table has no
    // fields yet, showing them is left to the end of QueryList.
    m_columnsShown = false;
    showColumnsOnce();
}

void TaskListBase::showColumnsOnce()
{
    // The table learns its fields when it is first read.
    if (m_columnsShown || m_table->fields().isEmpty())
        return;
    cxGrid1DBTableView1->showColumns(m_columns);
    m_columnsShown = true;
}

void TaskListBase::LoadTypeTree()
{
    // Holds the table's controls off until the method returns, so the tree is not updated for each
    // row filled in.
    const data::ControlsDisabled treeOff(dtTreeList);
    FillDictionaryTypeTree(dtTreeList, DM->dtDataDictInfo, QStringLiteral("任务类别"), kTaskRootKey,
                           QStringLiteral("任务类别"), DictionaryNodeKey::Id);
    // The tree follows its table's row when the table's controls come back:
    // the root, as every kind is listed at first.
    ShowCategoryTree(kTaskRootKey);
}

void TaskListBase::QueryList(const QString &typeName)
{
    // Remembers the type last asked for, even when the query below fails.
    m_typeName = typeName;
    const QString where = BuildWhere(typeName);
    ShowWaitForm(QStringLiteral("正在查询数据，请稍候..."));
    {
        // The block limits how long the controls stay off: closing, the new condition, opening and
        // AfterQuery reach the grid as one change, and the controls are back before the columns
        // are shown.
        const data::ControlsDisabled off(m_table);
        m_table->close();
        m_table->setWhere(where);
        try {
            // The exception is caught here so that the code still reaches CloseWaitForm; otherwise
            // the wait window would stay up.
            m_table->open();
        } catch (const std::exception &error) {
            // The list stays empty; the log keeps why.
            ReportFailure(QStringLiteral("查询任务"), error, FailureAudience::Log);
        }
        // Also runs after a failed open, so an override has to cope with a table that is closed.
        AfterQuery();
    }
    // The first successful read makes the fields known. After a failed first read there may be
    // none, and the next query tries again.
    showColumnsOnce();
    CloseWaitForm();
}

void TaskListBase::FirstShow()
{
    TreeList->expandAllNodes();
    // The empty type name makes the first query list all types.
    RunAction([this] { QueryList(QString()); });
}

void TaskListBase::closeEvent(QCloseEvent *event)
{
    // The base class goes first because it may refuse the close; the table is closed only if the
    // event is still accepted and KeepsTableOpen does not object.
    TZKRDataList::closeEvent(event);
    if (event->isAccepted() && !KeepsTableOpen())
        m_table->close();
}

TZKRDataInfo *TaskListBase::CreateCard()
{
    return new TFrm_TaskInfo(this);
}

void TaskListBase::ReloadList()
{
    QItemSelectionModel *selection = cxGrid1DBTableView1->selectionModel();
    // The selection is noted by key before the read, since row positions may shift, and is
    // restored once the controls are on again.
    const RowsByKey chosen(m_table, selection, {KeyField()});
    {
        const data::ControlsDisabled off(m_table);
        // The table can be closed here, for example after a failed query; it is then opened with
        // the condition set last. Exceptions go to the caller.
        if (m_table->isOpen())
            m_table->refresh();
        else
            m_table->open();
        AfterQuery();
    }
    chosen.restore(m_table, selection);
}

// The list is read again after a saving card; the modified task stays current.
void TaskListBase::AfterCard(const CardPresets &presets)
{
    // Browsing changes no task, so the list need not be read again.
    if (presets.mode == TZKRDataInfo::ModeBrowse)
        return;
    try {
        ReloadList();
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("查询任务"), error, FailureAudience::Log);
        // After a failed read there may be no rows to search, so locate is skipped.
        return;
    }
    if (presets.mode == TZKRDataInfo::ModeModify)
        m_table->locate({QStringLiteral("TASKID")}, {presets.id});
}

void TaskListBase::dxBLBBrowserClick()
{
    // Where browsing is set to modify, the click takes the same path as the modify button, so an
    // override of that method applies here too.
    if (BrowseMode() == TZKRDataInfo::ModeModify) {
        dxBLBModifyClick();
        return;
    }
    TZKRDataList::dxBLBBrowserClick();
}

void TaskListBase::dxBLBDeleteClick()
{
    TZKRDataList::dxBLBDeleteClick();
    // Deleting needs a current row, so a closed or empty table ends here with a message.
    if (!m_table->isOpen() || m_table->isEmpty()) {
        ShowMsg(QStringLiteral("列表中无有效记录，无法执行删除操作！"), 1);
        return;
    }
    // At once, without a question.
    const data::ControlsDisabled off(m_table);
    // An edit or insert still pending is dropped first, so that the deletion starts from the
    // browse state.
    if (m_table->state() != data::MemTable::State::Browse)
        m_table->cancel();
    DeleteCurrentRow(m_table, QStringLiteral("删除任务"));
}

void TaskListBase::dxBLBFindClick()
{
    // "查询(R)" has no action of its own: the type tree queries.
    TZKRDataList::dxBLBFindClick();
}

} // namespace zelkor::client
