// Grid, tree and combo helpers of the client's windows.
#include "client/framework/grid/gridhelpers.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "platform/data/dataerror.h"
#include "platform/data/memtable.h"
#include "platform/data/memtablemodel.h"
#include "platform/data/sqltext.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace zelkor::client {

namespace {


// ---- Trees ----

void appendTreeListItem(QString &list, const QString &item)
{
    // The comma goes before an item and only when the list already holds text, so a list the
    // caller has begun is carried on correctly and never ends in a comma.
    if (!list.isEmpty())
        list += QLatin1Char(',');
    list += item;
}

// Mode 0 adds quoted values, ready for an SQL In list such as 'A','B'; mode 1 adds them bare, as
// A,B. Any other mode adds nothing, though the tree is still walked.
void appendTreeValue(QString &list, const QString &value, int mode)
{
    if (mode == 0)
        appendTreeListItem(list, data::QuotedStr(value));
    else if (mode == 1)
        appendTreeListItem(list, value);
}

// Puts the node before its children, depth first. Mode 0 reads column 0 and the other modes column
// 1; children are always reached through column 0, where tree models hang them.
void collectIndexSubtree(const QModelIndex &node, QString &list, int mode)
{
    appendTreeValue(list, node.siblingAtColumn(mode == 0 ? 0 : 1).data().toString(), mode);
    const QAbstractItemModel *model = node.model();
    const int children = model->rowCount(node);
    for (int r = 0; r < children; ++r)
        collectIndexSubtree(model->index(r, 0, node), list, mode);
}

void collectItemSubtree(const QTreeWidgetItem *node, QString &list, int mode)
{
    appendTreeValue(list, node->text(mode == 0 ? 0 : 1), mode);
    for (int i = 0; i < node->childCount(); ++i)
        collectItemSubtree(node->child(i), list, mode);
}

// Returns null after the last sibling, because child() and topLevelItem() give null for an index
// past the end. An item that is in no tree and has no parent has no siblings. The const_cast is
// there only because the Qt lookups take a non-const pointer; nothing is changed.
const QTreeWidgetItem *nextSiblingItem(const QTreeWidgetItem *item)
{
    if (const QTreeWidgetItem *parent = item->parent()) {
        const int at = parent->indexOfChild(const_cast<QTreeWidgetItem *>(item));
        return parent->child(at + 1);
    }
    const QTreeWidget *tree = item->treeWidget();
    if (!tree)
        return nullptr;
    return tree->topLevelItem(tree->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item)) + 1);
}

// One row of a tree level, read before the next level changes the filter.
struct TreeLevelRow {
    QString key;
    QString parentKey;
    QString name;
    QString extra;
};

// A negative index stands for a field that was not asked for or not found, and reads as empty
// text. fillTreeLevel relies on this for its optional extra field.
QString gridFieldText(const data::MemTable *table, int row, int field)
{
    if (field < 0)
        return {};
    return data::MemTableModel::displayText(table->value(row, field), table->fields()[field].type);
}

// Counts the node itself, so null gives 0, a top-level node 1 and its child 2. Seen from a parent,
// the result is the zero-based level of the children about to be added.
int treeNodeDepth(const QTreeWidgetItem *node)
{
    int depth = 0;
    for (const QTreeWidgetItem *p = node; p; p = p->parent())
        ++depth;
    return depth;
}

struct TreeFillRequest {
    QTreeWidget *tree;
    data::MemTable *table;
    QString keyField, parentField, nameField, extraFilter, extraField;
    bool withData;
};

// Adds the rows whose parent field equals parentValue below parentNode, then calls itself with
// each row's key as the next parentValue. All levels share one table and one filter, so a call
// leaves the filter at its deepest level; FillTreeView puts the caller's filter back.
void fillTreeLevel(const TreeFillRequest &request, QTreeWidgetItem *parentNode, const QString &parentValue,
                   QSet<QString> &ancestors)
{
    data::MemTable *table = request.table;
    // With parentField PID and parentValue 01 the filter reads PID='01', followed by " And " and
    // the extra condition if there is one. The extra condition holds at every level, so a row it
    // hides takes its whole branch with it.
    QString filter = request.parentField + QLatin1Char('=') + data::QuotedStr(parentValue);
    if (!request.extraFilter.isEmpty())
        filter += QStringLiteral(" And ") + request.extraFilter;
    table->setFilter(filter);
    table->setFiltered(true);

    const int keyIndex = table->fieldIndex(request.keyField);
    const int parentIndex = table->fieldIndex(request.parentField);
    const int nameIndex = table->fieldIndex(request.nameField);
    const int extraIndex = request.extraField.isEmpty() ? -1 : table->fieldIndex(request.extraField);
    // The level is copied out as text because the recursive call below sets another filter on the
    // same table, and row numbers read before it would then point at other rows.
    QList<TreeLevelRow> rows;
    for (int r = 0; r < table->rowCount(); ++r)
        rows.append({gridFieldText(table, r, keyIndex), gridFieldText(table, r, parentIndex), gridFieldText(table, r, nameIndex),
                     gridFieldText(table, r, extraIndex)});

    const int depth = treeNodeDepth(parentNode); // 0 for top-level nodes
    // Top-level nodes get image 0, the next level 1 and everything deeper 2. The selected image is
    // 0 at the top and 3 below it.
    const int image = std::min(depth, 2);
    const int selectedImage = depth == 0 ? 0 : 3;
    for (const TreeLevelRow &row : std::as_const(rows)) {
        // A row among its own ancestors would recurse without end.
        if (ancestors.contains(row.key))
            continue;
        auto *node = parentNode ? new QTreeWidgetItem(parentNode) : new QTreeWidgetItem(request.tree);
        node->setText(0, row.name);
        node->setToolTip(0, row.name);  // a name longer than the tree is wide is read here whole
        node->setData(0, TreeImageRole, image);
        node->setData(0, TreeSelectedImageRole, selectedImage);
        // The payload also lets a later FillTreeView start from this node and know its key as an
        // ancestor.
        if (request.withData)
            TTreeInfo{row.key, row.parentKey, row.name, row.extra}.attachTo(node);
        // The key is in the set only while its own branch is being built, so the same key may
        // still appear in another branch. Say A has parent B and B has parent A, and the fill
        // starts at parent value A: B is added, A below it, and then B is skipped.
        ancestors.insert(row.key);
        fillTreeLevel(request, node, row.key, ancestors);
        ancestors.remove(row.key);
    }
}

// ---- Required fields ----

// The text a required editor holds, or nullopt for a control the check does not know.
std::optional<QString> requiredEditorText(const QWidget *edit)
{
    if (auto *line = qobject_cast<const QLineEdit *>(edit))
        return line->text();
    if (auto *combo = qobject_cast<const QComboBox *>(edit))
        return combo->currentText();
    if (auto *memo = qobject_cast<const QPlainTextEdit *>(edit))
        return memo->toPlainText();
    if (auto *rich = qobject_cast<const QTextEdit *>(edit))
        return rich->toPlainText();
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(edit)) {
        // A date or number editor shows "no value" as its special value text.
        const QString text = spin->text();
        // Returned as empty text and not as nullopt, so that CheckRequiredFields treats the editor
        // as unfilled and does not pass over it.
        if (!spin->specialValueText().isEmpty() && text == spin->specialValueText())
            return QString();
        return text;
    }
    return std::nullopt;
}

// Turns a form label into the name shown in the warning: "* 客户 名称：" becomes "客户名称". Spaces inside
// the text go too, since labels may be padded with them.
QString requiredFieldCaption(QString label)
{
    label.remove(QLatin1Char('*'));
    label.remove(QChar(0xFF1A)); // full-width colon
    label.remove(QLatin1Char(':'));
    label.removeIf([](QChar ch) { return ch.isSpace(); });
    return label;
}

// A numeric "tag" property on the editor names its page directly and wins if it is a valid page
// index. Otherwise the page that contains the editor is looked up; if none does, the current page
// stays.
void showRequiredPage(QTabWidget *pages, QWidget *edit)
{
    bool tagged = false;
    const int tag = edit->property("tag").toInt(&tagged);
    if (tagged && tag >= 0 && tag < pages->count()) {
        pages->setCurrentIndex(tag);
        return;
    }
    for (int i = 0; i < pages->count(); ++i) {
        if (pages->widget(i)->isAncestorOf(edit)) {
            pages->setCurrentIndex(i);
            return;
        }
    }
}


} // namespace


// ---- Files ----

QString FormatFileSize(qint64 bytes)
{
    // Kilobytes are rounded up: 1025 bytes give "2 K", and an empty file shows as "1 K". A
    // negative size means no size and gives empty text.
    if (bytes < 0)
        return {};
    const qint64 k = bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0);
    if (k < 1)
        return QStringLiteral("1 K");
    // The limit itself still belongs to the smaller unit: 1048576 bytes read "1024 K", and one
    // byte more makes k 1025 and reads "1.0 M".
    if (k <= 1024)
        return QStringLiteral("%1 K").arg(k);
    if (k / 1024 <= 1024)
        return QString::asprintf("%.1f M", double(k) / 1024);
    return QString::asprintf("%.2f G", double(k) / 1024 / 1024);
}

// An existing file of that name loses its contents. The result is false when the file cannot be
// opened for writing; the QFile closes it on leaving.
bool CreateEmptyFile(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

// ---- Trees ----

void CollectTreeListValues(const QModelIndex &node, QString &list, int mode)
{
    // Takes the given node and the siblings after it, each with its subtree, but not the siblings
    // before it. Passing a first child therefore gathers everything below its parent. The list is
    // added to and not cleared, and an invalid index adds nothing.
    for (QModelIndex n = node.siblingAtColumn(0); n.isValid(); n = n.sibling(n.row() + 1, 0))
        collectIndexSubtree(n, list, mode);
}

void CollectTreeListValues(const QTreeWidgetItem *node, QString &list, int mode)
{
    for (const QTreeWidgetItem *n = node; n; n = nextSiblingItem(n))
        collectItemSubtree(n, list, mode);
}

void FillTreeView(QTreeWidget *treeView, QTreeWidgetItem *parentNode, data::MemTable *table,
                  const QString &parentValue, const QString &keyField, const QString &parentField,
                  const QString &nameField, const QString &extraFilter, bool withData, const QString &extraField)
{
    if (!treeView || !table)
        return;
    // This object lives to the end of the function, past restore(), so the table's controls stay
    // disabled through all the filter changes, the last one included.
    data::ControlsDisabled off(table);
    table->refresh();
    const QString savedFilter = table->filter();
    const bool savedFiltered = table->filtered();
    const TreeFillRequest request{treeView, table, keyField, parentField, nameField, extraFilter, extraField, withData};
    QSet<QString> ancestors;
    // When filling below a node that carries its data, that node's own key counts as an ancestor
    // from the start, so it cannot appear again beneath itself.
    if (const std::optional<TTreeInfo> info = TTreeInfo::of(parentNode))
        ancestors.insert(info->key);
    // Filtering is switched off before the text is exchanged and only then returned to its saved
    // state, so the saved filter text goes in while no filter is active. It runs on success and on
    // failure alike, since the caller's table must not keep the filter of some tree level.
    auto restore = [&] {
        table->setFiltered(false);
        table->setFilter(savedFilter);
        table->setFiltered(savedFiltered);
    };
    try {
        fillTreeLevel(request, parentNode, parentValue, ancestors);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void FreeTreeNodeData(QTreeWidget *treeView, bool clearNodes)
{
    if (!treeView)
        return;
    // The data is detached while the items still exist; clear() destroys them. With clearNodes
    // false the nodes stay visible but no longer carry their keys.
    for (QTreeWidgetItemIterator it(treeView); *it; ++it)
        TTreeInfo::detachFrom(*it);
    if (clearNodes)
        treeView->clear();
}

// ---- Combo boxes ----

void FillComboPropertiesFromTable(QStringList &items, data::MemTable *table, const QString &fieldName)
{
    items.clear();
    if (!table)
        return;
    data::ControlsDisabled off(table);
    const int field = table->fieldIndex(fieldName);
    if (field < 0)
        throw data::DataError(QStringLiteral("%1 has no field %2").arg(table->objectName(), fieldName));
    // The walk moves the table's cursor, so the values come in the cursor's order and the cursor
    // ends on the last row. next() is left out before the first value, because first() already
    // stands on it.
    const int count = table->rowCount();
    table->first();
    for (int r = 0; r < count; ++r) {
        if (r > 0)
            table->next();
        items.append(gridFieldText(table, table->currentRow(), field));
    }
}

void FillComboFromTable(QComboBox *combo, data::MemTable *table, const QString &fieldName)
{
    if (!combo)
        return;
    // The values are collected before the combo is touched, so a missing field, which throws,
    // leaves the old items in place.
    QStringList items;
    FillComboPropertiesFromTable(items, table, fieldName);
    combo->clear();
    combo->addItems(items);
}

// A failed read goes to the log and not to the caller, and the combo, emptied at the start, then
// stays empty. With reread the dictionary is closed first, which forces the open below to run
// again; otherwise a dictionary already open is used as it is.
void FillComboFromDictionary(QComboBox *combo, const QString &kind, bool reread)
{
    combo->clear();
    data::MemTable *dictionary = DM->dtIniDataDict;
    try {
        const data::ControlsDisabled off(dictionary);
        if (reread)
            dictionary->close();
        if (!dictionary->isOpen())
            dictionary->open();
        // Each call sets the filter for its own kind and leaves it on the shared dictionary table.
        dictionary->setFilter(QStringLiteral(" DTTYPE = %1").arg(data::QuotedStr(kind)));
        dictionary->setFiltered(true);
        FillComboFromTable(combo, dictionary, QStringLiteral("DTVALUE"));
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("读取") + kind, error, FailureAudience::Log);
    }
}

// True means a field is missing and the user has been warned, so the caller must stop; false means
// that it may go on. The check ends at the first empty editor, so the order of the list decides
// which one is reported. Null entries and controls of an unknown kind are passed over.
bool CheckRequiredFields(const QList<QWidget *> &edits, const QStringList &labels, QTabWidget *pageControl)
{
    for (qsizetype i = 0; i < edits.size(); ++i) {
        QWidget *edit = edits[i];
        if (!edit)
            continue;
        const std::optional<QString> text = requiredEditorText(edit);
        if (!text || !text->trimmed().isEmpty())
            continue;
        // The page is switched before the focus test: an editor on a hidden page is not visible to
        // its window and would not get the focus.
        if (pageControl)
            showRequiredPage(pageControl, edit);
        if (edit->isEnabled() && edit->isVisibleTo(edit->window()) && edit->focusPolicy() != Qt::NoFocus)
            edit->setFocus(Qt::OtherFocusReason);
        const QString label = i < labels.size() ? labels[i] : QString();
        ShowWarning(QStringLiteral("数据项[") + requiredFieldCaption(label) + QStringLiteral("]不能为空，请输入！"));
        return true;
    }
    return false;
}


// Follows the column down through the stacked proxies to the table and returns the field's name
// there. For another kind of model it falls back to the header's UserRole value for the column as
// given, and a null model gives empty text.
QString GridColumnFieldName(const QAbstractItemModel *model, int column)
{
    const QAbstractItemModel *source = model;
    int sourceColumn = column;
    while (auto *proxy = qobject_cast<const QAbstractProxyModel *>(source)) {
        if (!proxy->sourceModel())
            return {};
        // The mapping needs a real cell, so row 0 is used. A proxy without rows has no such cell,
        // and the column number is carried down unchanged.
        if (proxy->rowCount() > 0)
            sourceColumn = proxy->mapToSource(proxy->index(0, sourceColumn)).column();
        source = proxy->sourceModel();
        if (sourceColumn < 0)
            return {};
    }
    if (auto *tableModel = qobject_cast<const data::MemTableModel *>(source)) {
        const data::MemTable *table = tableModel->table();
        if (!table || sourceColumn < 0 || sourceColumn >= table->fields().size())
            return {};
        return table->fields()[sourceColumn].name;
    }
    return model ? model->headerData(column, Qt::Horizontal, Qt::UserRole).toString() : QString();
}

} // namespace zelkor::client
