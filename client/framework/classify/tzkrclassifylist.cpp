// The classification tree window: one kind of CLASSIFYINFO as a tree.
#include "client/framework/classify/tzkrclassifylist.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tlogdata.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/classify/tzkrclassifyinfo.h"
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/forms/rowcommand.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHash>
#include <QHeaderView>
#include <QStyle>
#include <QIcon>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace zelkor::client {

namespace {

// An empty key sequence leaves the action without a shortcut, which is how the view, expand and
// collapse buttons are made.
QAction *listToolButton(QToolBar *bar, const char *name, const QString &text, const QKeySequence &key = {})
{
    auto *action = bar->addAction(text);
    action->setObjectName(QLatin1String(name));
    if (!key.isEmpty())
        action->setShortcut(key);
    return action;
}

// A null item gives an empty string, so an empty answer can mean either no node or a node whose
// row has no code. Callers that must tell these apart test the item itself, as selectCurrentRow
// does.
QString nodeCode(const QTreeWidgetItem *item)
{
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

} // namespace

// The position in this list is the tree column number: rebuildTree fills column n from field n.
// The header labels in buildUi must keep the same order, and PARENTCODE must stay last because
// buildUi hides the last column.
const QStringList &TZKRClassifyList::ColumnFields()
{
    static const QStringList fields = {
        QStringLiteral("CODE"),     QStringLiteral("NAME"),     QStringLiteral("PYM"),
        QStringLiteral("EXFIELD1"), QStringLiteral("EXFIELD2"), QStringLiteral("EXFIELD3"),
        QStringLiteral("EXFIELD4"), QStringLiteral("EXFIELD5"), QStringLiteral("NOTE"),
        QStringLiteral("PARENTCODE"),
    };
    return fields;
}

TZKRClassifyList::TZKRClassifyList(QWidget *parent) : TZKRForm(parent)
{
    setObjectName(QStringLiteral("TZKRClassifyList"));
    setWindowTitle(QStringLiteral("分类信息"));
    // Qt deletes the window once a close is accepted, so nobody may use a pointer to it after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    buildUi();
}

TZKRClassifyList::~TZKRClassifyList() = default;

void TZKRClassifyList::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("dxBarManager1Bar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(16, 16));
    tbAdd = listToolButton(bar, "tbAdd", QStringLiteral("增加同级(A)"), QKeySequence(Qt::CTRL | Qt::Key_A));
    tbAddSub = listToolButton(bar, "tbAddSub", QStringLiteral("增加子类(N)"), QKeySequence(Qt::CTRL | Qt::Key_N));
    tbEdt = listToolButton(bar, "tbEdt", QStringLiteral("修改(E)"), QKeySequence(Qt::CTRL | Qt::Key_E));
    tbDel = listToolButton(bar, "tbDel", QStringLiteral("删除(D)"), QKeySequence(Qt::CTRL | Qt::Key_D));
    bar->addSeparator();
    tbView = listToolButton(bar, "tbView", QStringLiteral("查看详情"));
    bar->addSeparator();
    tbExpand = listToolButton(bar, "tbExpand", QStringLiteral("全部展开"));
    tbCollapse = listToolButton(bar, "tbCollapse", QStringLiteral("折叠科目"));
    bar->addSeparator();
    tbRefresh = listToolButton(bar, "tbRefresh", QStringLiteral(" 刷新(R) "), QKeySequence(Qt::CTRL | Qt::Key_R));
    bar->addSeparator();
    tbClose = listToolButton(bar, "tbClose", QStringLiteral(" 关闭(Q) "), QKeySequence(Qt::CTRL | Qt::Key_Q));
    const std::pair<QAction *, const char *> icons[] = {
        {tbAdd, "list-add"},         {tbAddSub, "folder-new"},       {tbEdt, "document-edit"},
        {tbDel, "edit-delete"},      {tbView, "document-preview"},   {tbExpand, "expand-all"},
        {tbCollapse, "collapse-all"}, {tbRefresh, "view-refresh"},   {tbClose, "window-close"}};
    for (const auto &[action, icon] : icons)
        action->setIcon(QIcon::fromTheme(QLatin1String(icon)));
    layout->addWidget(bar);

    cxDBTreeList1 = new QTreeWidget(this);
    cxDBTreeList1->setObjectName(QStringLiteral("cxDBTreeList1"));
    cxDBTreeList1->setHeaderLabels({QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("助记码"),
                                    QStringLiteral("扩展字段1"), QStringLiteral("扩展字段2"),
                                    QStringLiteral("扩展字段3"), QStringLiteral("扩展字段4"),
                                    QStringLiteral("扩展字段5"), QStringLiteral("备注"), QStringLiteral("上级编码")});
    // With the ten fields of ColumnFields this hides column 9, the parent code.
    cxDBTreeList1->setColumnHidden(int(ColumnFields().size()) - 1, true);
    cxDBTreeList1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxDBTreeList1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxDBTreeList1->setAllColumnsShowFocus(true);
    // A double click opens the detail view (connected below), so it must not fold or unfold the
    // node as well.
    cxDBTreeList1->setExpandsOnDoubleClick(false);
    cxDBTreeList1->setSortingEnabled(true);
    // Items compare as text, so "10" would come before "9"; codes with parts of equal width, such
    // as 001 and 002, come out in numeric order.
    cxDBTreeList1->sortByColumn(0, Qt::AscendingOrder);
    layout->addWidget(cxDBTreeList1);

    ConnectAction(tbAdd, this, [this] { tbAddClick(); });
    ConnectAction(tbAddSub, this, [this] { tbAddSubClick(); });
    ConnectAction(tbEdt, this, [this] { tbEdtClick(); });
    ConnectAction(tbDel, this, [this] { tbDelClick(); });
    ConnectAction(tbView, this, [this] { tbViewClick(); });
    ConnectAction(tbExpand, this, [this] { tbExpandClick(); });
    ConnectAction(tbCollapse, this, [this] { tbCollapseClick(); });
    ConnectAction(tbRefresh, this, [this] { tbRefreshClick(); });
    ConnectAction(tbClose, this, [this] { tbCloseClick(); });
    connect(cxDBTreeList1, &QTreeWidget::itemDoubleClicked, this, [this] { RunAction([this] { tbViewClick(); }); });
    connect(cxDBTreeList1, &QTreeWidget::currentItemChanged, this,
            Guarded([this](QTreeWidgetItem *current) { treeCurrentChanged(current); }));
}

// The kind is set before the table is bound and read, because both the filter and rebuildTree
// depend on m_kind. Enter comes last, so a read that throws leaves no entry in the log.
void TZKRClassifyList::SetClassify(const QString &kind, data::MemTable *table)
{
    m_kind = kind;
    m_caption = kind;
    setWindowTitle(kind);
    bindTable(table);
    RefreshData();
    cxDBTreeList1->collapseAll();
    m_entryLog.Enter(m_caption);
}

// Leaves m_caption alone, so closeEvent still logs the name the window was entered under. A closed
// table is not opened here; it gets no filter and the tree comes out empty.
void TZKRClassifyList::ChooseKind(const QString &kind, data::MemTable *table)
{
    if (table != m_table)
        bindTable(table);
    // A row still being edited is posted while the old kind's filter is in place, before the
    // filter changes the rows shown.
    if (m_table && m_table->isOpen())
        PostIfEditing(m_table);
    m_kind = kind;
    // The remembered code belongs to the old kind. Kept, it could make showOwnKind pick a row of
    // the new kind that happens to have the same code.
    m_selectedCode.clear();
    if (m_table && m_table->isOpen())
        applyKindFilter();
    rebuildTree();
}

void TZKRClassifyList::bindTable(data::MemTable *table)
{
    // Also drops the destroyed connection of the old table; otherwise its later end would set
    // m_table to null although a new table is bound by then.
    if (m_table)
        disconnect(m_table, nullptr, this, nullptr);
    m_table = table;
    if (!m_table)
        return;
    connect(m_table, &data::MemTable::tableReset, this, &TZKRClassifyList::rebuildTree);
    connect(m_table, &data::MemTable::rowChanged, this, &TZKRClassifyList::rebuildTree);
    connect(m_table, &data::MemTable::currentRowChanged, this, &TZKRClassifyList::selectCurrentRow);
    // The window does not own the table, which may go first. The pointer then becomes null, and
    // the methods that can run afterwards test for that.
    connect(m_table, &QObject::destroyed, this, [this] { m_table = nullptr; });
}

void TZKRClassifyList::RefreshData()
{
    if (!m_table)
        return;
    // The guard lasts until the method returns, so closing, rereading and filtering fall into one
    // span with the controls disabled. It is released on an exception too.
    const data::ControlsDisabled off(m_table);
    m_table->close();
    m_table->open();
    applyKindFilter();
}

void TZKRClassifyList::applyKindFilter()
{
    // The kind tables are shared caches of CLASSIFYINFO; each shows its kind through its filter.
    m_table->setFilter(QStringLiteral(" CLASSIFY = ") + data::QuotedStr(m_kind));
    m_table->setFiltered(true);
}

// Compares the filter text literally, so it must be built exactly as in applyKindFilter, down to
// the leading space; a change to one alone would make the window think its table is always
// filtered by someone else. Needs a table that is not null.
bool TZKRClassifyList::showsOwnKind() const
{
    return m_table->filtered() && m_table->filter() == QStringLiteral(" CLASSIFY = ") + data::QuotedStr(m_kind);
}

// The row actions call this before hasRows and before they read any value, since those look only
// at the filtered rows and the table's current row.
void TZKRClassifyList::showOwnKind()
{
    // Others filter the shared table too (the tree picker, a window of
    // another kind over the same table): every action works on this kind's
    // rows, on the node the user sees selected.
    if (!m_table || !m_table->isOpen())
        return;
    // The node the user chose, also when a foreign filter emptied the tree meanwhile.
    const QString selected = cxDBTreeList1->currentItem() ? nodeCode(cxDBTreeList1->currentItem()) : m_selectedCode;
    // The filter is already right, so at most the cursor has to move to the selected node's row;
    // if it stands there, nothing is touched.
    if (showsOwnKind()) {
        if (!selected.isEmpty() && !m_table->isEmpty() &&
            m_table->value(QStringLiteral("CODE")).toString() != selected)
            m_table->locate({QStringLiteral("CODE")}, {selected});
        return;
    }
    // As in ChooseKind, a pending edit is posted before the filter changes the set of rows.
    PostIfEditing(m_table);
    applyKindFilter();
    if (!selected.isEmpty())
        m_table->locate({QStringLiteral("CODE")}, {selected});
}

// Runs at each reset or row change of the table. It remembers the open nodes by code, makes one
// item per row of this kind, links the items by PARENTCODE, then restores open nodes, column
// widths, sorting and the selection.
void TZKRClassifyList::rebuildTree()
{
    if (!m_table)
        return;
    if (m_table->isOpen() && !m_kind.isEmpty() && !showsOwnKind()) {
        // Another user (the tree picker) filtered the shared table to another
        // kind and reads it now; this window takes its kind back once that
        // reader has returned, and shows only its own rows meanwhile.
        QTimer::singleShot(0, this, [this] {
            if (m_table && m_table->isOpen() && m_table->state() == data::MemTable::State::Browse && !showsOwnKind())
                showOwnKind();
        });
    }
    // Codes are kept rather than items, because clear() below deletes the items.
    QSet<QString> expanded;
    for (QTreeWidgetItemIterator it(cxDBTreeList1); *it; ++it) {
        if ((*it)->isExpanded())
            expanded.insert(nodeCode(*it));
    }
    // While this is set, treeCurrentChanged ignores the current-item changes that clearing and
    // filling cause; without it they would move the table's cursor.
    m_rebuilding = true;
    // With sorting on, the tree would re-sort during filling; it is switched on again once
    // everything is in place.
    cxDBTreeList1->setSortingEnabled(false);
    cxDBTreeList1->clear();

    const QStringList &fields = ColumnFields();
    const int codeField = m_table->fieldIndex(QStringLiteral("CODE"));
    const int parentField = m_table->fieldIndex(QStringLiteral("PARENTCODE"));
    // A closed table, or one without the two code fields, leaves the tree empty.
    if (m_table->isOpen() && codeField >= 0 && parentField >= 0) {
        QList<QTreeWidgetItem *> items;
        QHash<QString, QTreeWidgetItem *> byCode;
        QList<QString> parents;
        const int kindField = m_table->fieldIndex(QStringLiteral("CLASSIFY"));
        for (int row = 0; row < m_table->rowCount(); ++row) {
            // Another user of the shared table may have filtered it to another kind meanwhile.
            if (kindField >= 0 && m_table->value(row, kindField).toString() != m_kind)
                continue;
            auto *item = new QTreeWidgetItem;
            for (int column = 0; column < fields.size(); ++column) {
                item->setText(column, m_table->value(row, m_table->fieldIndex(fields[column])).toString());
                item->setToolTip(column, item->text(column));
            }
            const QString code = m_table->value(row, codeField).toString();
            // nodeCode reads the code from here, independent of the text shown in the column.
            item->setData(0, Qt::UserRole, code);
            items.append(item);
            parents.append(m_table->value(row, parentField).toString());
            // With duplicate codes the first row gets the children. Empty codes stay out of the
            // map, so a row with an empty PARENTCODE finds no parent and goes to the top level.
            if (!code.isEmpty() && !byCode.contains(code))
                byCode.insert(code, item);
        }
        // Linking is a second pass because a child's row may come before its parent's. A parent
        // code without a row gives null, so that row goes to the top level too.
        for (int i = 0; i < items.size(); ++i) {
            QTreeWidgetItem *parent = byCode.value(parents[i]);
            // A row that would become its own ancestor stays at the top level.
            for (QTreeWidgetItem *up = parent; up; up = up->parent()) {
                // Example: A names B as parent and B names A. A is placed under B first; for B the
                // walk goes from A up to B itself, so B stays on top with A below it. A row naming
                // itself is caught at the first step.
                if (up == items[i]) {
                    parent = nullptr;
                    break;
                }
            }
            if (parent)
                parent->addChild(items[i]);
        }
        // Only the roots are added, each bringing its whole subtree along.
        for (QTreeWidgetItem *item : items) {
            if (!item->parent())
                cxDBTreeList1->addTopLevelItem(item);
        }
        const QStyle *style = cxDBTreeList1->style();
        const QIcon icons[] = {style->standardIcon(QStyle::SP_DirHomeIcon), style->standardIcon(QStyle::SP_DirIcon),
                               style->standardIcon(QStyle::SP_FileIcon)};
        // The image depends on parent and children, so it can be chosen only after all items are
        // linked.
        for (QTreeWidgetItemIterator it(cxDBTreeList1); *it; ++it) {
            (*it)->setIcon(0, icons[cxDBTreeList1GetNodeImageIndex(*it)]);
            if (expanded.contains(nodeCode(*it)))
                (*it)->setExpanded(true);
        }
    }
    // The code column fits the deepest code with its indentation, the name
    // column the longest name.
    cxDBTreeList1->expandAll();
    // Measured with all nodes open, as closed branches would not count towards the width; the loop
    // below then folds back what was closed before.
    cxDBTreeList1->resizeColumnToContents(0);
    cxDBTreeList1->resizeColumnToContents(1);
    // Adds 8 pixels but keeps at least 120: a fitted width of 90 gives 120, one of 200 gives 208.
    cxDBTreeList1->setColumnWidth(1, std::max(cxDBTreeList1->columnWidth(1) + 8, 120));
    for (QTreeWidgetItemIterator it(cxDBTreeList1); *it; ++it)
        (*it)->setExpanded(expanded.contains(nodeCode(*it)));
    cxDBTreeList1->setColumnWidth(0, std::max(cxDBTreeList1->columnWidth(0) + 16, 120));
    cxDBTreeList1->setSortingEnabled(true);
    // Sorts by the column and direction the header still shows, so a user's own choice survives
    // the rebuild.
    cxDBTreeList1->sortByColumn(cxDBTreeList1->header()->sortIndicatorSection(),
                                cxDBTreeList1->header()->sortIndicatorOrder());
    m_rebuilding = false;
    selectCurrentRow();
}

// Carries the table's cursor into the tree; treeCurrentChanged carries the user's choice the other
// way. If no node has the code, the selection stays as it is.
void TZKRClassifyList::selectCurrentRow()
{
    if (!m_table || !m_table->isOpen() || m_table->isEmpty())
        return;
    const QString code = m_table->value(m_table->currentRow(), m_table->fieldIndex(QStringLiteral("CODE"))).toString();
    // The item is tested as well because without a current item nodeCode gives an empty string,
    // which would equal the empty code of a row.
    if (nodeCode(cxDBTreeList1->currentItem()) == code && cxDBTreeList1->currentItem())
        return;
    for (QTreeWidgetItemIterator it(cxDBTreeList1); *it; ++it) {
        if (nodeCode(*it) == code) {
            // The flag keeps treeCurrentChanged from answering this change. Its former value is
            // put back instead of false, so a call during a rebuild would not end that rebuild's
            // protection.
            const bool wasRebuilding = m_rebuilding;
            m_rebuilding = true;
            cxDBTreeList1->setCurrentItem(*it);
            m_rebuilding = wasRebuilding;
            return;
        }
    }
}

// Acts only while the table is in Browse state, so choosing a node never pulls the cursor off a
// row being edited. The currentRowChanged that locate may cause ends in selectCurrentRow, which
// finds the node already current and stops.
void TZKRClassifyList::treeCurrentChanged(QTreeWidgetItem *item)
{
    if (m_rebuilding || !item || !m_table || m_table->state() != data::MemTable::State::Browse)
        return;
    m_selectedCode = nodeCode(item);
    m_table->locate({QStringLiteral("CODE")}, {m_selectedCode});
}

// The result indexes the icon array in rebuildTree (home, folder, file). A top-level node without
// children still gets 0.
int TZKRClassifyList::cxDBTreeList1GetNodeImageIndex(const QTreeWidgetItem *node) const
{
    if (!node->parent())
        return 0;
    return node->childCount() > 0 ? 1 : 2;
}

bool TZKRClassifyList::hasRows() const
{
    return m_table && m_table->isOpen() && !m_table->isEmpty();
}

// Looks only at the rows the filter lets through, so showOwnKind must have run. An empty code has
// no children here: rows with an empty PARENTCODE are top-level rows.
bool TZKRClassifyList::hasChildren(const QString &code) const
{
    const int parentField = m_table->fieldIndex(QStringLiteral("PARENTCODE"));
    for (int row = 0; row < m_table->rowCount(); ++row) {
        if (!code.isEmpty() && m_table->value(row, parentField).toString() == code)
            return true;
    }
    return false;
}

// On row 001002 below 001, a sibling gets 001 as its parent code and a child gets 001002. In an
// empty list both give an empty parent code, that is, a top-level row.
void TZKRClassifyList::addRow(bool child)
{
    RequireRight(QStringLiteral("9001"));
    showOwnKind();
    QString parentCode;
    if (hasRows())
        parentCode = m_table->value(child ? QStringLiteral("CODE") : QStringLiteral("PARENTCODE")).toString();
    openEditor(TZKRClassifyInfo::ModeAdd, QString(), parentCode);
}

void TZKRClassifyList::tbAddClick()
{
    addRow(false);
}

void TZKRClassifyList::tbAddSubClick()
{
    addRow(true);
}

void TZKRClassifyList::tbEdtClick()
{
    RequireRight(QStringLiteral("9002"));
    showOwnKind();
    if (!hasRows()) {
        ShowMsg(QStringLiteral("列表中无有效记录，无法执行修改操作！"), 1);
        return;
    }
    openEditor(TZKRClassifyInfo::ModeEdit, m_table->value(QStringLiteral("CODE")).toString(),
               m_table->value(QStringLiteral("PARENTCODE")).toString());
}

// Reached from the button and from a double click in the tree. Unlike adding, editing and
// deleting, it asks for no right.
void TZKRClassifyList::tbViewClick()
{
    showOwnKind();
    if (!hasRows()) {
        ShowMsg(QStringLiteral("列表中无有效记录，无法查看数据详情！"), 1);
        return;
    }
    openEditor(TZKRClassifyInfo::ModeView, m_table->value(QStringLiteral("CODE")).toString(),
               m_table->value(QStringLiteral("PARENTCODE")).toString());
}

void TZKRClassifyList::tbDelClick()
{
    RequireRight(QStringLiteral("9003"));
    showOwnKind();
    if (!hasRows()) {
        ShowMsg(QStringLiteral("列表中无有效记录，无法执行删除操作！"), 1);
        return;
    }
    // Holds on to the row picked at this moment. The question below waits for the user, and the
    // table may change meanwhile, so Current() is asked again after the answer and before anything
    // is deleted.
    const ChosenRow chosen(m_table, QStringLiteral("CODE"));
    if (!chosen.Current())
        return;
    // Deleting a parent would leave its children with a PARENTCODE that no row has, and
    // rebuildTree would show them at the top level.
    if (hasChildren(m_table->value(QStringLiteral("CODE")).toString())) {
        ShowMsg(QStringLiteral("当前数据含有下级信息，请先进行删除子信息操作！"), 1);
        return;
    }
    if (!ShowQuestion(QStringLiteral("您确定要删除当前记录吗？")) || !chosen.Current())
        return;
    try {
        // The guard lives inside the try block, so after an exception it is released before the
        // catch block cancels the changes and reports.
        const data::ControlsDisabled off(m_table);
        m_table->deleteCurrent();
        m_table->post();
        SaveTablesIn(SaveContext(this), {m_table});
    } catch (const std::exception &e) {
        // Takes back the local deletion, so the shared table does not keep a change whose saving
        // failed.
        m_table->cancelPendingChanges();
        ReportFailure(QStringLiteral("删除分类"), e, QStringLiteral("删除失败，请检查后重试！"));
        return;
    }
    ShowMsg(QStringLiteral("删除成功！"), 1);
}

void TZKRClassifyList::tbExpandClick()
{
    cxDBTreeList1->expandAll();
}

void TZKRClassifyList::tbCollapseClick()
{
    cxDBTreeList1->collapseAll();
}

void TZKRClassifyList::tbRefreshClick()
{
    try {
        RefreshData();
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("刷新分类列表"), e, FailureAudience::User);
    }
    // Runs after a failed refresh too, on whatever the tree shows then.
    cxDBTreeList1->collapseAll();
}

void TZKRClassifyList::tbCloseClick()
{
    CloseHostedWindow(this);
}

// The editor works on this window's own table, so its changes come back through the signals
// connected in bindTable. An added row passes an empty code, which the editor assigns on saving.
void TZKRClassifyList::openEditor(int mode, const QString &code, const QString &parentCode)
{
    if (!FrmClassifyInfo)
        FrmClassifyInfo = new TZKRClassifyInfo(nullptr);
    // Takes sole ownership (the editor has no Qt parent), so it is deleted however this method is
    // left, also by an exception from exec().
    std::unique_ptr<TZKRClassifyInfo> editor(FrmClassifyInfo);
    editor->setWindowTitle(m_kind + QStringLiteral("信息"));
    editor->SetClassify(m_kind);
    editor->SetCode(code);
    editor->SetParentCode(parentCode);
    editor->SetMode(mode);
    editor->SetTable(m_table);
    editor->exec();
    // Its destructor clears the global.
}

void TZKRClassifyList::closeEvent(QCloseEvent *event)
{
    // Uses the caption given to Enter, not m_kind, which ChooseKind may have changed since.
    m_entryLog.Leave(m_caption);
    TZKRForm::closeEvent(event);
}

} // namespace zelkor::client
