#pragma once
// KindTree: the tree of kinds on the left of the dictionary window and the
// classification centre: a root "数据资料" over one node per kind. Choosing a
// node asks the owner to show that kind; the root, or a kind the owner
// refuses (a row that cannot be posted), puts the choice back on the kind
// shown.

#include <QIcon>
#include <QStringList>
#include <QTreeWidget>

#include <functional>

namespace zelkor::client {

class KindTree : public QTreeWidget
{
    Q_OBJECT
public:
    KindTree(const QStringList &kinds, const QIcon &kindIcon, QWidget *parent = nullptr);

    QTreeWidgetItem *KindItem(const QString &kind) const;
    // Marks the kind's node as the current one without asking the owner.
    void ShowKind(QTreeWidgetItem *item);
    // From now on a node the user chooses goes to choose (false refuses it);
    // shown names the kind to go back to.
    void FollowChoices(std::function<bool(const QString &kind)> choose, std::function<QString()> shown);

private:
    void currentChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);

    std::function<bool(const QString &)> m_choose;
    std::function<QString()> m_shown;
    bool m_choosing = false;
};

} // namespace zelkor::client
