#pragma once
// TTreeInfo: the record FillTreeView attaches to a tree-view node when asked,
// so that a window can tell which table row a node stands for. It travels by
// value in the node's data, so the tree needs no manual freeing;
// FreeTreeNodeData only clears it.

#include <QMetaType>
#include <QString>

#include <optional>

class QTreeWidgetItem;

namespace zelkor::client {

struct TTreeInfo {
    // The item data role of column 0 that holds the record (Qt::UserRole + 40).
    static constexpr int Role = 0x0100 + 40;

    QString key;       // the row's key field
    QString parentKey; // its parent field
    QString name;      // its name field
    QString extra;     // the extra field's value; empty when none was named

    // The record a node carries, if any.
    static std::optional<TTreeInfo> of(const QTreeWidgetItem *node);
    void attachTo(QTreeWidgetItem *node) const;
    static void detachFrom(QTreeWidgetItem *node);
};

} // namespace zelkor::client

Q_DECLARE_METATYPE(zelkor::client::TTreeInfo)
