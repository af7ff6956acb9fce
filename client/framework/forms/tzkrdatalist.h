#pragma once
// TZKRDataList: the base of the list windows that live in the main window's
// tabs. A category tree on the left, the search conditions above, the list
// grid on the page "浏览", and the tool bar with its right gates; the grid's
// column layout is applied when the window first shows and stored at every
// column change.
//
// A subclass names its table and its card (CreateCard) and overrides the
// handlers it gives behaviour, calling the base handler first: the base's
// right gate then runs first and, on refusal, ends the subclass handler too
// (ActionAborted). The list pattern's steps are here as helpers: opening the
// card for adding, modifying or browsing, deleting the selected rows with
// the question and the notices, and exporting the grid.

#include "client/framework/data/tlogdata.h"
#include "common/tzkrform.h"

#include <QString>
#include <QVariant>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolBar;

namespace zelkor::data {
class MemTable;
}

namespace zelkor::widgets {
class DataGrid;
class DataTreeList;
}

namespace zelkor::client {

class TZKRDataInfo;

class TZKRDataList : public TZKRForm
{
    Q_OBJECT
public:
    explicit TZKRDataList(QWidget *parent = nullptr);
    ~TZKRDataList() override;

    QToolBar *dxToolBar = nullptr;
    QAction *dxBLBAdd = nullptr;       // 增加(A)
    QAction *dxBLBModify = nullptr;    // 修改(M)
    QAction *dxBLBDelete = nullptr;    // 删除(D)
    QAction *dxBLBBrowser = nullptr;   // 查看详情
    QAction *dxBLBFind = nullptr;      // 查询(R)
    QAction *dxBLBPrint = nullptr;     // 打印列表, with its drop-down
    QAction *dxBBPrint = nullptr;      // 打印
    QAction *dxBBPreview = nullptr;    // 打印预览
    QAction *dxBBDesign = nullptr;     // 打印模板设置
    QAction *dxBLBImpExp = nullptr;    // 导入导出, with its drop-down
    QAction *dxBBImp = nullptr;        // 导入资料
    QAction *dxBBExp = nullptr;        // 导出资料
    QAction *dxBBCfg = nullptr;        // 数据列配置
    QAction *dxBLBExit = nullptr;      // 关闭(Q)
    QAction *dxBLBBtn1 = nullptr, *dxBLBBtn2 = nullptr, *dxBLBBtn3 = nullptr, *dxBLBBtn4 = nullptr,
            *dxBLBBtn5 = nullptr;      // 扩展1..5, hidden
    QMenu *PrintMenu = nullptr;
    QMenu *ImpExpMenu = nullptr;
    QMenu *GridPopupMenu = nullptr;

    QWidget *pnlLeft = nullptr;        // 200 pixels: the heading and the category tree
    QLabel *lblCategory = nullptr;     // 分类列表
    widgets::DataTreeList *TreeList = nullptr;
    QSplitter *cxSplitter1 = nullptr;
    QWidget *pnlFineCondition = nullptr;  // the subclass's search conditions
    QTabWidget *PageCtrlList = nullptr;
    QWidget *tsBrowse = nullptr;          // 浏览
    widgets::DataGrid *cxGrid1DBTableView1 = nullptr;

    // The handlers of the tool bar; subclasses call the base first.
    virtual void dxBLBAddClick();
    virtual void dxBLBModifyClick();
    virtual void dxBLBDeleteClick();
    virtual void dxBLBBrowserClick();
    virtual void dxBLBFindClick();
    virtual void dxBBPrintClick();
    virtual void dxBBPreviewClick();
    virtual void dxBBDesignClick();
    virtual void dxBBImpClick();
    virtual void dxBBExpClick();
    virtual void dxBBCfgClick();
    virtual void dxBLBExitClick();

    // Node images of the category tree: 0 at the top; 2 deeper, 3 when that node is selected.
    static int TreeListGetNodeImageIndex(int level, bool selected);

    // The grid's table (the subclass's list table).
    data::MemTable *ListTable() const;
    void SetListTable(data::MemTable *table);

protected:
    // The card of the list; the list owns it for one modal run. nullptr: none.
    virtual TZKRDataInfo *CreateCard() { return nullptr; }
    // The key field of the list's rows ("ID" by default).
    virtual QString KeyField() const;
    // The field that holds the creator's operator id; empty: no owner check on modify.
    virtual QString CreatorField() const { return QString(); }
    // After the card's modal run: refresh or reposition the list as the module needs.
    virtual void AfterCard(TZKRDataInfo *card, int mode);

    // The list pattern. Add: mode 1 with the current row's key remembered.
    void AddRecord();
    // Modify (mode 2) or browse (mode 3) the current row; the checks of each.
    void ModifyRecord();
    void BrowseRecord();
    // Another employee's row (its `ownerField` is not the operator's id) is
    // modified only with right 9023; without it says so and answers false.
    bool MayModifyRecordOf(const data::MemTable *table, const QString &ownerField) const;
    // Asks (with the count when several rows are selected) and deletes the
    // selected rows; the notices of success and failure. True when deleted.
    bool DeleteSelectedRows();
    // Exports what the grid shows, named after the window.
    void ExportList();
    // The print-template window on the list's table in the grid's order,
    // for the subclass's 打印, 打印预览 and 打印模板设置 after their gates.
    void PrintList();

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildUi();
    void runCard(int mode, int id);
    QList<int> selectedRows() const;

    bool m_shown = false;
    WindowEntryLog m_entryLog;
};

} // namespace zelkor::client
