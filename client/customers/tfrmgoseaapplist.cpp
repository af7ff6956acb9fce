// The list of delay applications for their approvers.
#include "client/customers/tfrmgoseaapplist.h"

#include "client/customers/tfrmgoseaapprovalinfo.h"
#include "client/customers/tgoseaapprovaldata.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/forms/conditionrow.h"
#include "client/framework/layout/gridcolumnlayout.h"
#include "client/framework/pickers/clientbox.h"
#include "client/framework/registry/formregistry.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "platform/data/memtable.h"
#include "platform/data/memtablemodel.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/datagrid.h"

#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QShowEvent>
#include <QToolBar>

#include <optional>

namespace zelkor::client {

namespace {

// Lists delay applications by period and customer, and lets approvers approve, reverse, void or
// view the current one. QueryApplications loads dtGoSeaApp, and RowChanged then sets the buttons
// from the row's APPLYSTATE and CURPHASENUM. A button click checks the row again, tells the user
// why an action is refused, and otherwise goes through openApplication to the card. RunCard loads
// the application by its id, and AfterCard reloads the list unless the card was just for viewing.
// States 0 and 1 are open, 2 is fully approved and 3 is void; CURPHASENUM is the last approved
// phase, 0 when there is none.
constexpr int kAppListForm = 2002;
const QString kStateField = QStringLiteral("APPLYSTATE");

} // namespace

TFrmGoSeaAppList::TFrmGoSeaAppList(QWidget *parent) : TZKRDataList(parent)
{
    setObjectName(QStringLiteral("TFrmGoSeaAppList"));
    setTag(kAppListForm);
    setWindowTitle(QStringLiteral("【自动归海】延期审批"));
    pnlLeft->setVisible(false);

    dtGoSeaApp = RemoteTable(this, "dtGoSeaApp", QStringLiteral("GOSEAAPPROVALINFO"));
    SetListTable(dtGoSeaApp);
    QueryFromToolBar([this] { QueryApplications(); });

    dxBLBAdd->setText(QStringLiteral("审批A)"));
    dxBLBModify->setText(QStringLiteral("反审(M)"));
    dxBLBDelete->setText(QStringLiteral("作废(D)"));
    // The base's spare button is given a name of its own here; both pointers mean the same action.
    dxBLBPhases = dxBLBBtn1;
    dxBLBPhases->setText(QStringLiteral("查看审批过程"));
    dxBLBPhases->setVisible(true);
    dxBLBPhases->setIcon(QIcon::fromTheme(QStringLiteral("view-history")));
    // It follows 查看详情 in the tool bar, in the group of the row's views.
    const QList<QAction *> tools = dxToolBar->actions();
    // The action list was copied before the removal, so at + 1 still points to the old neighbour:
    // with the view button at 4, the action goes in before the one that was at 5. If the view
    // button is last or absent, the action stays where it was.
    if (const qsizetype at = tools.indexOf(dxBLBBrowser); at >= 0 && at + 1 < tools.size()) {
        dxToolBar->removeAction(dxBLBPhases);
        dxToolBar->insertAction(tools.at(at + 1), dxBLBPhases);
    }
    ConnectAction(dxBLBPhases, this, [this] { ViewApprovalPhases(); });
    for (QAction *hidden : {dxBLBPrint, dxBLBImpExp})
        hidden->setVisible(false);

    buildConditions();
    cxGrid1DBTableView1->showColumns({{QStringLiteral("ID"), QStringLiteral("序号"), 50},
                                      {QStringLiteral("CLIENTNAME"), QStringLiteral("客户名称"), 160},
                                      {QStringLiteral("APPLYUSER"), QStringLiteral("申请人"), 80},
                                      {QStringLiteral("APPLYTIME"), QStringLiteral("申请时间"), 140},
                                      {QStringLiteral("APPLYDAYS"), QStringLiteral("申请天数"), 70},
                                      {QStringLiteral("APPLYREASONS"), QStringLiteral("申请原因"), 200},
                                      {QStringLiteral("CURPHASENAME"), QStringLiteral("当前状态"), 90},
                                      {QStringLiteral("CURPHASEUSER"), QStringLiteral("审批人"), 80},
                                      {QStringLiteral("CURPHASEDATE"), QStringLiteral("审批时间"), 140},
                                      {QStringLiteral("APPROVALIDEA"), QStringLiteral("审批意见"), 200}});
    // 状态值 (APPLYSTATE) is left out of the shown columns: it only colours the rows.
    cxGrid1DBTableView1->setColumnCaption(kStateField, QStringLiteral("状态值"));
    cxGrid1DBTableView1->setRowNumberColumn(QStringLiteral("ID"));
    // Hidden for good and kept out of the column configuration.
    SetGridColumnTag(cxGrid1DBTableView1, kStateField, -10);
    hideStateColumn();
    // The colour is read by row number, so painting does not move the table's current row. An
    // invalid QVariant leaves the default colour, which is what states 0 and 1 get.
    cxGrid1DBTableView1->tableModel()->setRowForeground([this](int row) -> QVariant {
        const int field = dtGoSeaApp->fieldIndex(kStateField);
        if (field < 0)
            return {};
        const QString state = dtGoSeaApp->value(row, field).toString();
        if (state == QLatin1String("2"))
            return QBrush(Qt::darkGreen);
        if (state == QLatin1String("3"))
            return QBrush(Qt::red);
        return {};
    });
    connect(dtGoSeaApp, &data::MemTable::currentRowChanged, this, [this] { RowChanged(); });
    // A reset can bring the columns back, so the state column is hidden again, and the buttons are
    // set anew because the current row may be another one.
    connect(dtGoSeaApp, &data::MemTable::tableReset, this, [this] {
        hideStateColumn();
        RowChanged();
    });
    // Nothing is loaded yet, so this first call turns the approve, reverse and void buttons off.
    RowChanged();
}

void TFrmGoSeaAppList::buildConditions()
{
    QHBoxLayout *row = NewConditionRow(pnlFineCondition);
    client = new ListClientBox(row, pnlFineCondition, QStringLiteral("客户名称："), QStringLiteral("cxClientName"), this);
    period = new ListPeriod(row, pnlFineCondition, QStringLiteral("申请时间："), QStringLiteral("本月"));
    period->OnPresetChosen([this] { QueryApplications(); });
    connect(client->box, &QLineEdit::textChanged, this, [this] {
        // Text set before the window is shown starts no query; FirstShow runs the first one.
        if (Shown())
            RunAction([this] { QueryApplications(); });
    });
}

void TFrmGoSeaAppList::showEvent(QShowEvent *event)
{
    TZKRDataList::showEvent(event);
    hideStateColumn();
}

void TFrmGoSeaAppList::FirstShow()
{
    hideStateColumn();
    RunAction([this] { QueryApplications(); });
    // The focus is set after the query, which may move it itself when nothing is found.
    client->box->setFocus(Qt::OtherFocusReason);
}

void TFrmGoSeaAppList::hideStateColumn()
{
    // The column is looked up by field name at each call, because its position can change; a grid
    // without it is left alone.
    if (const int state = cxGrid1DBTableView1->columnOf(kStateField); state >= 0)
        cxGrid1DBTableView1->setColumnHidden(state, true);
}

void TFrmGoSeaAppList::dxBBCfgClick()
{
    TZKRDataList::dxBBCfgClick();
    // The column configuration may have changed what is visible, so the hiding must come after it.
    hideStateColumn();
}

void TFrmGoSeaAppList::closeEvent(QCloseEvent *event)
{
    // The table's signals are cut before the base closes the window, so that changes to the table
    // during closing no longer reach RowChanged.
    disconnect(dtGoSeaApp, nullptr, this, nullptr);
    TZKRDataList::closeEvent(event);
}

void TFrmGoSeaAppList::QueryApplications()
{
    // The period and the customer go to the server as the dataset's condition;
    // it lists the applications newest first, as a whole table narrowed here would.
    QString where = QStringLiteral(" ") + period->Between(QStringLiteral("G.APPLYTIME"));
    const QString name = client->Name();
    // The name must match in full, not in part. An empty name adds no condition, so the period
    // alone limits the list.
    if (!name.isEmpty())
        where += QStringLiteral(" And C.CLIENTNAME = ") + data::QuotedStr(name);
    // Waiting events, such as repaints, run before the load. The condition is already built, so
    // input handled here does not change it.
    QApplication::processEvents();
    try {
        // This guard ends with the try block, also when open throws, so the controls are enabled
        // again before the failure is reported.
        const data::ControlsDisabled off(dtGoSeaApp);
        dtGoSeaApp->close();
        dtGoSeaApp->setWhere(where);
        dtGoSeaApp->open();
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("查询归海延期申请"), error, FailureAudience::User);
    }
    // This runs after a failure too, so the buttons do not stay set for a row of the earlier list.
    RowChanged();
    RefocusWhenNothingFound(client->box, dtGoSeaApp);
}

void TFrmGoSeaAppList::RowChanged()
{
    // Stops a nested call, should setting the buttons lead back here. The flag is reset at the
    // end, so a return added in between would block later updates.
    if (m_inRowChange)
        return;
    m_inRowChange = true;
    const bool rows = hasRows();
    const int state = rows ? dtGoSeaApp->value(kStateField).toInt() : -1;
    const int phase = rows ? dtGoSeaApp->value(QStringLiteral("CURPHASENUM")).toInt() : 0;
    // Without rows the state is -1 and nothing is enabled. State 1 with phase 0 allows approving
    // and voiding; state 1 with phase 2 allows approving and reversing; states 2 and 3 allow none
    // of them.
    const bool open = rows && (state == 0 || state == 1);
    dxBLBAdd->setEnabled(open);
    dxBLBModify->setEnabled(open && phase > 0);
    dxBLBDelete->setEnabled(open && phase == 0);
    m_inRowChange = false;
}

bool TFrmGoSeaAppList::hasRows() const
{
    // A filled table can still have no current row, and the callers go on to read values of that
    // row.
    return dtGoSeaApp->isOpen() && !dtGoSeaApp->isEmpty() && dtGoSeaApp->currentRow() >= 0;
}

bool TFrmGoSeaAppList::isApproverOf(int phase) const
{
    data::MemTable *phases = DM->dtUserFlowPhase;
    // While the operator's phases are not loaded, nobody counts as an approver.
    if (!phases->isOpen())
        return false;
    // Reading by row number leaves the current row of this shared table where it is. A row counts
    // when its DATATYPE is 1 and its PHASENUM is the phase asked for.
    for (int row = 0; row < phases->rowCount(); ++row) {
        if (phases->value(row, phases->fieldIndex(QStringLiteral("DATATYPE"))).toInt() == 1 &&
            phases->value(row, phases->fieldIndex(QStringLiteral("PHASENUM"))).toInt() == phase)
            return true;
    }
    return false;
}

// The approval card works on its own copy of the application; modes 2
// approve, 3 void, 4 reverse and 5 view.
void TFrmGoSeaAppList::RunCard(const CardPresets &presets)
{
    TGoSeaApprovalData application(DM);
    application.Load(presets.id);
    TFrmGoSeaApprovalInfo::Run(this, presets.mode, &application);
}

void TFrmGoSeaAppList::ReloadList()
{
    QueryApplications();
}

void TFrmGoSeaAppList::AfterCard(const CardPresets &presets)
{
    // Viewing changes nothing, so the list keeps its rows and its position.
    if (presets.mode == 5)
        return;
    // The id comes from the presets and not from the current row, which the reload replaces.
    ReloadAndLocate(presets.id);
    RowChanged();
}

void TFrmGoSeaAppList::openApplication(int mode)
{
    // Callers must have checked that there is a current row, since its ID is read here without a
    // test.
    OpenCard(mode, dtGoSeaApp->value(QStringLiteral("ID")).toInt());
}

bool TFrmGoSeaAppList::hasRowFor(const QString &action) const
{
    if (hasRows())
        return true;
    ShowMsg(QStringLiteral("列表中无有效记录，无法进行%1操作！").arg(action), 1);
    return false;
}

bool TFrmGoSeaAppList::mayApprovePhase(int phase, const QString &action) const
{
    if (isApproverOf(phase))
        return true;
    ShowWarning(QStringLiteral("你没有权限%1该记录！").arg(action));
    return false;
}

bool TFrmGoSeaAppList::isStillOpenFor(const QString &action) const
{
    // An empty state reads as 0 and so counts as open.
    const int state = dtGoSeaApp->value(kStateField).toInt();
    if (state == 2) {
        ShowWarning(QStringLiteral("当前申请记录已审批完成，不能进行%1操作").arg(action));
        return false;
    }
    if (state == 3) {
        ShowWarning(QStringLiteral("当前申请记录已作废，不能进行%1操作").arg(action));
        return false;
    }
    return true;
}

void TFrmGoSeaAppList::dxBLBAddClick()
{
    if (!hasRowFor(QStringLiteral("审批")))
        return;
    // Approving concerns the next phase: with CURPHASENUM 1 the operator must be an approver of
    // phase 2. The state is tested first, so a finished application gives one message and the
    // right is not asked.
    if (isStillOpenFor(QStringLiteral("审批")) &&
        mayApprovePhase(dtGoSeaApp->value(QStringLiteral("CURPHASENUM")).toInt() + 1, QStringLiteral("审批")))
        openApplication(2);
}

void TFrmGoSeaAppList::dxBLBModifyClick()
{
    if (!hasRowFor(QStringLiteral("反审")))
        return;
    const QString phaseText = dtGoSeaApp->value(QStringLiteral("CURPHASENUM")).toString();
    // Phase 0 or an empty value means that no approval has been given yet, so there is nothing to
    // reverse.
    if (phaseText == QLatin1String("0") || phaseText.isEmpty()) {
        ShowWarning(QStringLiteral("当前申请记录还未审批，不能进行反审操作"));
        return;
    }
    // Reversing concerns the phase already approved: with CURPHASENUM 2 the operator must be an
    // approver of phase 2, not 3.
    if (isStillOpenFor(QStringLiteral("反审")) && mayApprovePhase(phaseText.toInt(), QStringLiteral("反审")))
        openApplication(4);
}

void TFrmGoSeaAppList::dxBLBDeleteClick()
{
    if (!hasRowFor(QStringLiteral("作废")))
        return;
    // Voiding needs state 1 and no approved phase. Once phase 1 is approved, CURPHASENUM is 1 and
    // the message below appears instead.
    if (dtGoSeaApp->value(kStateField).toInt() == 1 && dtGoSeaApp->value(QStringLiteral("CURPHASENUM")).toInt() == 0) {
        openApplication(3);
        return;
    }
    ShowInfo(QStringLiteral("待审批的申请数据才能进行作废操作！"));
}

void TFrmGoSeaAppList::dxBLBBrowserClick()
{
    // An empty list is passed over without a message, unlike in the other actions.
    if (hasRows())
        openApplication(5);
}

void TFrmGoSeaAppList::ViewApprovalPhases()
{
    if (!hasRows()) {
        ShowMsg(QStringLiteral("列表中无有效记录，无法查看审批过程！"), 1);
        return;
    }
    WindowRequest request;
    request.extra.insert(QStringLiteral("DATAID"), dtGoSeaApp->value(QStringLiteral("ID")).toString());
    // This is the same DATATYPE that isApproverOf looks for, so the window gets the kind of flow
    // whose phases are checked here.
    request.extra.insert(QStringLiteral("DATATYPE"), QStringLiteral("1"));
    FormRegistry::RunModalOrSayNotAvailable(QStringLiteral("TFrmViewWorkPhase"), QStringLiteral("查看审批过程"), this, request);
}

} // namespace zelkor::client
