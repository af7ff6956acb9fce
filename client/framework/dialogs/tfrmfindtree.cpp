// The tree picker of departments and classification kinds.
#include "client/framework/data/actionguard.h"
#include "client/framework/dialogs/tfrmfindtree.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/press.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "common/messagebox.h"
#include "platform/data/dataerror.h"
#include "platform/data/memtable.h"
#include "platform/data/memtablemodel.h"
#include "platform/data/sqltext.h"
#include "platform/data/tablestream.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace zelkor::client {

namespace {

// Set by the constructor and cleared by the destructor; SelectFromTree reads it to refuse a second
// picker while one is alive.
TFrmFindTree *findTreeInstance = nullptr;

// The key of a tree row, kept on its name item.
constexpr int kFindTreeKeyRole = Qt::UserRole + 1;

// The order must match the header labels and the item list built in rebuildTree.
enum FindTreeColumn { kFindTreeNameColumn = 0, kFindTreePymColumn = 1, kFindTreeIdColumn = 2 };

// The node a person chose in the tree picker (its key and the names shown), kept by the press that showed it.
struct ChosenNode {
    QString code;
    QString names;
};
const ChoiceKey<WindowAnswer<ChosenNode>> kChosenInTree {"选择树.所选节点"};

// The rows the table shows now (its filter applied), as a table stream of its data fields.
QByteArray visibleRowsStream(const data::MemTable &table)
{
    data::FieldList fields;
    QList<int> dataFields;
    for (int i = 0; i < table.fields().size(); ++i) {
        // Client-only fields are left out, and dataFields keeps the positions of the others: with
        // the second of three fields client-only it holds 0 and 2. The loop below uses it to pick
        // the matching values, so the values line up with the declared fields.
        if (!table.fields()[i].has(data::FieldClientOnly)) {
            fields.append(table.fields()[i]);
            dataFields.append(i);
        }
    }
    QByteArray stream;
    data::TableStreamWriter writer([&stream](const QByteArray &chunk) { stream.append(chunk); });
    writer.beginTable(table.logicalName(), fields);
    for (int r = 0; r < table.rowCount(); ++r) {
        const data::Row values = table.rowValues(r);
        data::Row row;
        row.reserve(dataFields.size());
        for (int i : std::as_const(dataFields))
            row.append(values[i]);
        writer.addRow(row);
    }
    writer.finish();
    return stream;
}

// A negative field means the table has no field of that name; the cell then stays empty instead of
// failing.
QString findTreeText(const data::MemTable *table, int row, int field)
{
    if (field < 0)
        return {};
    return data::MemTableModel::displayText(table->value(row, field), table->fields()[field].type);
}

// Whether following the parent keys up from parentKey comes back to key.
bool findTreeChainReaches(const QHash<QString, QString> &parentOf, const QString &parentKey, const QString &key)
{
    QString at = parentKey;
    for (int steps = 0; steps <= parentOf.size(); ++steps) {
        if (at == key)
            return true;
        const auto it = parentOf.constFind(at);
        if (it == parentOf.constEnd())
            return false;
        at = it.value();
    }
    return true;
}

} // namespace

TFrmFindTree::TFrmFindTree(QWidget *parent)
    : TZKRForm(parent)
{
    findTreeInstance = this;
    setObjectName(QStringLiteral("FrmFindTree"));
    setWindowTitle(QStringLiteral("选择"));
    setBorderStyle(BorderStyle::Dialog);
    resize(417, 347);

    lblFind = new QLabel(QStringLiteral("查找(&P)"), this);
    lblFind->setObjectName(QStringLiteral("Label1"));
    CxEdtFind = new QLineEdit(this);
    CxEdtFind->setObjectName(QStringLiteral("CxEdtFind"));
    lblFind->setBuddy(CxEdtFind);
    Label2 = new QLabel(QStringLiteral("提示:按ctrl键可多选"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setVisible(false);
    btnSelect = new QPushButton(QStringLiteral("选择(&S)"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    // Enter in the find box picks the current row.
    btnSelect->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    m_model = new QStandardItemModel(this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("助记码"), QStringLiteral("ID")});
    TreeList = new QTreeView(this);
    TreeList->setObjectName(QStringLiteral("TreeList"));
    TreeList->setModel(m_model);
    TreeList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeList->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeList->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeList->setUniformRowHeights(true);
    TreeList->setColumnWidth(kFindTreeNameColumn, 250);
    TreeList->setColumnWidth(kFindTreePymColumn, 150);
    TreeList->setColumnHidden(kFindTreeIdColumn, true);
    TreeList->header()->setStretchLastSection(false);

    dtTreeList = new data::MemTable(this);
    dtTreeList->setObjectName(QStringLiteral("dtTreeList"));
    dtTreeList->setLogChanges(false);

    auto *top = new QHBoxLayout;
    top->addWidget(lblFind);
    top->addWidget(CxEdtFind, 1);
    top->addWidget(Label2);
    top->addWidget(btnSelect);
    top->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(TreeList, 1);

    connect(CxEdtFind, &QLineEdit::textChanged, this, Guarded(this, &TFrmFindTree::CxEdtFindPropertiesChange));
    CxEdtFind->installEventFilter(this);
    connect(btnSelect, &QPushButton::clicked, this, Guarded(this, &TFrmFindTree::btnSelectClick));
    connect(btnCancel, &QPushButton::clicked, this, Guarded(this, &TFrmFindTree::btnCancelClick));
    connect(TreeList, &QTreeView::doubleClicked, this, Guarded(this, &TFrmFindTree::btnSelectClick));
    // setModel gives the view a new selection model, so this connection has to come after it and
    // would be lost if another model were set.
    connect(TreeList->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TFrmFindTree::trackSelection);
}

TFrmFindTree::~TFrmFindTree()
{
    if (findTreeInstance == this)
        findTreeInstance = nullptr;
}

TFrmFindTree *TFrmFindTree::Instance()
{
    return findTreeInstance;
}

void TFrmFindTree::LoadTree(data::MemTable *table, const QString &kind, const QString &filter,
                            const QString &pymField, const QString &nameField, const QString &parentField,
                            const QString &keyField)
{
    setWindowTitle(QStringLiteral("选择[") + kind + QLatin1Char(']'));
    // The field names are kept because rebuildTree, the find box and holdsKey look them up later,
    // long after this call.
    m_keyField = keyField;
    m_parentField = parentField;
    m_nameField = nameField;
    m_pymField = pymField;
    // Only departments allow several rows; the hint about Ctrl appears with them.
    m_multiSelect = kind == QStringLiteral("部门信息");
    Label2->setVisible(m_multiSelect);
    TreeList->setSelectionMode(m_multiSelect ? QAbstractItemView::ExtendedSelection
                                             : QAbstractItemView::SingleSelection);

    {
        const data::ControlsDisabled offTable(table);
        const data::ControlsDisabled offList(dtTreeList);
        table->refresh();
        table->setFilter(filter);
        // A blank filter is switched off as well as set, so that a filter left on the table by an
        // earlier call no longer hides rows. Two kinds share dtOfficeTypeList, so each call has to
        // put its own filter in place before the rows are copied.
        table->setFiltered(!filter.trimmed().isEmpty());
        const QByteArray stream = visibleRowsStream(*table);
        // A filter typed in the find box belongs to the old rows and would hide some of the new
        // ones.
        dtTreeList->setFiltered(false);
        dtTreeList->setLogicalName(table->logicalName());
        dtTreeList->loadFromStream(stream);
    }
    rebuildTree();
}

// Builds the tree in two passes: the first creates the items of each row and indexes them by key,
// the second hangs them under their parents. A child that comes before its parent in the table is
// therefore still nested. Runs after each load and each change of the find text.
void TFrmFindTree::rebuildTree()
{
    m_model->removeRows(0, m_model->rowCount());
    // Has to be emptied before the first row is selected at the end, since trackSelection then
    // records that row as the first entry.
    m_selectionOrder.clear();
    if (!dtTreeList->isOpen())
        return;
    const int keyIndex = dtTreeList->fieldIndex(m_keyField);
    const int parentIndex = dtTreeList->fieldIndex(m_parentField);
    const int nameIndex = dtTreeList->fieldIndex(m_nameField);
    const int pymIndex = dtTreeList->fieldIndex(m_pymField);

    struct Node {
        QString key;
        QString parentKey;
        QList<QStandardItem *> items;
    };
    const QIcon topIcon = style()->standardIcon(QStyle::SP_ComputerIcon);
    QIcon childIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    childIcon.addPixmap(style()->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16), QIcon::Selected);

    QList<Node> nodes;
    QHash<QString, QStandardItem *> itemOfKey;
    QHash<QString, QString> parentOf;
    for (int r = 0; r < dtTreeList->rowCount(); ++r) {
        Node node{findTreeText(dtTreeList, r, keyIndex), findTreeText(dtTreeList, r, parentIndex), {}};
        auto *name = new QStandardItem(findTreeText(dtTreeList, r, nameIndex));
        name->setToolTip(name->text());
        // The key travels with the name item, so keyOf can read it without going back to the
        // table.
        name->setData(node.key, kFindTreeKeyRole);
        node.items = {name, new QStandardItem(findTreeText(dtTreeList, r, pymIndex)), new QStandardItem(node.key)};
        // When a key occurs twice, the first row keeps it and receives the children.
        if (!itemOfKey.contains(node.key)) {
            itemOfKey.insert(node.key, name);
            parentOf.insert(node.key, node.parentKey);
        }
        nodes.append(node);
    }
    // A row whose parent is not shown (or whose parents lead back to it) stands at the top.
    for (const Node &node : std::as_const(nodes)) {
        QStandardItem *parent = itemOfKey.value(node.parentKey);
        // Three conditions put a row below another: the parent is present, this row is the one
        // registered for its key, and its chain of parents neither returns to it nor runs in a
        // loop. A second row with the same key fails the middle one and stands at the top. Without
        // the last one, rows that are each other's parents would hang only on each other and never
        // reach the model.
        const bool nested = parent && itemOfKey.value(node.key) == node.items.first()
                            && !findTreeChainReaches(parentOf, node.parentKey, node.key);
        node.items.first()->setIcon(nested ? childIcon : topIcon);
        // Appending hands the items over to the model, which frees them when the rows are removed.
        if (nested)
            parent->appendRow(node.items);
        else
            m_model->appendRow(node.items);
    }
    TreeList->expandAll();
    // Whole names, however deep: the name column grows and the tree scrolls sideways.
    TreeList->resizeColumnToContents(kFindTreeNameColumn);
    TreeList->setColumnWidth(kFindTreeNameColumn, std::max(250, TreeList->columnWidth(kFindTreeNameColumn)));
    // A row is current right after each rebuild, so typing a find text and pressing Enter picks
    // the first row shown.
    if (m_model->rowCount() > 0)
        TreeList->selectionModel()->setCurrentIndex(m_model->index(0, kFindTreeNameColumn),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Keeps m_selectionOrder in step with the view, because the selection model does not report the
// order in which rows were picked. A selected row arrives as one index per column, so only the
// name column is counted; otherwise a row would be listed several times.
void TFrmFindTree::trackSelection(const QItemSelection &selected, const QItemSelection &deselected)
{
    for (const QModelIndex &index : deselected.indexes()) {
        if (index.column() == kFindTreeNameColumn)
            m_selectionOrder.removeAll(QPersistentModelIndex(index));
    }
    for (const QModelIndex &index : selected.indexes()) {
        if (index.column() == kFindTreeNameColumn && !m_selectionOrder.contains(QPersistentModelIndex(index)))
            m_selectionOrder.append(QPersistentModelIndex(index));
    }
}

// The index may lie in any column of the row, but only the name item carries the key.
QString TFrmFindTree::keyOf(const QModelIndex &index) const
{
    return index.siblingAtColumn(kFindTreeNameColumn).data(kFindTreeKeyRole).toString();
}

// An empty code is never held, and a missing key field also gives false because the loop then does
// not start. Only the rows left by the current filter are searched.
bool TFrmFindTree::holdsKey(const QString &code) const
{
    if (code.isEmpty() || !dtTreeList->isOpen())
        return false;
    const int field = dtTreeList->fieldIndex(m_keyField);
    for (int row = 0; field >= 0 && row < dtTreeList->rowCount(); ++row) {
        if (dtTreeList->value(row, field).toString() == code)
            return true;
    }
    return false;
}

// The first function shows the dialog, the second turns its result into the answer to keep
// (nothing for a cancel), and the third applies a kept answer without showing the dialog.
int TFrmFindTree::exec()
{
    return ShowOncePerPress<ChosenNode>(
        kChosenInTree, [this] { return TZKRForm::exec(); },
        [this](int result) -> std::optional<ChosenNode> {
            if (result != QDialog::Accepted)
                return std::nullopt;
            return ChosenNode {m_code, m_names};
        },
        [this](const ChosenNode &chosen) {
            // The tree may have been read anew since the choice was made; a key that is gone makes
            // the kept answer unusable.
            if (!holdsKey(chosen.code))
                return false;
            // btnSelectClick does not run in this case, so the results it would have set, and the
            // dialog's result code, are set here.
            m_code = chosen.code;
            m_names = chosen.names;
            setResult(QDialog::Accepted);
            return true;
        });
}

int TFrmFindTree::TreeListGetNodeImageIndex(const QModelIndex &index) const
{
    if (!index.parent().isValid())
        return 0;
    // Selection is asked on the name column, so the answer is the same whichever column the index
    // is in.
    return TreeList->selectionModel()->isSelected(index.siblingAtColumn(kFindTreeNameColumn)) ? 2 : 1;
}

// Does nothing, and leaves the dialog open, when no row is shown or none is current. Names follow
// the order of selection: selecting B and then adding A with Ctrl gives "B,A", while m_code holds
// only the key of the current row.
void TFrmFindTree::btnSelectClick()
{
    if (!dtTreeList->isOpen() || dtTreeList->isEmpty())
        return;
    const QModelIndex current = TreeList->currentIndex();
    if (!current.isValid())
        return;
    m_code = keyOf(current);
    m_names = current.siblingAtColumn(kFindTreeNameColumn).data().toString();
    if (m_multiSelect) {
        QStringList names;
        for (const QPersistentModelIndex &index : std::as_const(m_selectionOrder)) {
            if (index.isValid() && TreeList->selectionModel()->isSelected(index))
                names.append(index.data().toString());
        }
        // With no row selected, the name of the current row set above stays.
        if (!names.isEmpty())
            m_names = names.join(QLatin1Char(','));
    }
    accept();
}

void TFrmFindTree::btnCancelClick()
{
    // Closing a visible dialog rejects it, so exec does not return Accepted.
    close();
}

// Runs at each change of the text and filters only the copy in dtTreeList, so typing reads nothing
// from the data module's table. A match whose parent does not match moves to the top level.
void TFrmFindTree::CxEdtFindPropertiesChange()
{
    if (!dtTreeList->isOpen())
        return;
    const QString t = CxEdtFind->text().trimmed();
    try {
        if (t.isEmpty()) {
            dtTreeList->setFiltered(false);
        } else {
            // With "ab" the name is compared with %ab% and the code field with %AB%: only the
            // second is put in upper case. QuotedStr keeps a quote typed by the user inside the
            // text literal.
            dtTreeList->setFilter(QStringLiteral(" ((") + m_nameField + QStringLiteral(" Like ")
                                  + data::QuotedStr(QLatin1Char('%') + t + QLatin1Char('%'))
                                  + QStringLiteral(") Or (") + m_pymField + QStringLiteral(" Like ")
                                  + data::QuotedStr(QLatin1Char('%') + t.toUpper() + QLatin1Char('%'))
                                  + QStringLiteral(")) "));
            dtTreeList->setFiltered(true);
        }
    } catch (const data::DataError &) {
        // A text the filter cannot take shows all rows instead of raising an error while the user
        // is typing.
        dtTreeList->setFiltered(false);
    }
    rebuildTree();
    // Nothing matched: the whole text is selected, so the next key typed replaces it.
    if (!t.isEmpty() && dtTreeList->isEmpty()) {
        CxEdtFind->setFocus();
        CxEdtFind->selectAll();
    }
}

void TFrmFindTree::showEvent(QShowEvent *event)
{
    TZKRForm::showEvent(event);
    CxEdtFind->setFocus();
}

// Down leads from the find box into the tree, where rebuildTree has already made the first row
// current. The event is not swallowed but goes on to the base class.
bool TFrmFindTree::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == CxEdtFind && event->type() == QEvent::KeyRelease
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down)
        TreeList->setFocus();
    return TZKRForm::eventFilter(watched, event);
}

bool SelectFromTree(const QString &kind, QString &names, QString &codes)
{
    // Happens before each early return, so codes is empty whenever the result is false, while
    // names changes only on OK.
    codes.clear();
    if (TFrmFindTree::Instance())
        return false;
    // The kinds and the data module's tables they are picked from.
    struct TreeSource {
        const char16_t *kind;
        const char *table;
    };
    // Office and suggestion kinds share one table and are told apart only by the CLASSIFY filter
    // below.
    static const TreeSource sources[] = {
        {u"部门信息", "dtDeptInfo"},         {u"客户分类", "dtClientKindList"},
        {u"地区编码", "dtRegionList"},       {u"行业分类", "dtIndustryKindList"},
        {u"客户来源", "dtClientFromList"},   {u"文档类别", "dtDocTypeList"},
        {u"办公类别", "dtOfficeTypeList"},   {u"建议类别", "dtOfficeTypeList"},
        {u"知识类别", "dtThesaurusType"},
    };
    // The unique_ptr frees the picker on each way out, which also clears Instance() for the next
    // call.
    auto picker = std::make_unique<TFrmFindTree>();
    // The picker is already registered while these events are handled, so a SelectFromTree started
    // by one of them returns false.
    QApplication::processEvents();
    try {
        for (const TreeSource &source : sources) {
            if (kind != QString::fromUtf16(source.kind))
                continue;
            data::MemTable *table = DM ? DM->Table(QLatin1String(source.table)) : nullptr;
            // Without a table nothing is loaded, and the same holds for a kind that is not in the
            // list. The picker still opens, but empty, and btnSelectClick does nothing until the
            // user cancels.
            if (!table)
                break;
            if (table == DM->dtDeptInfo)
                CurrentDepartments();  // departments made since the last read are offered too
            // Departments have field names of their own and are offered unfiltered; the other
            // kinds share one set of field names and show only the rows whose CLASSIFY equals the
            // kind.
            if (kind == QStringLiteral("部门信息"))
                picker->LoadTree(table, kind, QString(), QStringLiteral("DEPTPYM"), QStringLiteral("DEPTNAME"),
                                 QStringLiteral("DEPTPARENT"), QStringLiteral("DEPTID"));
            else
                picker->LoadTree(table, kind, QStringLiteral(" CLASSIFY =") + data::QuotedStr(kind),
                                 QStringLiteral("PYM"), QStringLiteral("NAME"), QStringLiteral("PARENTCODE"),
                                 QStringLiteral("CODE"));
            break;
        }
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("读取") + kind, error, FailureAudience::User);
        // A failed read ends here, after the report, without showing the picker.
        return false;
    }
    if (picker->exec() != QDialog::Accepted)
        return false;
    // The results are copied out while the picker still exists; it is destroyed on return.
    names = picker->Names();
    codes = picker->Code();
    return true;
}

} // namespace zelkor::client
