#pragma once
// TZKRClassifyList: the base of the tabbed windows that show and maintain one
// kind of classification code tree (regions, customer kinds, sources,
// industries, office, document, knowledge and suggestion kinds) over a cached
// table of the data module. The kind windows of the business modules are this
// window with their kind chosen; rows are edited in TZKRClassifyInfo.

#include "client/framework/data/tlogdata.h"
#include "common/tzkrform.h"

#include <QSet>
#include <QString>

class QAction;
class QCloseEvent;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

class TZKRClassifyList : public TZKRForm
{
    Q_OBJECT
public:
    explicit TZKRClassifyList(QWidget *parent = nullptr);
    ~TZKRClassifyList() override;

    // Called by the opener before the window goes into its tab: the kind
    // becomes the caption, the table is bound and reloaded, and the entry is
    // logged. Exceptions of the read pass to the opener.
    void SetClassify(const QString &kind, data::MemTable *table);
    const QString &Classify() const { return m_kind; }
    // dsClassifyInfo's table.
    data::MemTable *Table() const { return m_table; }

    // Switches the window to another kind over a table without touching its
    // caption or entry log: the window that lists several kinds (the
    // classification centre) chooses them this way.
    void ChooseKind(const QString &kind, data::MemTable *table);

    // Reloads the table and filters it to the kind.
    void RefreshData();

    void tbAddClick();
    void tbAddSubClick();
    void tbEdtClick();
    void tbViewClick();
    void tbDelClick();
    void tbExpandClick();
    void tbCollapseClick();
    void tbRefreshClick();
    void tbCloseClick();
    // 0 for a top-level node; deeper: 1 with children, 2 without.
    int cxDBTreeList1GetNodeImageIndex(const QTreeWidgetItem *node) const;

    QTreeWidget *cxDBTreeList1 = nullptr;
    QAction *tbAdd = nullptr;
    QAction *tbAddSub = nullptr;
    QAction *tbEdt = nullptr;
    QAction *tbDel = nullptr;
    QAction *tbView = nullptr;
    QAction *tbExpand = nullptr;
    QAction *tbCollapse = nullptr;
    QAction *tbRefresh = nullptr;
    QAction *tbClose = nullptr;

    // Tree columns: code, name, pinyin, the five extension fields, note, and the hidden parent code.
    static const QStringList &ColumnFields();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildUi();
    void bindTable(data::MemTable *table);
    void rebuildTree();
    void selectCurrentRow();
    void treeCurrentChanged(QTreeWidgetItem *item);
    void addRow(bool child);
    void applyKindFilter();
    void showOwnKind();
    bool showsOwnKind() const;
    bool hasRows() const;
    bool hasChildren(const QString &code) const;
    void openEditor(int mode, const QString &code, const QString &parentCode);

    data::MemTable *m_table = nullptr;
    QString m_kind;
    QString m_caption;
    bool m_rebuilding = false;
    QString m_selectedCode;  // the node the user chose last
    WindowEntryLog m_entryLog;
};

} // namespace zelkor::client
