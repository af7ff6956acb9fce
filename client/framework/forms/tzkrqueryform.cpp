// The base of the query and analysis windows.
#include "client/framework/forms/tzkrqueryform.h"

#include "client/framework/forms/keptgridrows.h"

#include "client/framework/calendar/daterangepreset.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tlogdata.h"
#include "client/framework/dialogs/tfrmfindrecord.h"
#include "client/framework/forms/browsepane.h"
#include "client/framework/export/gridexport.h"
#include "client/framework/forms/datefilter.h"
#include "client/framework/layout/gridcolumnlayout.h"
#include "client/framework/layout/tfrmbillconfig.h"
#include "client/framework/report/showreportprint.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datatreelist.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelkor::client {

// Subclasses get a finished window from this constructor, but no rows: the first DoQuery waits for
// showEvent, when the subclass is fully built and its override can be reached.
TZKRQueryForm::TZKRQueryForm(QWidget *parent) : TZKRForm(parent)
{
    setWindowTitle(QStringLiteral("查询统计窗体"));
    // Qt deletes the window once it has closed, so it must be created with new, and a pointer to
    // it must not be used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    buildUi();
    // Export and printing are shown by the windows that offer them.
    dxBLBExp->setVisible(false);
    dxBLBPrint->setVisible(false);
    // Needed although buildUi already chose a preset: that choice was made before cbxDate was
    // connected, so cbxDatePropertiesChange did not run and the two date boxes have not been set
    // from it yet.
    SetDateRangeByPreset(cbxDate, cxDT1, cxDT2);
}

TZKRQueryForm::~TZKRQueryForm() = default;

void TZKRQueryForm::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    dxToolBar = new QToolBar(this);
    dxToolBar->setObjectName(QStringLiteral("dxToolBar"));
    dxToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    dxToolBar->setIconSize(QSize(16, 16));
    dxBLBQuery = NewToolAction(this, "dxBLBQuery", QStringLiteral("查询(F)"), QKeySequence(Qt::CTRL | Qt::Key_R), "system-search");
    dxBLBFind = NewToolAction(this, "dxBLBFind", QStringLiteral("定位记录"), {}, "edit-find");
    dxBLBBrowser = NewToolAction(this, "dxBLBBrowser", QStringLiteral("查看详情"), QKeySequence(Qt::CTRL | Qt::Key_F), "document-preview");
    dxBBPrint = NewToolAction(this, "dxBBPrint", QStringLiteral("打印"), QKeySequence(Qt::CTRL | Qt::Key_P));
    dxBBPreview = NewToolAction(this, "dxBBPreview", QStringLiteral("打印预览"), QKeySequence(Qt::CTRL | Qt::Key_W));
    dxBBDesign = NewToolAction(this, "dxBBDesign", QStringLiteral("打印模板设置"));
    PrintMenu = NewPrintMenu(this, dxBBPrint, dxBBPreview, dxBBDesign);
    dxBLBPrint = NewToolAction(this, "dxBLBPrint", QStringLiteral("打印列表"), {}, "document-print");
    dxBLBPrint->setMenu(PrintMenu);
    dxBLBExp = NewToolAction(this, "dxBLBExp", QStringLiteral("导出资料"), {}, "document-export");
    dxBBCfg = NewToolAction(this, "dxBBCfg", QStringLiteral("数据列配置"), {}, "configure");
    dxBLBExit = NewToolAction(this, "dxBLBExit", QStringLiteral("关闭(Q)"), QKeySequence(Qt::CTRL | Qt::Key_Q), "window-close");
    // Pointers to the members themselves, so that one loop can create the four actions and store
    // each in its own field: i = 0 fills dxBLBBtn1 with the text "扩展1". They stay hidden until a
    // subclass gives one a use and shows it.
    QAction **extensions[] = {&dxBLBBtn1, &dxBLBBtn2, &dxBLBBtn3, &dxBLBBtn4};
    for (int i = 0; i < 4; ++i) {
        const QByteArray name = "dxBLBBtn" + QByteArray::number(i + 1);
        *extensions[i] = NewToolAction(this, name.constData(), QStringLiteral("扩展%1").arg(i + 1));
        (*extensions[i])->setVisible(false);
    }
    dxToolBar->addAction(dxBLBQuery);
    dxToolBar->addSeparator();
    dxToolBar->addAction(dxBLBFind);
    dxToolBar->addSeparator();
    dxToolBar->addAction(dxBLBBrowser);
    dxToolBar->addSeparator();
    dxToolBar->addAction(dxBLBPrint);
    // InstantPopup makes a click on the button open PrintMenu and does not trigger dxBLBPrint
    // itself. That is why the action has no ConnectAction below; the work hangs on the three
    // entries of the menu.
    if (auto *button = qobject_cast<QToolButton *>(dxToolBar->widgetForAction(dxBLBPrint)))
        button->setPopupMode(QToolButton::InstantPopup);
    dxToolBar->addAction(dxBLBExp);
    dxToolBar->addSeparator();
    dxToolBar->addAction(dxBBCfg);
    dxToolBar->addSeparator();
    dxToolBar->addAction(dxBLBExit);
    for (QAction **extension : extensions)
        dxToolBar->addAction(*extension);
    KeepSeparatorsTidy(dxToolBar);
    layout->addWidget(dxToolBar);

    pnlFineCondition = new QWidget(this);
    pnlFineCondition->setObjectName(QStringLiteral("pnlFineCondition"));
    auto *conditions = new QHBoxLayout(pnlFineCondition);
    const DateFilterEdits dates = CreateDateFilterEdits(pnlFineCondition);
    cbxDate = dates.preset;
    cxDT1 = dates.from;
    cxDT2 = dates.to;
    // Set before the connect at the end of this method, so it moves no dates by itself; the
    // constructor does that afterwards.
    cbxDate->setCurrentText(QStringLiteral("本月"));
    lblDate = AddDateFilter(conditions, QStringLiteral("创建时间"), dates);
    conditions->addStretch(1);
    layout->addWidget(NewConditionStrip(this, pnlFineCondition));

    // The pane is built in one call, and its parts are copied into the public fields so that
    // subclasses reach them directly. The tree asks TreeListGetNodeImageIndex for its icons.
    const BrowsePane pane = NewBrowsePane(this, &TZKRQueryForm::TreeListGetNodeImageIndex);
    cxSplitter1 = pane.splitter;
    pnlLeft = pane.left;
    lblCategory = pane.heading;
    TreeList = pane.tree;
    PageCtrlList = pane.pages;
    tsBrowse = pane.browsePage;
    cxGrid1DBTableView1 = pane.grid;
    layout->addWidget(cxSplitter1, 1);

    // The handlers are lambdas that call virtual methods, so an override in a subclass is reached
    // without connecting anything again.
    ConnectAction(dxBLBQuery, this, [this] { DoQuery(QString()); });
    ConnectAction(dxBLBFind, this, [this] { ShowFindRecord(cxGrid1DBTableView1, QString()); });
    ConnectAction(dxBLBBrowser, this, [this] { dxBLBBrowserClick(); });
    ConnectAction(dxBBPrint, this, [this] { dxBBPrintClick(); });
    ConnectAction(dxBBPreview, this, [this] { dxBBPreviewClick(); });
    ConnectAction(dxBBDesign, this, [this] { dxBBDesignClick(); });
    ConnectAction(dxBLBExp, this, [this] { dxBLBExpClick(); });
    ConnectAction(dxBBCfg, this, [this] { dxBBCfgClick(); });
    ConnectAction(dxBLBExit, this, [this] { dxBLBExitClick(); });
    connect(cxGrid1DBTableView1, &QAbstractItemView::doubleClicked, this,
            [this] { RunAction([this] { dxBLBBrowserClick(); }); });
    connect(cbxDate, &QComboBox::currentTextChanged, this, Guarded([this] { cbxDatePropertiesChange(); }));
    // A column change by the user is stored at once under the same key that showEvent and
    // dxBBCfgClick use. A window without a form number has no key of its own, so nothing is stored
    // for it.
    connect(cxGrid1DBTableView1, &widgets::DataGrid::columnLayoutChanged, this, [this] {
        if (!FormNo().isEmpty())
            SaveGridColumnLayout(FormNo(), cxGrid1DBTableView1);
    });
}

// Empty here, so the base window alone never fills its grid. The tool bar, the first show and the
// return after a login all come through this method with an empty condition.
void TZKRQueryForm::DoQuery(const QString &)
{
}

// The leading " And " lets the text be appended straight to other conditions. For 2024-01-01 to
// 2024-01-31 on field F it gives F >= '2024-01-01 00:00:00' And F < '2024-02-01 00:00:00', so the
// whole last day is inside. A start date later than the end date matches no row. The field name
// goes in unquoted, exactly as passed.
QString TZKRQueryForm::DateRangeCondition(const QString &field) const
{
    // Before the next day's start: a time column's last second has fractions.
    return QStringLiteral(" And %1 >= %2 And %1 < %3")
        .arg(field, data::QuotedStr(cxDT1->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00")),
             data::QuotedStr(cxDT2->date().addDays(1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00")));
}

int TZKRQueryForm::TreeListGetNodeImageIndex(int level, bool selected)
{
    return ListTreeImageIndex(level, selected);
}

void TZKRQueryForm::cbxDatePropertiesChange()
{
    // The dates move; the rows stay until the user queries again.
    SetDateRangeByPreset(cbxDate, cxDT1, cxDT2);
}

// Empty until a subclass opens its detail window here; a double click on the grid and "查看详情" both
// end in this method.
void TZKRQueryForm::dxBLBBrowserClick()
{
}

// The base holds the right check alone. An override calls it first and then prints, for example
// with PrintList.
void TZKRQueryForm::dxBBPrintClick()
{
    RequireRight(QStringLiteral("9007"));
}

void TZKRQueryForm::dxBBPreviewClick()
{
}

void TZKRQueryForm::dxBBDesignClick()
{
    RequireRight(QStringLiteral("9006"));
}

// Both the table and the grid are handed over: the table supplies the rows, the grid the order in
// which the user sees them.
void TZKRQueryForm::PrintList()
{
    ShowReportPrint(FormNo(), windowTitle(), cxGrid1DBTableView1->table(), nullptr, nullptr,
                    nullptr, nullptr, cxGrid1DBTableView1);
}

void TZKRQueryForm::dxBLBExpClick()
{
    RequireRight(QStringLiteral("9005"));
    ExportGridToFile(nullptr, windowTitle(), cxGrid1DBTableView1);
}

void TZKRQueryForm::dxBBCfgClick()
{
    RequireRight(QStringLiteral("9008"));
    ShowGridColumnConfig(FormNo(), cxGrid1DBTableView1);
}

void TZKRQueryForm::dxBLBExitClick()
{
    CloseHostedWindow(this);
}

// Show events come again whenever the window's tab is brought back to the front, but the log
// entry, the column layout and the first query belong to the opening alone, hence m_shown.
void TZKRQueryForm::showEvent(QShowEvent *event)
{
    TZKRForm::showEvent(event);
    if (m_shown)
        return;
    // Set before the work below, so that a further show event arriving while the first query runs
    // returns early and does not start a second one.
    m_shown = true;
    m_entryLog.Enter(windowTitle());
    // The layout is applied before the query, so the first rows already appear in the user's
    // columns.
    if (!FormNo().isEmpty())
        ApplyGridColumnConfig(FormNo(), cxGrid1DBTableView1, true);
    cbxDate->setFocus(Qt::OtherFocusReason);
    RunAction([this] { DoQuery(QString()); });
    // Not logged in, the window keeps the rows it showed; after the login it reads them again.
    auto *kept = new KeptGridRows(cxGrid1DBTableView1, [this] { DoQuery(QString()); }, this);
    kept->Watch();
}

// Pairs with Enter in showEvent. Both read windowTitle() at their own moment, so a title changed
// in between would be logged under two names.
void TZKRQueryForm::closeEvent(QCloseEvent *event)
{
    m_entryLog.Leave(windowTitle());
    TZKRForm::closeEvent(event);
}

} // namespace zelkor::client
