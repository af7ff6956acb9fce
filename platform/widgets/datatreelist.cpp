// The tree over a memory table.
#include "platform/widgets/datatreelist.h"

#include "platform/data/dataerror.h"
#include "platform/data/memtable.h"
#include "platform/data/memtablemodel.h"
#include "platform/widgets/scopedflag.h"

#include <QSet>

namespace zelkor::widgets {

namespace {

// Builds a tree of items from the rows of a memory table and keeps the tree's current node on the
// table's current row. Each item carries its key and its table row as item data, and two hashes
// lead from key and from row back to the item; both are refilled whenever the tree is rebuilt. A
// choice in the tree goes through nodeChanged and moveTableTo to the table, and a move of the
// table comes back through showTableRow. m_syncing is set while one side follows the other, so
// that the answering signal does not start a second round.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kRowRole = Qt::UserRole + 1;

// Top-level items have a null parent() in QTreeWidget, so they count as level 0 and a grandchild
// as level 2.
int nodeLevel(const QTreeWidgetItem *node)
{
    int level = 0;
    for (const QTreeWidgetItem *p = node->parent(); p; p = p->parent())
        ++level;
    return level;
}

} // namespace

DataTreeList::DataTreeList(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // This signal also fires when code calls setCurrentItem, which is why nodeChanged looks at
    // m_syncing first.
    connect(this, &QTreeWidget::currentItemChanged, this, &DataTreeList::nodeChanged);
}

DataTreeList::~DataTreeList() = default;

// Keeps field names, not indexes: rebuild looks them up each time. A null table leaves the tree
// empty.
void DataTreeList::setTable(data::MemTable *table, const QString &keyField, const QString &parentField,
                            const QStringList &shownFields, const QStringList &hiddenFields)
{
    if (m_table)
        disconnect(m_table, nullptr, this, nullptr);
    m_table = table;
    m_keyField = keyField;
    m_parentField = parentField;
    m_shownFields = shownFields;
    m_hiddenFields = hiddenFields;
    if (table) {
        // Any change of the rows builds the tree again: a node's parent may be what changed.
        connect(table, &data::MemTable::tableReset, this, &DataTreeList::rebuild);
        connect(table, &data::MemTable::rowChanged, this, &DataTreeList::rebuild);
        connect(table, &data::MemTable::currentRowChanged, this, &DataTreeList::showTableRow);
        // QPointers are cleared before destroyed is emitted, so rebuild finds m_table null here
        // and just empties the tree.
        connect(table, &QObject::destroyed, this, &DataTreeList::rebuild);
    }
    rebuild();
}

data::MemTable *DataTreeList::table() const
{
    return m_table;
}

// A field the table lacks (index -1) reads as an empty text. Keys and parents are compared as
// these texts, so the two fields need not have the same type.
QString DataTreeList::fieldText(int row, int field) const
{
    if (field < 0)
        return {};
    return data::MemTableModel::displayText(m_table->value(row, field), m_table->fields()[field].type);
}

// The row each row hangs from: -1 at the top, -2 when it is left out (its
// ancestors run in a circle, or it hangs below such a circle).
QList<int> DataTreeList::parentRows(const QList<QString> &keys, const QList<QString> &parents) const
{
    // The first row of a key wins: for keys A, B, A the hash holds A at 0 and B at 1.
    QHash<QString, int> firstRow;
    for (int row = 0; row < keys.size(); ++row)
        firstRow.insert(keys[row], std::min(firstRow.value(keys[row], row), row));
    QList<int> up(keys.size(), -1);
    for (int row = 0; row < keys.size(); ++row)
        up[row] = parents[row].isEmpty() ? -1 : firstRow.value(parents[row], -1);

    // Walks upwards from each row and stops at a row already judged, so a row joins only one path.
    // With up = 1, 0, 0, -1, the walk from row 0 returns to itself and leaves out rows 0 and 1,
    // row 2 then meets a left-out row and is left out too, and row 3 is placed.
    enum State : char { Unknown, Placed, LeftOut, OnPath };
    QList<char> state(keys.size(), Unknown);
    for (int start = 0; start < keys.size(); ++start) {
        QList<int> path;
        int row = start;
        while (row >= 0 && state[row] == Unknown) {
            state[row] = OnPath;
            path.append(row);
            row = up[row];
        }
        // The walk ended at the top, at a placed row, at a left-out row or back on its own path.
        const char outcome = row < 0 || state[row] == Placed ? Placed : LeftOut;
        for (int r : std::as_const(path))
            state[r] = outcome;
    }
    // Done after all walks, because they follow up and would take a -2 for the top.
    for (int row = 0; row < keys.size(); ++row) {
        if (state[row] == LeftOut)
            up[row] = -2;
    }
    return up;
}

void DataTreeList::rebuild()
{
    // Read before clear(), which deletes the items that hold the keys.
    const QString previousKey = currentKey();
    QSet<QString> expanded;
    for (auto it = m_nodes.cbegin(); it != m_nodes.cend(); ++it) {
        if (it.value()->isExpanded())
            expanded.insert(it.key());
    }
    {
        // Held to the end of this block, so that current-item changes while nodes go and come
        // neither move the table nor signal.
        const ScopedFlag syncing(m_syncing);
        clear();
        // Both hashes point to items that clear() has just deleted, so they are emptied with it.
        m_nodes.clear();
        m_rowNodes.clear();
        const int columns = int(m_shownFields.size() + m_hiddenFields.size());
        setColumnCount(std::max(columns, 1));
        for (int c = 0; c < columns; ++c)
            setColumnHidden(c, c >= m_shownFields.size());
        const int keyField = m_table ? m_table->fieldIndex(m_keyField) : -1;
        if (keyField < 0)
            return;
        // Without a parent field each parent text is empty and the rows all stand at the top.
        const int parentField = m_table->fieldIndex(m_parentField);
        QList<int> fields;
        for (const QString &name : m_shownFields + m_hiddenFields)
            fields.append(m_table->fieldIndex(name));

        const int rows = m_table->rowCount();
        QList<QString> keys, parents;
        for (int row = 0; row < rows; ++row) {
            keys.append(fieldText(row, keyField));
            parents.append(fieldText(row, parentField));
        }
        const QList<int> up = parentRows(keys, parents);
        QList<QTreeWidgetItem *> nodes(rows, nullptr);
        for (int row = 0; row < rows; ++row) {
            if (up[row] == -2)
                continue;
            auto *node = new QTreeWidgetItem;
            for (int c = 0; c < fields.size(); ++c) {
                node->setText(c, fieldText(row, fields[c]));
                // A text longer than the narrow tree is wide is read here whole.
                node->setToolTip(c, node->text(c));
            }
            node->setData(0, kKeyRole, keys[row]);
            node->setData(0, kRowRole, row);
            nodes[row] = node;
            m_rowNodes.insert(row, node);
            // The first row's node stands for a shared key, the same row parentRows hangs the
            // children from.
            if (!m_nodes.contains(keys[row]))
                m_nodes.insert(keys[row], node);
        }
        // Nodes are hung in row order, so siblings keep the table's order.
        for (int row = 0; row < rows; ++row) {
            // A second pass, since a parent's row may come after its child's and must have its
            // node by now.
            if (!nodes[row])
                continue;
            // The parent's node is not null: a row that hangs from a left-out row is left out
            // itself.
            if (up[row] >= 0)
                nodes[up[row]]->addChild(nodes[row]);
            else
                addTopLevelItem(nodes[row]);
        }
        // Only once the nodes are in the tree, as setExpanded has no effect on an item without a
        // view.
        for (const QString &key : std::as_const(expanded)) {
            if (QTreeWidgetItem *node = m_nodes.value(key))
                node->setExpanded(true);
        }
        QTreeWidgetItem *current = m_rowNodes.value(m_table->currentRow());
        if (!current)
            current = m_nodes.value(previousKey);
        setCurrentNodeQuietly(current);
    }
    // Images wait until nesting and the current node are settled, because the callback is given
    // both.
    showImages(invisibleRootItem());
    // The table's row has no node but the earlier node is still there: the table goes to it.
    moveTableTo(currentItem());
    // Compared after moveTableTo, since a refusal there can change the current node once more.
    if (currentKey() != previousKey)
        emit currentKeyChanged(currentKey());
}

// Moves the current node without telling the table or the owner. nodeChanged returns early
// meanwhile, so the images of both nodes are renewed here.
void DataTreeList::setCurrentNodeQuietly(QTreeWidgetItem *node)
{
    const ScopedFlag syncing(m_syncing);
    QTreeWidgetItem *previous = currentItem();
    if (node)
        setCurrentItem(node);
    else
        setCurrentItem(nullptr);
    if (previous != node) {
        if (previous)
            showImage(previous);
        if (node)
            showImage(node);
    }
}

QString DataTreeList::currentKey() const
{
    return keyOf(currentItem());
}

bool DataTreeList::setCurrentKey(const QString &key)
{
    QTreeWidgetItem *node = m_nodes.value(key);
    if (!node)
        return false;
    setCurrentItem(node);
    // The selection runs through nodeChanged, and a table that refuses the row sends the tree
    // back; the result is false then too.
    return currentItem() == node;
}

QTreeWidgetItem *DataTreeList::nodeOf(const QString &key) const
{
    return m_nodes.value(key);
}

QStringList DataTreeList::subtreeKeys(const QString &key) const
{
    QStringList keys;
    const QTreeWidgetItem *top = m_nodes.value(key);
    if (!top)
        return keys;
    // The front of the list is visited next. For A with children B and C, and D below B, it goes
    // A; B, C; D, C; C, giving A, B, D, C.
    QList<const QTreeWidgetItem *> pending{top};
    while (!pending.isEmpty()) {
        const QTreeWidgetItem *node = pending.takeFirst();
        keys.append(keyOf(node));
        // Children before later siblings of the node: depth first, in the tree's order.
        for (int i = node->childCount() - 1; i >= 0; --i)
            pending.prepend(node->child(i));
    }
    return keys;
}

QString DataTreeList::keyOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, kKeyRole).toString() : QString();
}

void DataTreeList::expandAllNodes()
{
    expandAll();
}

void DataTreeList::collapseAllNodes()
{
    collapseAll();
}

void DataTreeList::setImages(const QList<QIcon> &images, ImageIndex index)
{
    m_images = images;
    m_imageIndex = std::move(index);
    showImages(invisibleRootItem());
}

void DataTreeList::showImage(QTreeWidgetItem *node) const
{
    if (!m_imageIndex)
        return;
    const int image = m_imageIndex(nodeLevel(node), node->childCount() > 0, node == currentItem());
    // An index outside the list, such as -1, clears the icon.
    node->setIcon(0, image >= 0 && image < m_images.size() ? m_images[image] : QIcon());
}

// Gives images to the nodes below the given one but not to that node, so it can start at the
// invisible root.
void DataTreeList::showImages(QTreeWidgetItem *node) const
{
    for (int i = 0; i < node->childCount(); ++i) {
        showImage(node->child(i));
        showImages(node->child(i));
    }
}

void DataTreeList::nodeChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    if (m_syncing)
        return;
    if (previous)
        showImage(previous);
    if (current)
        showImage(current);
    // The table may refuse and the tree go back, so the key signalled next is read afresh instead
    // of taken from current.
    moveTableTo(current);
    emit currentKeyChanged(currentKey());
}

void DataTreeList::moveTableTo(QTreeWidgetItem *node)
{
    if (!node || !m_table)
        return;
    const int row = node->data(0, kRowRole).toInt();
    if (row == m_table->currentRow())
        return;
    QString refusal;
    {
        // Keeps showTableRow from answering the table's own currentRowChanged. The refusal is kept
        // until the flag is released.
        const ScopedFlag syncing(m_syncing);
        try {
            m_table->setCurrentRow(row);
        } catch (const data::DataError &e) {
            refusal = e.message();
        }
    }
    if (refusal.isEmpty())
        return;
    // The table keeps its row (its edit could not be posted); the tree goes back to it.
    setCurrentNodeQuietly(m_rowNodes.value(m_table->currentRow()));
    // Sent last, so that a receiver finds the tree back on the table's row.
    emit tableRefused(refusal);
}

void DataTreeList::showTableRow()
{
    if (m_syncing || !m_table)
        return;
    QTreeWidgetItem *node = m_rowNodes.value(m_table->currentRow());
    // Also ends here when neither side has a node, so no signal repeats an unchanged key.
    if (node == currentItem())
        return;
    setCurrentNodeQuietly(node);
    if (node)
        scrollToItem(node);
    emit currentKeyChanged(currentKey());
}

} // namespace zelkor::widgets
