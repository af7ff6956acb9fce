#pragma once
// DataTreeList: a tree over a memory table, one node per visible row, nested
// by a key field and a parent field (a row whose parent is empty, null or
// not a key of the table stands at the top; a row that would be its own
// ancestor is left out, and so are the rows below it, which have no place
// to hang from). Siblings stand in the table's row order; where two rows
// share a key, the first holds the children. No header; the shown columns
// are fields of the table, other fields may be kept as hidden columns. The
// tree follows the table (rebuilt when its rows change) and keeps one
// current node with the table's current row. Node images come from a
// callback.

#include <QHash>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include <functional>

namespace zelkor::data {
class MemTable;
}

namespace zelkor::widgets {

class DataTreeList : public QTreeWidget
{
    Q_OBJECT
public:
    explicit DataTreeList(QWidget *parent = nullptr);
    ~DataTreeList() override;

    // Binds the tree: key and parent fields, the shown fields (in column
    // order) and hidden fields (columns after them, hidden).
    void setTable(data::MemTable *table, const QString &keyField, const QString &parentField,
                  const QStringList &shownFields, const QStringList &hiddenFields = {});
    data::MemTable *table() const;

    // Builds the nodes afresh from the table's visible rows; the current key
    // stays current where it still is. The table's current row wins over it:
    // after bulk work with the table's controls off the table may stand on
    // another row, and the tree follows it. Expanded nodes stay expanded.
    void rebuild();
    QString currentKey() const;
    // False when no node has that key.
    bool setCurrentKey(const QString &key);
    // The keys of a node and all nodes below it, node first.
    QStringList subtreeKeys(const QString &key) const;
    // The key held in a node.
    static QString keyOf(const QTreeWidgetItem *item);

    void expandAllNodes();
    void collapseAllNodes();

    // The image of a node: level 0 at the top; -1 for none.
    using ImageIndex = std::function<int(int level, bool hasChildren, bool selected)>;
    void setImages(const QList<QIcon> &images, ImageIndex index);

    // The node of a key; null when no node has it.
    QTreeWidgetItem *nodeOf(const QString &key) const;

signals:
    void currentKeyChanged(const QString &key);
    // The table refused to move to the chosen node's row (its edit could not
    // be posted); the tree stays on the table's row and the owner tells the user.
    void tableRefused(const QString &message);

private:
    void nodeChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void showTableRow();
    void moveTableTo(QTreeWidgetItem *node);
    void showImage(QTreeWidgetItem *node) const;
    void showImages(QTreeWidgetItem *node) const;
    QString fieldText(int row, int field) const;
    QList<int> parentRows(const QList<QString> &keys, const QList<QString> &parents) const;
    void setCurrentNodeQuietly(QTreeWidgetItem *node);

    QPointer<data::MemTable> m_table;
    QString m_keyField;
    QString m_parentField;
    QStringList m_shownFields;
    QStringList m_hiddenFields;
    QHash<QString, QTreeWidgetItem *> m_nodes;  // by key, the first row's node
    QHash<int, QTreeWidgetItem *> m_rowNodes;   // by table row
    QList<QIcon> m_images;
    ImageIndex m_imageIndex;
    bool m_syncing = false;  // the tree and the table are being brought to one row
};

} // namespace zelkor::widgets
