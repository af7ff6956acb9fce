/*
 * Lets the user browse, filter, delete, export and call back the calls kept in the CALLLOG table.
 * A click in the side list picks a call type, which sets the labels, captions and CallType; the
 * filter bar then gives the date, kind and text conditions of the query. The grid shows the same
 * in-memory table that the actions read and change, so a query affects both at once. Opening works
 * in two steps: the constructor builds the controls without querying, and the first show sets the
 * dates and loads the list. Waiting calls and damaged queue files reported by the phone box appear
 * as red notices above the grid.
 */
#include "client/telephony/tfrmcalllogmanage.h"

#include "client/framework/controls/windowtoolbar.h"
#include "client/framework/data/actionguard.h"
#include "client/framework/calendar/daterangepreset.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/reopen.h"
#include "client/framework/data/tdm.h"
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/dialogs/tfrmaddvalue.h"
#include "client/framework/export/gridexport.h"
#include "client/framework/forms/browsepane.h"
#include "client/framework/forms/datefilter.h"
#include "client/framework/forms/keptgridrows.h"
#include "client/telephony/callboxes.h"
#include "client/telephony/callkinds.h"
#include "client/telephony/phoneboxdriver.h"
#include "client/telephony/tcallout.h"
#include "client/telephony/telephonymodule.h"
#include "client/telephony/tfrmcallrecplay.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/datagrid.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace zelkor::client {

namespace {

// What each navigation item shows: the call type, the filter bar's three
// labels, the captions of number, time, name and kind, and the call-back button.
struct CallView {
    // The digit compared with CALL_TYPE, kept as text because CallType is a string.
    const char *type;
    const char *labels[3];
    const char *captions[4];
    const char *callBack;
};

// The position here is the row in the side list, so both must keep the same order. It is not the
// call type: row 0 holds type 2, row 1 type 1 and row 2 type 3.
const CallView kViews[3] = {
    {"2", {"来电时间：", "来电类型：", "来电号码或单位："}, {"来电号码", "来电时间", "来电单位(联系人)", "来电类型"}, "回拨电话"},
    {"1", {"去电时间：", "去电类型：", "去电号码或单位："}, {"去电号码", "去电时间", "去电单位(联系人)", "去电类型"}, "重拨电话"},
    {"3", {"来电时间：", "来电类型：", "来电号码或单位："}, {"来电号码", "来电时间", "来电单位(联系人)", "来电类型"}, "回拨电话"},
};

// The entry that stands for no condition on the kind. The box is filled with this same constant
// and WhereText compares against it, so the two cannot drift apart.
const QString kAll = QStringLiteral("全部");

// Gives midnight at the start of the day as SQL text; WhereText builds both ends of its period
// with it.
QString dayStart(const QDate &date)
{
    return data::SqlDateTime(QDateTime(date, QTime(0, 0)));
}

} // namespace

// The table gets its remote source before buildUi hands it to the grid. No query runs here;
// showEvent does the first one. Closing the window deletes it, so a pointer to it must not be used
// after that.
TFrmCalllogmanage::TFrmCalllogmanage(QWidget *parent)
    : TZKRForm(parent), m_calllog(std::make_unique<data::MemTable>()), m_printData(std::make_unique<data::MemTable>())
{
    setObjectName(QStringLiteral("TFrmCalllogmanage"));
    setWindowTitle(QStringLiteral("通话记录管理"));
    setAttribute(Qt::WA_DeleteOnClose);
    FormCreate();
    UseRemoteSource(*m_calllog, QStringLiteral("CALLLOG"));
    // A local table for the print parameters, with no remote source; FillPrintParams writes its
    // row.
    m_printData->setFields({{QStringLiteral("Begin_Date"), data::FieldType::DateTime, 0, 0},
                            {QStringLiteral("End_Date"), data::FieldType::DateTime, 0, 0},
                            {QStringLiteral("Call_Kind"), data::FieldType::Text, 300, 0},
                            {QStringLiteral("LinkName"), data::FieldType::Text, 1000, 0}});
    buildUi();
}

// Defined in this file because deleting the tables needs the full MemTable type, which is included
// above.
TFrmCalllogmanage::~TFrmCalllogmanage() = default;

// Builds toolbar, side list, filter bar, notices and grid. Order matters near the end:
// SelectItem(-1) writes to labels, actions and the side list's neighbours, so these must exist by
// then.
void TFrmCalllogmanage::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QToolBar *bar = NewWindowToolBar(this);
    // Creates a toolbar action and connects it to a guarded member function. A null slot leaves
    // the action unconnected, for callers that connect it themselves or not at all.
    const auto action = [this, bar](const char *name, const QString &caption, const char *icon, QKeySequence key,
                                    void (TFrmCalllogmanage::*slot)()) {
        QAction *a = AddToolAction(bar, name, caption, icon, key);
        if (slot)
            connect(a, &QAction::triggered, this, Guarded(this, slot));
        return a;
    };
    actDelete = action("actDelete", QStringLiteral("删除通话记录"), "edit-delete", QKeySequence(Qt::CTRL | Qt::Key_D),
                       &TFrmCalllogmanage::actDeleteExecute);
    actCallBack = action("actCallBack", QStringLiteral("回拨电话"), "call-start", QKeySequence(Qt::CTRL | Qt::Key_R),
                         &TFrmCalllogmanage::actCallBackExecute);
    actSendSms = action("actSendSms", QStringLiteral("发送短信"), "mail-send", {}, nullptr);
    actSendSms->setVisible(false);
    actPlay = action("actPlay", QStringLiteral("播放录音"), "media-playback-start", {}, &TFrmCalllogmanage::actPlayExecute);
    // The print drop-down only fills the print parameters; it stays hidden.
    actPrint = action("actPrint", QStringLiteral("打印(&P)"), "document-print", {}, &TFrmCalllogmanage::FillPrintParams);
    auto *printMenu = new QMenu(this);
    printMenu->addAction(QStringLiteral("打印(&P)"), this, &TFrmCalllogmanage::FillPrintParams);
    printMenu->addAction(QStringLiteral("打印预览"), this, &TFrmCalllogmanage::FillPrintParams);
    // Opens the log first if no query has done so yet; a list already open is left as it is.
    printMenu->addAction(QStringLiteral("打印模板设置"), this, [this] {
        if (!m_calllog->isOpen())
            QueryCallLog(CallType);
        FillPrintParams();
    });
    actPrint->setMenu(printMenu);
    actPrint->setVisible(false);
    actExport = action("actExport", QStringLiteral("导出为EXCEL"), "x-office-spreadsheet", {}, &TFrmCalllogmanage::actExportExecute);
    actRefresh = action("actRefresh", QStringLiteral("刷新(&R)"), "view-refresh", {}, &TFrmCalllogmanage::actRefreshExecute);
    actSimulate = action("actSimulate", QStringLiteral(" 模拟来电 "), "call-incoming", {}, &TFrmCalllogmanage::actSimulateExecute);
    actSimulate->setToolTip(QStringLiteral("可输入一个电话号码，模拟来电后系统的处理情况"));
    // Passed without a slot because closing goes through CloseHostedWindow, a free function,
    // connected on the next line.
    actClose = action("actClose", QStringLiteral("关闭窗口"), "window-close", QKeySequence(Qt::CTRL | Qt::Key_Q), nullptr);
    connect(actClose, &QAction::triggered, this, [this] { CloseHostedWindow(this); });
    layout->addWidget(bar);

    auto *split = new QSplitter(this);
    auto *nav = new QWidget(split);
    auto *navLayout = new QVBoxLayout(nav);
    navLayout->setContentsMargins(2, 2, 2, 2);
    navLayout->addWidget(new QLabel(QStringLiteral("通话记录"), nav));
    NavBar = new QListWidget(nav);
    NavBar->setObjectName(QStringLiteral("NavBar"));
    NavBar->setMinimumWidth(110);
    for (const auto &[icon, caption] : {std::pair{"call-incoming", "来电记录"}, std::pair{"call-outgoing", "去电记录"},
                                        std::pair{"call-missed", "未接来电"}})
        NavBar->addItem(new QListWidgetItem(QIcon::fromTheme(QLatin1String(icon)), QString::fromUtf8(caption)));
    navLayout->addWidget(NavBar);
    // itemClicked comes from the mouse and not from setCurrentRow, so the setCurrentRow call
    // inside SelectItem does not start a second query.
    connect(NavBar, &QListWidget::itemClicked, this, Guarded([this](QListWidgetItem *item) { SelectItem(NavBar->row(item)); }));

    auto *main = new QWidget(split);
    auto *mainLayout = new QVBoxLayout(main);
    mainLayout->setContentsMargins(2, 2, 2, 2);
    auto *filter = new QHBoxLayout;
    lbDate = new QLabel(main);
    const DateFilterEdits dates = CreateDateFilterEdits(main);
    cbxDate = dates.preset;
    // Chosen before the change signal is connected further down, so setDatesFromPreset does not
    // run here. InitView applies the preset to the two date boxes on the first show.
    cbxDate->setCurrentIndex(4);
    DT1 = dates.from;
    DT1->setObjectName(QStringLiteral("DT1"));
    DT2 = dates.to;
    DT2->setObjectName(QStringLiteral("DT2"));
    lbKind = new QLabel(main);
    cbCall_Kind = new QComboBox(main);
    cbCall_Kind->setObjectName(QStringLiteral("cbCall_Kind"));
    cbCall_Kind->setMinimumWidth(100);
    btnCallKind = new QToolButton(main);
    btnCallKind->setObjectName(QStringLiteral("btnCallKind"));
    btnCallKind->setText(QStringLiteral("..."));
    btnCallKind->setToolTip(QStringLiteral("维护来电类型"));
    lbLinkName = new QLabel(main);
    edtLinkName = new QLineEdit(main);
    edtLinkName->setObjectName(QStringLiteral("edtLinkName"));
    edtLinkName->setMinimumWidth(120);
    btnQuery = new QPushButton(QIcon::fromTheme(QStringLiteral("edit-find")), QStringLiteral("查询(&Q)"), main);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    // Two rows, the period above the kind and the number with 查询, so that
    // the whole bar and its button show at 1024×700 beside the side panel;
    // narrower still, the rows scroll sideways instead of widening the window.
    auto *period = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{lbDate, cbxDate, DT1, new QLabel(QStringLiteral("至"), main), DT2})
        period->addWidget(w);
    period->addStretch();
    for (QWidget *w : std::initializer_list<QWidget *>{lbKind, cbCall_Kind, btnCallKind, lbLinkName, edtLinkName, btnQuery})
        filter->addWidget(w);
    filter->addStretch();
    auto *conditions = new QWidget(main);
    conditions->setObjectName(QStringLiteral("pnlConditions"));
    auto *rows = new QVBoxLayout(conditions);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addLayout(period);
    rows->addLayout(filter);
    mainLayout->addWidget(NewConditionStrip(main, conditions));
    // Calls taken while the server was away wait for their rows; the list says so until they are written.
    lbPending = new QLabel(main);
    lbPending->setObjectName(QStringLiteral("lbPending"));
    lbPending->setStyleSheet(QStringLiteral("color: #B00000;"));
    lbPending->setWordWrap(true);
    lbPending->setVisible(false);
    mainLayout->addWidget(lbPending);
    // The signal reports changes from now on; showEvent also asks for the present count, since
    // calls may already be waiting when the window opens.
    connect(&PhoneBox(), &PhoneBoxDriver::PendingCallsChanged, this, &TFrmCalllogmanage::ShowPendingCalls);
    // Calls of a queue file that could not be read are not in the list: it says so for the whole run.
    lbQueueDamaged = new QLabel(main);
    lbQueueDamaged->setObjectName(QStringLiteral("lbQueueDamaged"));
    lbQueueDamaged->setStyleSheet(QStringLiteral("color: #B00000;"));
    lbQueueDamaged->setWordWrap(true);
    lbQueueDamaged->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lbQueueDamaged->setVisible(false);
    mainLayout->addWidget(lbQueueDamaged);
    connect(&PhoneBox(), &PhoneBoxDriver::QueueDamaged, this, &TFrmCalllogmanage::ShowDamagedQueue);
    // A new preset changes the two dates without querying; the list follows on 查询, on Enter in the
    // text box or on a refresh.
    connect(cbxDate, &QComboBox::currentIndexChanged, this, Guarded(this, &TFrmCalllogmanage::setDatesFromPreset));
    connect(btnQuery, &QPushButton::clicked, this, Guarded(this, &TFrmCalllogmanage::actRefreshExecute));
    connect(edtLinkName, &QLineEdit::returnPressed, this, Guarded(this, &TFrmCalllogmanage::actRefreshExecute));
    connect(btnCallKind, &QToolButton::clicked, this, Guarded([this] { MaintainCallKinds(cbCall_Kind, kAll); }));

    cxGrid1 = new widgets::DataGrid(main);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    // The grid works directly on m_calllog, so its row numbers can be used as table rows, as the
    // delete does.
    cxGrid1->setTable(m_calllog.get());
    cxGrid1->setFooterVisible(true);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be selected for one delete; play and call back use the table's current
    // record instead.
    cxGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cxGrid1->setFooterRowCount(QStringLiteral("CALL_PHONE"), QStringLiteral("共有 %1 条"));
    // Not logged in, the log keeps the calls it showed; after the login again it reads them anew.
    auto *kept = new KeptGridRows(cxGrid1, [this] { QueryCallLog(CallType); }, this);
    kept->SetKeyFields([] { return QStringList{QStringLiteral("ID")}; });
    kept->Watch();
    mainLayout->addWidget(cxGrid1, 1);
    split->addWidget(nav);
    split->addWidget(main);
    split->setStretchFactor(1, 1);
    split->setSizes({120, 900});
    layout->addWidget(split, 1);
    FillCallKinds(cbCall_Kind, kAll);
    // Minus one sets the texts and CallType of the first view but neither marks a row nor queries,
    // because the dates are not set yet.
    SelectItem(-1);
}

// Runs on each show, but the dates and the first query are set up once. The flag is set before
// InitView so that a further show event cannot start it again. The two notices are brought up to
// date every time.
void TFrmCalllogmanage::showEvent(QShowEvent *event)
{
    TZKRForm::showEvent(event);
    if (!m_initialised) {
        m_initialised = true;
        InitView();
    }
    ShowPendingCalls(PhoneBox().PendingCallCount());
    ShowDamagedQueue();
}

// Joins the notes with a full stop and a line break and adds a closing hint to the error log; with
// no notes the label is emptied and hidden.
void TFrmCalllogmanage::ShowDamagedQueue()
{
    const QStringList &notes = PhoneBox().DamagedQueueNotes();
    lbQueueDamaged->setText(notes.isEmpty() ? QString() : notes.join(QStringLiteral("。\n")) + QStringLiteral("。详见出错日志。"));
    lbQueueDamaged->setVisible(!notes.isEmpty());
}

// Shows how many calls still wait to be written. A falling count means some were written, so the
// list is read again: from 3 to 1 queries, from 1 to 3 only changes the text. Before the first
// show nothing is queried.
void TFrmCalllogmanage::ShowPendingCalls(int count)
{
    const int before = m_pendingShown;
    // Stored before the query below, so a further report is compared with the newest count.
    m_pendingShown = count;
    lbPending->setText(count > 0 ? QStringLiteral("有 %1 个通话因与应用服务器的连接中断尚未写入通话记录，连接恢复后将自动写入。").arg(count)
                                 : QString());
    lbPending->setVisible(count > 0);
    // Calls just written belong in the list the person is looking at.
    if (m_initialised && count < before)
        QueryCallLog(CallType);
}

// A month or a year ends on its last day; the query takes that day whole.
void TFrmCalllogmanage::setDatesFromPreset()
{
    SetDateRangeByPreset(cbxDate, DT1, DT2);
}

// The dates come first because SelectItem queries at once and WhereText reads them from the boxes.
void TFrmCalllogmanage::InitView()
{
    setDatesFromPreset();
    SelectItem(0);
}

// Switches the window to one view: 0 incoming, 1 outgoing, 2 missed. A negative item prepares the
// texts and CallType without querying.
void TFrmCalllogmanage::SelectItem(int item)
{
    // Clamping keeps the index inside the table: -1 uses view 0, and a number above 2 uses view 2.
    const CallView &view = kViews[std::clamp(item, 0, 2)];
    lbDate->setText(QString::fromUtf8(view.labels[0]));
    lbKind->setText(QString::fromUtf8(view.labels[1]));
    lbLinkName->setText(QString::fromUtf8(view.labels[2]));
    actCallBack->setText(QString::fromUtf8(view.callBack));
    CallType = QString::fromLatin1(view.type);
    if (item < 0)
        return;
    NavBar->setCurrentRow(item);
    QueryCallLog(CallType);
}

// Builds the condition from the filter bar as it stands now. The call type is left out, since
// QueryCallLog applies it as a filter on the table.
QString TFrmCalllogmanage::WhereText() const
{
    // The end is exclusive and one day later: for the 1st to the 31st it asks for times from
    // midnight on the 1st up to, but not including, midnight after the 31st. A call at 23:59:59 on
    // the last day is still found.
    QString where = QStringLiteral("CALL_DATE >= ") + dayStart(DT1->date()) + QStringLiteral(" and CALL_DATE < ") +
                    dayStart(DT2->date().addDays(1));
    const QString kind = cbCall_Kind->currentText().trimmed();
    // An empty box means the same as 全部: calls of all kinds.
    if (!kind.isEmpty() && kind != kAll)
        where += QStringLiteral(" and CALL_KIND = ") + data::QuotedStr(kind);
    const QString text = edtLinkName->text().trimmed();
    if (!text.isEmpty()) {
        // A typed "%" stays a wildcard; a quote is only a character.
        const QString like = data::QuotedStr(QLatin1Char('%') + text + QLatin1Char('%'));
        where += QStringLiteral(" and (CALL_PHONE like ") + like + QStringLiteral(" or LINKNAME like ") + like +
                 QLatin1Char(')');
    }
    return where;
}

// Reloads the table by the filter bar and narrows it to one call type. Both the side list and the
// refresh end here. A failure is reported to the user and does not leave this method, so callers
// need no handling of their own for it.
void TFrmCalllogmanage::QueryCallLog(const QString &callType)
{
    CallType = callType;
    try {
        const data::ControlsDisabled off(m_calllog.get());
        ReopenWhere(*m_calllog, WhereText());
        // XH has no data of its own: its value is empty and the grid uses the column for row
        // numbers. The check avoids adding the field twice when it is still there after a reopen.
        if (m_calllog->fieldIndex(QStringLiteral("XH")) < 0)
            m_calllog->addCalculatedField(QStringLiteral("XH"), data::FieldType::Integer, [](const data::Row &) { return QVariant(); });
        // False asks for descending order, so the newest calls come first.
        m_calllog->setSort({{QStringLiteral("CALL_DATE"), false}});
        bool number = false;
        const int type = callType.toInt(&number);
        // Only a parsed number enters the filter text: "2" gives CALL_TYPE = 2, while text that is
        // no number gives CALL_TYPE = 0.
        m_calllog->setFilter(QStringLiteral("CALL_TYPE = %1").arg(number ? type : 0));
        m_calllog->setFiltered(true);
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("查询通话记录"), error, FailureAudience::User);
    }
    showColumns();
}

// Sets the columns again after each query, because the captions depend on the call type. It runs
// after a failed query too, so it returns early when the table is not open.
void TFrmCalllogmanage::showColumns()
{
    if (!m_calllog->isOpen())
        return;
    // Turns the type back into a table position: "1" gives 1, "3" gives 2, and anything else falls
    // back to the incoming view at 0.
    const CallView &view = kViews[CallType == QLatin1String("1") ? 1 : CallType == QLatin1String("3") ? 2 : 0];
    cxGrid1->setRowNumberColumn(QStringLiteral("XH"));
    cxGrid1->showColumns({{QStringLiteral("XH"), QStringLiteral("序号"), 50},
                          {QStringLiteral("CALL_PHONE"), QString::fromUtf8(view.captions[0]), 110},
                          {QStringLiteral("CALL_DATE"), QString::fromUtf8(view.captions[1]), 140},
                          {QStringLiteral("LINKNAME"), QString::fromUtf8(view.captions[2]), 180},
                          {QStringLiteral("CALL_KIND"), QString::fromUtf8(view.captions[3]), 80},
                          {QStringLiteral("CALL_NOTE"), QStringLiteral("通话内容"), 200},
                          {QStringLiteral("TALKTOTAL"), QStringLiteral("通话时长"), 70},
                          {QStringLiteral("RECTOTAL"), QStringLiteral("录音时间"), 70},
                          {QStringLiteral("PHONE_AREA"), QStringLiteral("号码归属地"), 120},
                          {QStringLiteral("PHONE_NUM"), QStringLiteral("本机电话号码"), 100}});
}

// Tests for an open table first, since the list may be asked before a query has succeeded.
bool TFrmCalllogmanage::listHasRows() const
{
    return m_calllog->isOpen() && !m_calllog->isEmpty();
}

// Returns the selected rows in ascending order; the selection model does not promise an order. The
// result is empty when nothing is selected.
QList<int> TFrmCalllogmanage::SelectedRows() const
{
    QList<int> rows;
    if (const QItemSelectionModel *selection = cxGrid1->selectionModel())
        for (const QModelIndex &index : selection->selectedRows())
            rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The call records a delete chose, by their keys.
const ChoiceKey<QVariantList> kCallsToDelete {"删除.通话记录"};

// Deletes by key in four steps: collect the IDs, ask, mark the rows deleted in the table, then
// save them together. The keys matter because row numbers shift as soon as the first row goes.
void TFrmCalllogmanage::actDeleteExecute()
{
    // The records chosen, by their keys: a run again after a login deletes
    // them, whatever the list read anew shows or selects by then.
    QVariantList ids = ChosenBefore(kCallsToDelete).value_or(QVariantList());
    if (ids.isEmpty()) {
        if (!listHasRows())
            return;
        const QList<int> rows = SelectedRows();
        if (rows.isEmpty()) {
            CallInfoBox(QStringLiteral("请选择要删除的通话记录！"));
            return;
        }
        const int idField = m_calllog->fieldIndex(QStringLiteral("ID"));
        for (int row : rows)
            ids << m_calllog->value(row, idField);
    }
    // Kept before the question and the save, so that a run after a new login finds these keys
    // through ChosenBefore and skips the selection.
    ids = KeptChoice(kCallsToDelete, ids);
    const QString question = ids.size() == 1 ? QStringLiteral("您真的要删除当前通话记录吗？")
                                             : QStringLiteral("确定要删除当前选择的%1条通话记录吗？").arg(ids.size());
    if (!CallQuestion(question))
        return;
    bool deleted = false;
    int found = 0;
    {
        const data::ControlsDisabled off(m_calllog.get());
        try {
            for (const QVariant &id : ids) {
                // A record no longer in the list is skipped without stopping the others: of 3
                // chosen with 1 gone, 2 are deleted and found is 2.
                if (m_calllog->locate({QStringLiteral("ID")}, {id})) {
                    m_calllog->deleteCurrent();
                    ++found;
                }
            }
            // One save covers all the deletes; with none found there is nothing to send.
            if (found > 0)
                SaveTablesIn(SaveContext(this), {m_calllog.get()});
            // Means that no error occurred, not that a row went; the messages below use found to
            // tell these cases apart.
            deleted = true;
        } catch (const std::exception &error) {
            // Drops the deletes not yet saved, so that a later save of this table does not send
            // them.
            m_calllog->cancelPendingChanges();
            // Goes to the log alone, because the user is told below, either by the login offer or
            // by the failure message.
            ReportFailure(QStringLiteral("删除通话记录"), error, FailureAudience::Log);
        }
    }
    cxGrid1->clearSelection();
    // The lost connection asks alone: 是 logs in and deletes the same records.
    if (!deleted && !OfferLogInAgain())
        CallInfoBox(QStringLiteral("删除失败，请检查后重试！"));
    else if (deleted && found == 0)
        CallInfoBox(QStringLiteral("所选记录已被删除或不在列表中，请刷新后重试！"));
}

// Opens the dial pad with the number of the current record, whatever other rows are selected; an
// empty list does nothing.
void TFrmCalllogmanage::actCallBackExecute()
{
    if (!listHasRows())
        return;
    ShowDialPad(m_calllog->value(QStringLiteral("CALL_PHONE")).toString());
}

// Plays the recording of the current record. An empty list and a record without a file name each
// get their own message, and the player is not opened.
void TFrmCalllogmanage::actPlayExecute()
{
    if (!listHasRows()) {
        CallInfoBox(QStringLiteral("列表中没有通话记录，无法播放录音！"));
        return;
    }
    const QString file = m_calllog->value(QStringLiteral("RECFILE_NAME")).toString();
    if (file.trimmed().isEmpty()) {
        CallInfoBox(QStringLiteral("当前通话记录没有录音文件，无法播放录音！"));
        return;
    }
    // The player lives on the stack and exec blocks until it closes, so the file and labels must
    // be filled in before that call.
    TFrmCallRecPlay player(this);
    player.FileName = file;
    player.lbCall_Phone->setText(m_calllog->value(QStringLiteral("CALL_PHONE")).toString());
    player.lbCall_Time->setText(m_calllog->value(QStringLiteral("CALL_DATE")).toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")));
    player.lbRecTotal->setText(m_calllog->value(QStringLiteral("RECTOTAL")).toString());
    player.exec();
}

void TFrmCalllogmanage::actExportExecute()
{
    ExportGridToFile(nullptr, windowTitle(), cxGrid1);
}

void TFrmCalllogmanage::actRefreshExecute()
{
    QueryCallLog(CallType);
}

// Asks for a number and passes it to the phone box as if it were calling. Cancelling ends it
// quietly; an empty or non-digit entry shows a message and simulates nothing.
void TFrmCalllogmanage::actSimulateExecute()
{
    TFrmAddValue prompt(this);
    prompt.setPrompt(QStringLiteral("请输入模拟的来电号码"));
    prompt.setDigitsOnly(true);
    if (prompt.exec() != QDialog::Accepted)
        return;
    const QString number = prompt.value().trimmed();
    // Pasted text passes the key filter: a number is digits only.
    if (number.isEmpty() || std::any_of(number.begin(), number.end(), [](QChar c) { return !c.isDigit(); })) {
        CallInfoBox(QStringLiteral("模拟的来电号码只能是数字，请重新输入！"));
        return;
    }
    PhoneBox().SimulateIncomingCall(number);
}

// Writes the present filter bar values into a single row of print parameters. They come from the
// boxes, so they may differ from the list if the boxes changed after the last query.
void TFrmCalllogmanage::FillPrintParams()
{
    const data::ControlsDisabled off(m_calllog.get());
    m_printData->close();
    // The table gets its own field list again after the close, so the insert starts from the same
    // columns without the values of an earlier call.
    m_printData->setFields(m_printData->fields());
    m_printData->insert();
    m_printData->setValue(QStringLiteral("Begin_Date"), QDateTime(DT1->date(), QTime(0, 0)));
    // This is the chosen last day itself, at midnight, unlike the query, whose end is the day
    // after.
    m_printData->setValue(QStringLiteral("End_Date"), QDateTime(DT2->date(), QTime(0, 0)));
    m_printData->setValue(QStringLiteral("Call_Kind"), cbCall_Kind->currentText().trimmed());
    m_printData->setValue(QStringLiteral("LinkName"), edtLinkName->text().trimmed());
    m_printData->post();
}

} // namespace zelkor::client
