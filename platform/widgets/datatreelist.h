#pragma once
// DataTreeList: a tree over a memory table, one node per visible row, nested
// by a key field and a parent field (a row whose parent is empty, null or
// not a key of the table stands at the top; a row that would be its own
// ancestor is left out). No header; the shown columns are fields of the
// table, other fields may be kept as hidden columns. The tree follows the
// table (rebuilt when its rows change) and keeps one current node with the
// table's current row. Node images come from a callback.

#include <QIcon>
#include <QList>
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

    // Builds the nodes afresh from the table's visible rows; the current key stays current where it still is.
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

signals:
    void currentKeyChanged(const QString &key);
};

} // namespace zelkor::widgets
