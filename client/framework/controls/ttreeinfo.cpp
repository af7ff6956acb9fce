// The node record of the trees that FillTreeView builds.
#include "client/framework/controls/ttreeinfo.h"

#include <QTreeWidgetItem>

namespace zelkor::client {

// Stores a record by value in a tree node's column 0 and reads it back; detaching writes an
// invalid variant, so a later read gives nullopt.
std::optional<TTreeInfo> TTreeInfo::of(const QTreeWidgetItem *node)
{
    if (!node)
        return std::nullopt;
    const QVariant data = node->data(0, Role);
    // Without this check, foreign data would come back as an empty record.
    if (data.metaType() != QMetaType::fromType<TTreeInfo>())
        return std::nullopt;
    return data.value<TTreeInfo>();
}

void TTreeInfo::attachTo(QTreeWidgetItem *node) const
{
    node->setData(0, Role, QVariant::fromValue(*this));
}

void TTreeInfo::detachFrom(QTreeWidgetItem *node)
{
    node->setData(0, Role, QVariant());
}

} // namespace zelkor::client
