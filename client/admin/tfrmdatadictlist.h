#pragma once
// TFrmDataDictList: the dictionary window, a tab of the main window: the 32
// dictionary types in a tree on the left and the values of the chosen type in
// an editing grid. It edits its own view of the dictionary (DataDictView).

#include "client/admin/datadictform.h"
#include "client/admin/kindtree.h"

#include <QStringList>

class QCloseEvent;

namespace zelkor::client {


class TFrmDataDictList : public DataDictForm
{
    Q_OBJECT
public:
    explicit TFrmDataDictList(QWidget *parent = nullptr);

    // The 32 types the window lists, in order.
    static const QStringList &DictTypes();

    // Chooses a type of the tree; false for the root or when the row being
    // edited could not be posted.
    bool SelectDictType(const QString &type);

    void tbAddClick();
    void tbDeleteClick();
    void tbSaveClick();
    void tbCloseClick();

    KindTree *TreeView = nullptr;

protected:
    void FirstShow() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildUi();
};

} // namespace zelkor::client
