#pragma once
// TFrmFindTree: the modal tree picker of departments and classification kinds
// ("选择[kind]"). It copies the rows of a data-module table into its own
// memory table dtTreeList and shows them as a tree built from the key and
// parent fields; the find box filters by name or pinyin code. Departments
// may be picked several at once with Ctrl. At most one picker exists at a
// time (Instance); SelectFromTree creates, runs and frees it. Run inside a
// press it shows once: the press's run again after a login takes the node
// the person chose (while the tree read anew still holds it) or his 取消
// (press.h, ShowOncePerPress).

#include "common/tzkrform.h"

#include <QList>
#include <QPersistentModelIndex>
#include <QString>

class QItemSelection;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTreeView;

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

class TFrmFindTree : public TZKRForm
{
    Q_OBJECT
public:
    explicit TFrmFindTree(QWidget *parent = nullptr);
    ~TFrmFindTree() override;

    // The picker alive now, or nullptr.
    static TFrmFindTree *Instance();

    // Reads the table afresh, applies filter to it (the table keeps it),
    // copies its rows into dtTreeList and shows them as a tree, fully
    // expanded. Exceptions of the read pass on.
    void LoadTree(data::MemTable *table, const QString &kind, const QString &filter, const QString &pymField,
                  const QString &nameField, const QString &parentField, const QString &keyField);

    // The results after OK: the focused row's key, and its name or, with
    // multi-select, the names of all selected rows joined by ",".
    QString Code() const { return m_code; }
    QString Names() const { return m_names; }
    bool MultiSelect() const { return m_multiSelect; }

    // The node image: 0 at the top level, 1 below, 2 for a selected node below.
    int TreeListGetNodeImageIndex(const QModelIndex &index) const;

    data::MemTable *TreeListTable() const { return dtTreeList; }

    // Runs the dialog, once per press (above).
    int exec() override;

    void btnSelectClick();
    void btnCancelClick();
    void CxEdtFindPropertiesChange();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildTree();
    void trackSelection(const QItemSelection &selected, const QItemSelection &deselected);
    QString keyOf(const QModelIndex &index) const;
    // Whether the tree holds a node of that key.
    bool holdsKey(const QString &code) const;

    QLabel *lblFind = nullptr;
    QLineEdit *CxEdtFind = nullptr;
    QLabel *Label2 = nullptr;
    QPushButton *btnSelect = nullptr;
    QPushButton *btnCancel = nullptr;
    QTreeView *TreeList = nullptr;
    QStandardItemModel *m_model = nullptr;
    data::MemTable *dtTreeList = nullptr;

    QString m_keyField, m_parentField, m_nameField, m_pymField;
    bool m_multiSelect = false;
    QString m_code;
    QString m_names;
    // Selected rows in the order they were selected.
    QList<QPersistentModelIndex> m_selectionOrder;
};

// The tree picker for a kind ("部门信息" or a classification kind such as
// "客户分类"): codes is cleared; on OK names gets the picked name(s) and
// codes the picked code. Returns at once (false) while a picker is open.
// True on OK.
bool SelectFromTree(const QString &kind, QString &names, QString &codes);

} // namespace zelkor::client
