// The approval history viewer.
#include "client/work/tfrmviewworkphase.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/layout/gridcolumnlayout.h"
#include "client/framework/layout/tfrmbillconfig.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace zelkor::client {

// Shows the steps of one record in a grid, with the opinion text of the current step in a memo
// under it. The constructor builds the dialog and leaves the table closed, so a caller has to call
// ShowPhases to fill it. The memo is not bound to the table: row changes and table resets both
// lead to showOpinion, which copies the text.
TFrmViewWorkPhase::TFrmViewWorkPhase(QWidget *parent)
    : TZKRForm(parent)
{
    setObjectName(QStringLiteral("FrmViewWorkPhase"));
    setWindowTitle(QStringLiteral("查看审批过程"));
    setBorderStyle(BorderStyle::Dialog);
    setTag(2003);
    FormCreate();

    dtWorkPhase = RemoteTable(this, "dtWorkPhase", QStringLiteral("WORKPHASE"));

    auto *layout = new QVBoxLayout(this);
    auto *toolBar = new QToolBar(this);
    btnColumnConfig = toolBar->addAction(QStringLiteral(" 列配置 "));
    btnClose = toolBar->addAction(QStringLiteral("  关闭  "));
    layout->addWidget(toolBar);

    cxGrid1DBTableView1 = new widgets::DataGrid(this);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setTable(dtWorkPhase);
    layout->addWidget(cxGrid1DBTableView1, 3);

    auto *caption = new QLabel(QStringLiteral("操作原因\n或\n审批意见"), this);
    layout->addWidget(caption);
    cxDBMemo1 = new QPlainTextEdit(this);
    cxDBMemo1->setObjectName(QStringLiteral("cxDBMemo1"));
    cxDBMemo1->setReadOnly(true);
    layout->addWidget(cxDBMemo1, 1);
    resize(640, 460);

    // Uses the same key as ShowPhases, so a layout set up here is the one applied at the next
    // call.
    ConnectAction(btnColumnConfig, this, [this] { ShowGridColumnConfig(GridKey(), cxGrid1DBTableView1); });
    connect(btnClose, &QAction::triggered, this, &QDialog::reject);
    connect(dtWorkPhase, &data::MemTable::currentRowChanged, this, [this] { showOpinion(); });
    // New rows can arrive while the current row number stays the same, for example 0 before and
    // after. The reset signal covers that case.
    connect(dtWorkPhase, &data::MemTable::tableReset, this, [this] { showOpinion(); });
}

QString TFrmViewWorkPhase::GridKey() const
{
    // With the form number 2003 the key is "2003L". Stored layouts are looked up by this text, so
    // another number or suffix no longer finds them.
    return FormNo() + QLatin1Char('L');
}

void TFrmViewWorkPhase::ShowPhases(const QString &dataId, const QString &dataType)
{
    dtWorkPhase->close();
    // toInt() gives 0 for text that is no integer, so such an argument asks for record 0 and
    // raises no error here.
    dtWorkPhase->setParam(QStringLiteral("DATAID"), dataId.trimmed().toInt());
    dtWorkPhase->setParam(QStringLiteral("DATATYPE"), dataType.trimmed().toInt());
    try {
        dtWorkPhase->open();
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("读取审批过程"), error, FailureAudience::User);
        return;
    }
    cxGrid1DBTableView1->showColumns({{QStringLiteral("ID"), QStringLiteral("编号"), 50},
                                      {QStringLiteral("PHASENAME"), QStringLiteral("操作过程"), 140},
                                      {QStringLiteral("WORKUSERNAME"), QStringLiteral("操作人员"), 100},
                                      {QStringLiteral("WORKDATE"), QStringLiteral("操作日期"), 150},
                                      {QStringLiteral("ISRETURN"), QStringLiteral("是否反审"), 70}});
    // The column shows the position of the row in place of the stored ID.
    cxGrid1DBTableView1->setRowNumberColumn(QStringLiteral("ID"));
    cxGrid1DBTableView1->setCheckBoxColumn(QStringLiteral("ISRETURN"));
    cxGrid1DBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Comes after showColumns, because it adjusts the columns set there.
    ApplyGridColumnConfig(GridKey(), cxGrid1DBTableView1, true);
    showOpinion();
}

void TFrmViewWorkPhase::showOpinion()
{
    // Without an open table and a current row there is nothing to read. The memo is then emptied,
    // so the opinion of an earlier record does not remain.
    const bool hasRow = dtWorkPhase->isOpen() && dtWorkPhase->currentRow() >= 0;
    cxDBMemo1->setPlainText(hasRow ? dtWorkPhase->value(QStringLiteral("WORKOPINION")).toString() : QString());
}

} // namespace zelkor::client
