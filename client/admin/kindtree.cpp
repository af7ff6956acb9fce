// The tree of kinds of the dictionary window and the classification centre.
#include "client/admin/kindtree.h"

#include "client/framework/data/actionguard.h"

#include <QStyle>
#include <QTimer>

namespace zelkor::client {

// A choice made by the user arrives at currentChanged, which passes the node's text to the owner's
// callback and queues a move back when the answer is a refusal. m_choosing is raised around the
// tree's own moves, so that they don't reach the callback. FollowChoices has to supply both
// callbacks before a choice has any effect.
KindTree::KindTree(const QStringList &kinds, const QIcon &kindIcon, QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    auto *root = new QTreeWidgetItem(this, {QStringLiteral("数据资料")});
    root->setIcon(0, style()->standardIcon(QStyle::SP_DirHomeIcon));
    for (const QString &kind : kinds) {
        auto *item = new QTreeWidgetItem(root, {kind});
        item->setIcon(0, kindIcon);
    }
    root->setExpanded(true);
}

QTreeWidgetItem *KindTree::KindItem(const QString &kind) const
{
    QTreeWidgetItem *root = topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i) {
        if (root->child(i)->text(0) == kind)
            return root->child(i);
    }
    return nullptr;
}

void KindTree::ShowKind(QTreeWidgetItem *item)
{
    if (currentItem() == item)
        return;
    m_choosing = true;
    setCurrentItem(item);
    m_choosing = false;
}

void KindTree::FollowChoices(std::function<bool(const QString &)> choose, std::function<QString()> shown)
{
    m_choose = std::move(choose);
    m_shown = std::move(shown);
    connect(this, &QTreeWidget::currentItemChanged, this, Guarded(this, &KindTree::currentChanged));
}

void KindTree::currentChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    if (m_choosing || !current)
        return;
    if (current->parent() && m_choose(current->text(0)))
        return;
    // Deferred to the event loop so that the current item is not changed again from inside its own
    // change signal. The kind to return to is asked for only then; the previous node serves when
    // no node carries that text.
    QTimer::singleShot(0, this, [this, previous] {
        QTreeWidgetItem *back = KindItem(m_shown());
        m_choosing = true;
        setCurrentItem(back ? back : previous);
        m_choosing = false;
    });
}

} // namespace zelkor::client
