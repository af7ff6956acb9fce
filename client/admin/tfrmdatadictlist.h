#pragma once
// TFrmDataDictList: the dictionary window, a tab of the main window: the 32
// dictionary types in a tree on the left and the values of the chosen type in
// an editing grid. It edits its own view of the dictionary (DataDictView).
// The first type is chosen before the dictionary is read, so the grid shows
// one type's values only; a read that failed leaves it saying so, with
// nothing to add, delete or save, until 刷新 or the login again reads it.

#include "client/admin/datadictform.h"
#include "client/admin/kindtree.h"
#include "client/framework/data/failurereport.h"

#include <QStringList>

class QCloseEvent;
class QLabel;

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
    // Shown while the dictionary could not be read.
    QLabel *lblUnread = nullptr;

protected:
    void FirstShow() override;
    void closeEvent(QCloseEvent *event) override;
    void ShowReadState() override;

private:
    void buildUi();
    void readDictionary(FailureAudience audience);
};

} // namespace zelkor::client
