// The right-hand panel of the main window.
#include "client/framework/mainwindow/mainrightpanel.h"

#include "client/framework/data/actionguard.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/data/tzkrparams.h"
#include "client/framework/mainwindow/mainpanelqueries.h"
#include "client/framework/mainwindow/reminderduequery.h"
#include "client/framework/mainwindow/unreadmessageline.h"
#include "client/framework/registry/formregistry.h"
#include "common/messagebox.h"
#include "common/widgetplacement.h"
#include "platform/data/memtable.h"
#include "platform/data/memtablemodel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace zelkor::client {

namespace {

// An integer id held in a text column; nothing when it is not one.
std::optional<int> integerId(const QVariant &value)
{
    bool ok = false;
    const int id = value.toString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(id) : std::nullopt;
}

// Opens a shared table of the data module that is not open yet; a failure
// leaves it closed (the card then loads its own row by id).
void ensureOpen(data::MemTable *table)
{
    if (table->isOpen())
        return;
    try {
        table->close();
        table->open();
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("打开数据表（%1）").arg(table->objectName()), error, FailureAudience::Log);
    }
}

// Puts the list on the row of the card about to open; the card finds its row by id without it.
void locateRow(data::MemTable *list, const QStringList &keys, const QVariantList &values)
{
    try {
        if (list->isOpen())
            list->locate(keys, values);
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("定位数据行（%1）").arg(list->objectName()), error, FailureAudience::Log);
    }
}

// A box of the panel: a caption above its content.
QVBoxLayout *panelSection(QWidget *panel, QVBoxLayout *panelLayout, const char *name, const QString &caption,
                          int height, int stretch)
{
    auto *box = new QWidget(panel);
    box->setObjectName(QLatin1String(name));
    if (height > 0)
        box->setFixedHeight(height);
    else
        box->setMinimumHeight(90);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    auto *title = new QLabel(caption, box);
    title->setObjectName(QLatin1String(name) + QStringLiteral("_Caption"));
    layout->addWidget(title);
    panelLayout->addWidget(box, stretch);
    return layout;
}

} // namespace

MainRightPanel::MainRightPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MainRightPanel"));
    dtGetAnnInfo = windowTable("dtGetAnnInfo");
    dtForDoSth = windowTable("dtForDoSth");
    dtReminderSth = windowTable("dtReminderSth");
    dtSMS = windowTable("dtSMS");

    auto *panelLayout = new QVBoxLayout(this);
    panelLayout->setContentsMargins(0, 0, 0, 0);

    QVBoxLayout *announce = panelSection(this, panelLayout, "P_AnnounceInfo", QString(), 200, 0);
    auto *announceTitle = static_cast<QLabel *>(announce->itemAt(0)->widget());
    announceTitle->setText(QStringLiteral("<a href=\"#\"> 系统公告栏</a>"));
    announceTitle->setTextFormat(Qt::RichText);
    RichEdit1 = new QTextEdit;
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    // Long subjects wrap inside the panel instead of running past its edge.
    RichEdit1->setLineWrapMode(QTextEdit::WidgetWidth);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->viewport()->setCursor(Qt::PointingHandCursor);
    RichEdit1->viewport()->setMouseTracking(true);
    RichEdit1->viewport()->installEventFilter(this);
    announce->addWidget(RichEdit1, 1);

    QVBoxLayout *toDos = panelSection(this, panelLayout, "P_ForDoSth", QStringLiteral(" 待办事宜"), 0, 1);
    DBGridEh1 = panelGrid(dtForDoSth, {{QStringLiteral("SUBJECT"), 0}});
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    toDos->addWidget(DBGridEh1, 1);

    QVBoxLayout *reminders = panelSection(this, panelLayout, "P_ReminderSth", QStringLiteral(" 提醒事件"), 0, 1);
    spRemBirth = new QToolButton;
    spRemBirth->setObjectName(QStringLiteral("spRemBirth"));
    spRemBirth->setText(QStringLiteral("[生日提醒]"));
    spRemBirth->setToolTip(QStringLiteral("点击此处弹出生日便签"));
    spRemBirth->setAutoRaise(true);
    connect(spRemBirth, &QToolButton::clicked, this, &MainRightPanel::birthdayReminderRequested);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(reminders->itemAt(0)->widget());
    titleRow->addStretch(1);
    titleRow->addWidget(spRemBirth);
    reminders->insertLayout(0, titleRow);
    DBGridEh2 = panelGrid(dtReminderSth, {{QStringLiteral("SUBJECT"), 0}});
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    reminders->addWidget(DBGridEh2, 1);

    QVBoxLayout *messages = panelSection(this, panelLayout, "P_SMS", QStringLiteral(" 短消息"), 100, 0);
    // The sender takes what the time, shown whole, leaves.
    DBGridEh3 = panelGrid(dtSMS, {{QStringLiteral("SENDUSERNAME"), 0}, {QStringLiteral("CREATETIME"), -1}});
    DBGridEh3->setObjectName(QStringLiteral("DBGridEh3"));
    messages->addWidget(DBGridEh3, 1);

    const auto onDoubleClick = [this](QTableView *grid, data::MemTable *table, const QString &purpose,
                                      void (MainRightPanel::*handler)()) {
        connect(grid, &QAbstractItemView::doubleClicked, this, [this, table, purpose, handler](const QModelIndex &index) {
            RunAction(purpose, [this, table, handler, index] {
                if (table->isOpen() && index.isValid())
                    table->setCurrentRow(index.row());
                (this->*handler)();
            });
        });
    };
    onDoubleClick(DBGridEh1, dtForDoSth, QStringLiteral("打开待办事宜"), &MainRightPanel::DBGridEh1DblClick);
    onDoubleClick(DBGridEh2, dtReminderSth, QStringLiteral("打开提醒事件"), &MainRightPanel::DBGridEh2DblClick);
    onDoubleClick(DBGridEh3, dtSMS, QStringLiteral("打开短消息"), &MainRightPanel::DBGridEh3DblClick);

    T_ResfreshUI = new QTimer(this);
    T_ResfreshUI->setObjectName(QStringLiteral("T_ResfreshUI"));
    T_ResfreshUI->setInterval(60000);
    connect(T_ResfreshUI, &QTimer::timeout, this,
            [this] { RunBackground(QStringLiteral("刷新告示栏"), [this] { T_ResfreshUITimer(); }); });
    T_ScrollAnnounce = new QTimer(this);
    T_ScrollAnnounce->setObjectName(QStringLiteral("T_ScrollAnnounce"));
    T_ScrollAnnounce->setInterval(50000000);
    connect(T_ScrollAnnounce, &QTimer::timeout, this, &MainRightPanel::T_ScrollAnnounceTimer);
}

data::MemTable *MainRightPanel::windowTable(const char *name)
{
    auto *table = new data::MemTable(this);
    table->setObjectName(QLatin1String(name));
    return table;
}

// ---------------------------------------------------------------- grids

void MainRightPanel::showPanelColumns(QTableView *grid, const QList<QPair<QString, int>> &columns)
{
    auto *model = qobject_cast<data::MemTableModel *>(grid->model());
    data::MemTable *table = model ? model->table() : nullptr;
    if (!table)
        return;
    QHeaderView *header = grid->horizontalHeader();
    for (int column = 0; column < model->columnCount(); ++column) {
        grid->setColumnHidden(column, true);
        header->setSectionResizeMode(column, QHeaderView::Interactive);
    }
    // The columns stand in the order given, whatever the order of the
    // statement's fields: the unread messages show the sender, then the time.
    // A width of 0 takes what is left of the panel's width (the last shown
    // column when none says so), so the grid never scrolls sideways; a
    // negative one is as wide as its texts, so a time is never cut.
    int stretched = -1;
    int lastShown = -1;
    int place = 0;
    for (const auto &[field, width] : columns) {
        const int column = table->fieldIndex(field);
        if (column < 0)
            continue;
        grid->setColumnHidden(column, false);
        header->moveSection(header->visualIndex(column), place++);
        if (width > 0)
            grid->setColumnWidth(column, width);
        else if (width < 0)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        else if (stretched < 0)
            stretched = column;
        lastShown = column;
    }
    if (stretched < 0)
        stretched = lastShown;
    header->setStretchLastSection(stretched == lastShown);
    if (stretched >= 0)
        header->setSectionResizeMode(stretched, QHeaderView::Stretch);
}

QTableView *MainRightPanel::panelGrid(data::MemTable *table, const QList<QPair<QString, int>> &columns)
{
    auto *grid = new QTableView;
    auto *model = new data::MemTableModel(table, grid);
    grid->setModel(model);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setTextElideMode(Qt::ElideRight);
    grid->horizontalHeader()->setStretchLastSection(true);
    connect(model, &QAbstractItemModel::modelReset, grid, [this, grid, columns] { showPanelColumns(grid, columns); });
    return grid;
}

// ---------------------------------------------------------------- refresh

int MainRightPanel::PanelRefreshIntervalMs(const QString &paramValue)
{
    constexpr int kDefaultSeconds = 60;
    constexpr int kLongestSeconds = 24 * 3600;  // keeps the milliseconds within the timer's range
    bool ok = false;
    const int seconds = paramValue.trimmed().toInt(&ok);
    if (!ok || seconds <= 0)
        return kDefaultSeconds * 1000;
    return std::min(seconds, kLongestSeconds) * 1000;
}

bool MainRightPanel::ServerReadable()
{
    return DM && DM->LoggedIn() && !DM->Disconnected();
}

void MainRightPanel::StartRefresh()
{
    TZKRParams params;
    T_ResfreshUI->setInterval(
        PanelRefreshIntervalMs(params.GetParamStr(QStringLiteral("公告、待办、提醒事宜系统刷新间隔时间"))));
    AnnounceRefreshDue = true;
    T_ResfreshUI->start();
}

void MainRightPanel::StopRefresh()
{
    T_ResfreshUI->stop();
    T_ScrollAnnounce->stop();
}

void MainRightPanel::T_ResfreshUITimer()
{
    if (!ServerReadable())
        return;
    if (AnnounceRefreshDue)
        RefreshAnnouncements();
    LoadToDos();
    LoadReminders();
    LoadUnreadMessages();
}

// Reads the statement into a scratch table and only on success shows its rows,
// so that a failed read leaves the grid as it was.
bool MainRightPanel::readPanelRows(const QString &purpose, const QString &sql, data::MemTable *target)
{
    if (!ServerReadable())
        return false;
    data::MemTable scratch;
    if (!OpenTableBySQL(sql, &scratch))
        return false;
    try {
        target->cloneFrom(scratch);
        return true;
    } catch (const std::exception &error) {
        ReportFailure(purpose, error, FailureAudience::Log);
        return false;
    }
}

// ---------------------------------------------------------------- announcements

void MainRightPanel::LoadAnnouncements()
{
    RichEdit1->clear();
    m_announceIds.clear();
    m_announceCount = 0;
    const int deptId = OperData ? OperData->DeptID : 0;
    if (!readPanelRows(QStringLiteral("读取系统公告"), BuildAnnouncementQuery(deptId, QDateTime::currentDateTime()),
                       dtGetAnnInfo))
        return;
    QStringList lines;
    for (int row = 0; row < dtGetAnnInfo->rowCount(); ++row) {
        dtGetAnnInfo->setCurrentRow(row);
        lines << QStringLiteral("%1:%2").arg(row + 1).arg(dtGetAnnInfo->value(QStringLiteral("SUBJECT")).toString());
        m_announceIds << dtGetAnnInfo->value(QStringLiteral("ANNID")).toString();
    }
    m_announceCount = int(lines.size());
    if (m_announceCount > 0) {
        // Blank lines below the list let the scrolling bring the last one to the top.
        for (int i = GetVisibleLineCount(RichEdit1->viewport()); i > 0; --i)
            lines << QString();
    }
    RichEdit1->setPlainText(lines.join(QLatin1Char('\n')));
}

void MainRightPanel::RefreshAnnouncements()
{
    try {
        LoadAnnouncements();
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("读取系统公告"), error, FailureAudience::Log);
        return;
    }
    if (m_announceCount > 0) {
        RichEdit1->verticalScrollBar()->setValue(0);
        T_ScrollAnnounce->start();
    } else {
        T_ScrollAnnounce->stop();
        AnnounceRefreshDue = true;
    }
}

void MainRightPanel::T_ScrollAnnounceTimer()
{
    AnnounceRefreshDue = false;
    QScrollBar *bar = RichEdit1->verticalScrollBar();
    const int before = bar->value();
    bar->setValue(before + QFontMetrics(RichEdit1->font()).lineSpacing());
    if (bar->value() == before) {
        T_ScrollAnnounce->stop();
        AnnounceRefreshDue = true;
    }
}

void MainRightPanel::RichEdit3MouseMove()
{
    if (!T_ScrollAnnounce->isActive())
        return;
    T_ScrollAnnounce->stop();
    AnnounceRefreshDue = true;
}

void MainRightPanel::RichEdit3MouseUp()
{
    try {
        const QTextBlock block = RichEdit1->document()->findBlock(RichEdit1->textCursor().selectionStart());
        const int line = block.blockNumber();
        if (!block.isValid() || block.text().isEmpty() || line < 0 || line >= m_announceIds.size())
            return;
        const std::optional<int> annId = integerId(m_announceIds.at(line));
        if (annId)
            ShowAnnouncement(*annId);
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("打开系统公告"), error, FailureAudience::Log);
        ShowWarning(QStringLiteral("获得系统公告失败！"));
    }
}

void MainRightPanel::ShowAnnouncement(int annId)
{
    WindowRequest request;
    request.recordId = annId;
    request.mode = 3;
    request.table = nullptr;
    request.extra.insert(QStringLiteral("DeptID"), -1);
    FormRegistry::RunModalOrSayNotAvailable(QStringLiteral("TFrmAnnounceInfo"), QStringLiteral("系统公告"), window(),
                                            request);
}

bool MainRightPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (RichEdit1 && watched == RichEdit1->viewport()) {
        if (event->type() == QEvent::MouseMove)
            RichEdit3MouseMove();
        else if (event->type() == QEvent::MouseButtonRelease)
            // After the editor has placed its caret for this click.
            QMetaObject::invokeMethod(this, &MainRightPanel::RichEdit3MouseUp, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- to-dos and reminders

void MainRightPanel::LoadToDos()
{
    if (OperData)
        readPanelRows(QStringLiteral("读取待办事宜"), BuildToDoQuery(OperData->OperID), dtForDoSth);
}

void MainRightPanel::DBGridEh1DblClick()
{
    if (!dtForDoSth->isOpen() || dtForDoSth->currentRow() < 0)
        return;
    const std::optional<int> id = integerId(dtForDoSth->value(QStringLiteral("ID")));
    if (!id)
        return;
    const QVariant kind = dtForDoSth->value(QStringLiteral("EXTEXT2"));
    const QString kindText = kind.toString().trimmed();
    if (kind.isNull() || kindText.isEmpty()) {
        OpenToDo(*id);
        return;
    }
    const bool bug = kindText == QLatin1String("bug");
    if (!bug && kindText != QLatin1String("sug"))
        return;
    // The id of the suggestion or bug: only an integer opens anything.
    const std::optional<int> owner = integerId(dtForDoSth->value(QStringLiteral("EXTEXT1")));
    if (!owner)
        return;
    if (bug)
        openDispatchedCard(QStringLiteral("TFrm_Buginfo"), QStringLiteral("BUG管理"), DM->dtBugList,
                           QStringLiteral("BUGID"), *owner);
    else
        openDispatchedCard(QStringLiteral("TFrm_SuggestInfo"), QStringLiteral("建议汇总"), DM->dtSuggList,
                           QStringLiteral("ID"), *owner);
}

// The card of a suggestion or bug to-do, in mode 2 with its id as record and
// navigation id, after its list table was opened and the row located.
void MainRightPanel::openDispatchedCard(const QString &className, const QString &caption, data::MemTable *list,
                                        const QString &keyField, int id)
{
    if (!FormRegistry::HasModal(className)) {
        FormRegistry::ShowNotAvailable(caption);
        return;
    }
    ensureOpen(list);
    locateRow(list, {keyField}, {id});
    WindowRequest request;
    request.recordId = id;
    request.mode = 2;
    request.navigationId = id;
    request.table = nullptr;
    FormRegistry::RunModal(className, window(), request);
}

void MainRightPanel::OpenToDo(int id)
{
    const QString className = QStringLiteral("TFrmOfficeLogInfo");
    if (!FormRegistry::HasModal(className)) {
        FormRegistry::ShowNotAvailable(QStringLiteral("办公日志"));
        return;
    }
    data::MemTable *list = DM->dtOfficeLogList;
    ensureOpen(list);
    locateRow(list, {QStringLiteral("ID")}, {id});
    WindowRequest request;
    request.recordId = id;
    request.mode = 2;
    request.navigationId = id;
    request.table = list;
    FormRegistry::RunModal(className, window(), request);
    // The card saved its own row: the office-log list shows the new state at once.
    try {
        RefreshCachedTable(QStringLiteral("OFFICELOGINFO"));
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("刷新办公日志"), error, FailureAudience::Log);
    }
    locateRow(list, {QStringLiteral("ID")}, {id});
}

void MainRightPanel::LoadReminders()
{
    if (OperData)
        readPanelRows(QStringLiteral("读取提醒事件"),
                      BuildDueReminderQuery(OperData->OperID, QDateTime::currentDateTime()), dtReminderSth);
}

void MainRightPanel::DBGridEh2DblClick()
{
    if (!dtReminderSth->isOpen() || dtReminderSth->currentRow() < 0)
        return;
    if (const std::optional<int> id = integerId(dtReminderSth->value(QStringLiteral("ID"))))
        OpenToDo(*id);
}

// ---------------------------------------------------------------- short messages

void MainRightPanel::LoadUnreadMessages()
{
    if (OperData)
        readPanelRows(QStringLiteral("读取未读短消息"), BuildUnreadMessageQuery(OperData->OperID), dtSMS);
}

// The message a double click chose: its SMSID, its line's ID, whether it was read.
const ChoiceKey<QVariantList> kChosenMessage {"短消息"};

void MainRightPanel::DBGridEh3DblClick()
{
    if (dtSMS->isOpen() && dtSMS->currentRow() >= 0) {
        // The message the person chose: a run again after a login opens it,
        // whatever line the panel shows there by then.
        const QVariantList chosen = KeptChoice(kChosenMessage, {dtSMS->value(QStringLiteral("SMSID")), dtSMS->value(QStringLiteral("ID")),
                                                                     dtSMS->value(QStringLiteral("ISREAD"))});
        const std::optional<int> smsId = integerId(chosen.value(0));
        const std::optional<int> id = integerId(chosen.value(1));
        if (id && smsId)
            OpenShortMessage(*smsId, *id, chosen.value(2).toInt());
    }
    LoadUnreadMessages();
}

void MainRightPanel::OpenShortMessage(int smsId, int id, int wasRead)
{
    const QString className = QStringLiteral("TFrmNewsCommInfo");
    const QString caption = QStringLiteral("消息沟通");
    // Without the card the message stays unread: it has not been shown.
    if (!FormRegistry::HasModal(className)) {
        FormRegistry::ShowNotAvailable(caption);
        return;
    }
    // The line is read before the card opens: a failure goes to the action,
    // which asks to log in again (是 opens the message once read); nothing
    // opens empty. A message deleted meanwhile opens nothing; the panel is
    // read again.
    data::MemTable line;
    if (!ReadMessageLine(line, id) || line.value(QStringLiteral("SMSID")).toInt() != smsId)
        return;
    data::MemTable *list = DM->dtSMSList;
    try {
        RefreshCachedTable(QStringLiteral("SMSINFO"));
        if (!list->isOpen()) {
            // Nobody reads the shared message table yet: this operator's received messages.
            list->setWhere(QStringLiteral("R.RECVUSER = %1").arg(OperData ? OperData->OperID : -1));
            list->open();
        }
        list->locate({QStringLiteral("SMSID"), QStringLiteral("ID")}, {smsId, id});
    } catch (const std::exception &error) {
        // The card reads its message by id; only the list's row is not current.
        ReportFailure(QStringLiteral("读取短消息列表"), error, FailureAudience::Log);
    }
    WindowRequest request;
    request.recordId = smsId;
    request.mode = 2;
    FormRegistry::RunModal(className, nullptr, request);
    // A card that could not read its message showed no text: the line stays unread.
    if (wasRead == 0 && !ActionMetLostConnection())
        MarkMessageLineRead(line);
}

} // namespace zelkor::client
