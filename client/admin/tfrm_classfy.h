#pragma once
// TFrm_Classfy: the classification centre, a tab of the main window that
// maintains all eight classification kinds: the kinds in a tree on the left,
// the chosen kind's code tree (the classification list's own) on the right.

#include "client/admin/kindtree.h"
#include "client/framework/classify/tzkrclassifylist.h"
#include "client/framework/data/tlogdata.h"

#include <QStringList>


namespace zelkor::client {


class TFrm_Classfy : public TZKRClassifyList
{
    Q_OBJECT
public:
    explicit TFrm_Classfy(QWidget *parent = nullptr);

    // The eight kinds, in order.
    static const QStringList &Kinds();

    // Chooses a kind of the tree; false for the root or a name that is none.
    bool SelectKind(const QString &kind);

    client::KindTree *KindTree = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_shown = false;
    WindowEntryLog m_centreLog;
};

} // namespace zelkor::client
