#pragma once
// TFrmDataDictList: the dictionary window, a tab of the main window: the 32
// dictionary types in a tree on the left and the values of the chosen type in
// an editing grid. It edits its own view of the dictionary (DataDictView).

#include "client/framework/data/tlogdata.h"
#include "common/tzkrform.h"

#include <QStringList>

class QAction;
class QCloseEvent;
class QTreeWidget;
class QTreeWidgetItem;

namespace zelkor::client {

class DataDictView;
class EditGrid;

class TFrmDataDictList : public TZKRForm
{
    Q_OBJECT
public:
    explicit TFrmDataDictList(QWidget *parent = nullptr);
    ~TFrmDataDictList() override;

    // The 32 types the window lists, in order.
    static const QStringList &DictTypes();

    DataDictView *View() const { return m_view; }
    const QString &DictType() const { return m_type; }

    // Chooses a type of the tree; false for the root or when the row being
    // edited could not be posted.
    bool SelectDictType(const QString &type);

    void tbAddClick();
    void tbDeleteClick();
    void tbSaveClick();
    void tbRefreshClick();
    void tbCloseClick();

    QTreeWidget *TreeView = nullptr;
    EditGrid *cxGrid1 = nullptr;
    QAction *tbAdd = nullptr;
    QAction *tbDelete = nullptr;
    QAction *tbSave = nullptr;
    QAction *tbRefresh = nullptr;
    QAction *tbClose = nullptr;

    void FormKeyPress(QKeyEvent *event) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildUi();
    void BuildTypeTree();
    void treeCurrentChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    QTreeWidgetItem *typeItem(const QString &type) const;

    DataDictView *m_view = nullptr;
    QString m_type;
    bool m_shown = false;
    bool m_choosing = false;
    WindowEntryLog m_entryLog;
};

} // namespace zelkor::client
