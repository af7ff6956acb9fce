#pragma once
// TZKRDataList: the base of the list windows that live in the main window's
// tabs. A category tree on the left, the search conditions above, the list
// grid on the page "浏览", and the tool bar with its right gates; the grid's
// column layout is applied when the window first shows and stored at every
// column change.
//
// A subclass names its table and its card (CreateCard, or RunCard for a card
// another module registers) and overrides the handlers it gives behaviour,
// calling the base handler first: the base's right gate then runs first and,
// on refusal, ends the subclass handler too (ActionAborted). The list
// pattern's steps are here as helpers: opening the card (OpenCard: the grid's
// selection kept while it runs, AfterCard when it closed) for adding,
// modifying or browsing, reading the list again with the saved record
// current, deleting the selected rows with the question and the notices, and
// exporting the grid. What every list of records repeated lives here too: the
// first show (FirstShow), 查询's query, the classification tree on the left,
// the owner check before a delete, the grid's double click, hint and row count.
// The condition row's parts are in conditionrow.h and pickers/clientbox.h.

#include "client/framework/data/tlogdata.h"
#include "common/tzkrform.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>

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

class KeptGridRows;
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

    // The category tree's table when the list shows one kind of classification (UseClassifyTree).
    data::MemTable *dtTreeList = nullptr;
    // The code of the category chosen in that tree; empty at its root (every category).
    QString CategoryCode() const { return m_categoryCode; }

    // The grid's table (the subclass's list table).
    data::MemTable *ListTable() const;
    void SetListTable(data::MemTable *table);

protected:
    // What one run of the list's card is told before it shows.
    struct CardPresets {
        int mode = 0;                     // the card's mode (TZKRDataInfo's 1 add, 2 modify, 3 browse)
        int id = 0;                       // the record; 0 when adding
        data::MemTable *table = nullptr;  // the list the card walks: the list's table unless the subclass says
        QVariantMap extra;                // what a new record starts with, for a registered card that takes it
    };

    // Opens the list's card for one modal run. While it runs the grid shows its
    // current row alone and does not jump to rows the card inserts into a shared
    // table; the grid's selection mode comes back after it, also when the card
    // fails. Then AfterCard.
    void OpenCard(int mode, int id);
    void OpenCard(const CardPresets &presets);
    // The card's run: by default the card CreateCard makes, told the presets and
    // the key of the list's current row, prepared by InitializeCard and run
    // modally. A list whose card another module registers runs RunRegisteredCard.
    virtual void RunCard(const CardPresets &presets);
    // The card of the list; the list owns it for one modal run. nullptr: none.
    virtual TZKRDataInfo *CreateCard() { return nullptr; }
    // The card's preparation before its run (Initialize by default).
    virtual void InitializeCard(TZKRDataInfo *card);
    // Runs the card registered under className, told the presets; a class that
    // is not registered tells the user that the module named caption is not available.
    void RunRegisteredCard(const QString &className, const QString &caption, const CardPresets &presets);
    // After the card's modal run: refresh or reposition the list as the module
    // needs. By default the follow-up the list chose with SetCardFollowUp.
    virtual void AfterCard(const CardPresets &presets);
    // The default AfterCard: nothing; the list read again with the saved record
    // current after every card but a browsing one (ReloadAndLocate: the last
    // row after an add, the record's row otherwise); or so after browsing too.
    enum class CardFollowUp { None, ReloadAfterSave, ReloadAlways };
    void SetCardFollowUp(CardFollowUp followUp) { m_cardFollowUp = followUp; }
    // For a list whose tool bar does no more than open its card: 增加, 修改 and
    // 查看详情 then run AddRecord, ModifyRecord and BrowseRecord after their
    // gates, and the list overrides none of those three handlers.
    void OpenCardFromToolBar() { m_toolBarOpensCard = true; }
    // 查询(R) runs query (the list's read with its conditions) after its gate.
    void QueryFromToolBar(std::function<void()> query) { m_toolBarQuery = std::move(query); }
    // Reads the list again (ReloadList) and makes the saved record current: the
    // row whose key is key, the last row when key is null (after an add).
    void ReloadAndLocate(const QVariant &key);
    // Reads the list's table again: refreshed when open, else opened; the rows
    // chosen stay chosen where the read brings them back.
    virtual void ReloadList();
    // The read of a list still showing the rows it kept while the client was
    // not logged in, after the login again: its 查询 by default.
    virtual void ReadAgain() { dxBLBFindClick(); }
    // The key field of the list's rows ("ID" by default).
    virtual QString KeyField() const;
    // The field that holds the creator's operator id; empty: no owner check on modify.
    virtual QString CreatorField() const { return QString(); }
    // Whether the list's table has a current row (open, not empty).
    bool HasCurrentRow() const;

    // After a read of the list's table: the first time the table is open (and
    // the grid has shown all its fields), the grid's own columns (show), then
    // the layout the user stored over them.
    void ShowColumnsAfterFirstRead(const std::function<void()> &show);

    // The category tree on the left shows the classification rows of kind in
    // source (FillCategoryTree, its root's PYM rootPym) in dtTreeList; a node
    // chosen sets CategoryCode and runs chosen inside the action guard.
    void UseClassifyTree(data::MemTable *source, const QString &kind, const QString &rootPym,
                         std::function<void()> chosen);
    // Fills that tree again from its source, the root current and CategoryCode empty.
    void LoadClassifyTree();

    // The category tree on the left: a table of its nodes (keys TREEKEY and
    // TREEPARENT, the captions' fields shown) that the list fills.
    data::MemTable *NewCategoryTable(const char *name, const QStringList &captions);
    // From now on the node the user chooses runs chosen with its key, inside the action guard.
    void OnCategoryChosen(std::function<void(const QString &key)> chosen);
    // The tree shown afresh from its table, every node open and rootKey
    // current, without running the chosen action.
    void ShowCategoryTree(const QString &rootKey);

    // A double click on the grid modifies the row for those who may modify
    // anyone's rows (rights 9002 and 9023) and shows it to everybody else.
    void DoubleClickModifiesForManagers() { m_doubleClickModifies = true; }
    // The grid's hint is field of the row last pressed.
    void HintFieldOfPressedRow(const QString &field);
    // The footer under column counts the list's rows after every read.
    void CountRowsInFooter(const QString &column);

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
    // Deletes the current row of table (the list's own or one read for it) and
    // applies it: "删除成功！", or the row back and "删除失败，请检查后重试！"
    // with the failure reported under purpose. True when deleted; the
    // question, where there is one, is the caller's.
    bool DeleteCurrentRow(data::MemTable *table, const QString &purpose);
    // Exports what the grid shows, named after the window.
    void ExportList();
    // The print-template window on the list's table in the grid's order,
    // for the subclass's 打印, 打印预览 and 打印模板设置 after their gates.
    void PrintList();

    // The checks before deleting the current row of the list's table: there is
    // one ("列表中无有效记录，无法执行删除操作！"), the operator entered it
    // (ownerField; "对不起，您不能删除他人数据！", no right overrides this),
    // and the user says yes to the question. True: delete it.
    bool MayDeleteOwnRow(const QString &ownerField);
    // Deletes the one record that record reads (by its key, so a row the list
    // holds no more is never touched) and applies it: "删除成功！"; gone runs
    // when the read finds nothing, a failure is undone and reported under purpose.
    void DeleteReadRecord(data::MemTable &record, const QString &purpose, const std::function<void()> &gone);

    // Once, the first time the list shows (after the base's entry log and
    // column layout): the list's first query and its focus.
    virtual void FirstShow() {}
    // Whether the list has shown (FirstShow has run).
    bool Shown() const { return m_shown; }
    // Runs the list's query inside the action guard; a failure is told the user under purpose.
    static void RunQuery(const QString &purpose, const std::function<void()> &query);

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildUi();
    // With one visible item the import/export drop-down is that item's button.
    void fitImpExpButton();
    QList<int> selectedRows() const;
    void reloadClassifyTreeKeepingChoice();
    // While the client is not logged in, the list keeps the rows it showed
    // (keptgridrows.h); after the login again they are read anew (ReadAgain).
    void keepRowsWhileDisconnected();

    QAction *m_impExpSingle = nullptr;
    bool m_shown = false;
    bool m_toolBarOpensCard = false;
    bool m_columnsShownAfterRead = false;
    bool m_doubleClickModifies = false;
    CardFollowUp m_cardFollowUp = CardFollowUp::None;
    std::function<void()> m_toolBarQuery;
    data::MemTable *m_classifySource = nullptr;
    KeptGridRows *m_kept = nullptr;
    KeptGridRows *m_classifyKept = nullptr;  // the classification tree's
    QString m_classifyKind, m_classifyRootPym, m_categoryCode;
    WindowEntryLog m_entryLog;
};

} // namespace zelkor::client
