#pragma once
// TZKRQueryForm: the base of the query and analysis windows in the main
// window's tabs. A date preset with its range above the grid, a category tree
// on the left, the tool bar with its right gates. The window queries at once
// when shown (DoQuery with an empty condition); a new preset moves the dates
// and waits for "查询(F)".
//
// A subclass overrides DoQuery: it calls the base first, appends its
// conditions (each beginning " And ") to the text, puts it into the SQLWHERE
// parameter of its stored-procedure dataset and reopens it.

#include "client/framework/data/tlogdata.h"
#include "common/tzkrform.h"

#include <QString>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolBar;

namespace zelkor::widgets {
class DataGrid;
class DataTreeList;
}

namespace zelkor::client {

class TZKRQueryForm : public TZKRForm
{
    Q_OBJECT
public:
    explicit TZKRQueryForm(QWidget *parent = nullptr);
    ~TZKRQueryForm() override;

    QToolBar *dxToolBar = nullptr;
    QAction *dxBLBQuery = nullptr;    // 查询(F)
    QAction *dxBLBFind = nullptr;     // 定位记录
    QAction *dxBLBBrowser = nullptr;  // 查看详情
    QAction *dxBLBPrint = nullptr;    // 打印列表, with its drop-down
    QAction *dxBBPrint = nullptr;     // 打印
    QAction *dxBBPreview = nullptr;   // 打印预览
    QAction *dxBBDesign = nullptr;    // 打印模板设置
    QAction *dxBLBExp = nullptr;      // 导出资料
    QAction *dxBBCfg = nullptr;       // 数据列配置
    QAction *dxBLBExit = nullptr;     // 关闭(Q)
    QAction *dxBLBBtn1 = nullptr, *dxBLBBtn2 = nullptr, *dxBLBBtn3 = nullptr, *dxBLBBtn4 = nullptr;
    QMenu *PrintMenu = nullptr;

    QWidget *pnlLeft = nullptr;
    QLabel *lblCategory = nullptr;    // 分类列表
    widgets::DataTreeList *TreeList = nullptr;
    QSplitter *cxSplitter1 = nullptr;
    QWidget *pnlFineCondition = nullptr;
    QLabel *lblDate = nullptr;        // 创建时间
    QComboBox *cbxDate = nullptr;     // the twelve presets, "本月" by design
    QDateEdit *cxDT1 = nullptr;       // from
    QDateEdit *cxDT2 = nullptr;       // to
    QTabWidget *PageCtrlList = nullptr;
    QWidget *tsBrowse = nullptr;      // 浏览
    widgets::DataGrid *cxGrid1DBTableView1 = nullptr;

    // The query: the subclass appends its conditions and reopens its dataset.
    virtual void DoQuery(const QString &where);

    virtual void dxBLBBrowserClick();
    virtual void dxBBPrintClick();
    virtual void dxBBPreviewClick();
    virtual void dxBBDesignClick();
    virtual void dxBLBExpClick();
    virtual void dxBBCfgClick();
    void dxBLBExitClick();
    void cbxDatePropertiesChange();

    // " And field >= 'yyyy-mm-dd 00:00:00' And field <= 'yyyy-mm-dd 23:59:59'" over the two dates.
    QString DateRangeCondition(const QString &field) const;
    static int TreeListGetNodeImageIndex(int level, bool selected);

protected:
    // The print-template window on the grid's table in the grid's order,
    // for the subclass's 打印, 打印预览 and 打印模板设置 after their gates.
    void PrintList();
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildUi();
    bool m_shown = false;
    WindowEntryLog m_entryLog;
};

} // namespace zelkor::client
