// The office-log list.
#include "client/work/tfrmofficeloglist.h"

#include "client/framework/data/logagain.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/forms/conditionrow.h"
#include "client/framework/pickers/clientbox.h"
#include "client/framework/registry/formregistry.h"
#include "client/work/tfrmofficeloginfo.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datatreelist.h"
#include "platform/widgets/schedulerview.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zelkor::client {

namespace {

constexpr int kOfficeLogListForm = 3001;

} // namespace

// The order matters: the condition controls and the scheduler are built before anything can run
// QueryList or fillScheduler, since both use those pointers without a null test.
TFrmOfficeLogList::TFrmOfficeLogList(QWidget *parent) : TZKRDataList(parent)
{
    setObjectName(QStringLiteral("TFrmOfficeLogList"));
    setTag(kOfficeLogListForm);
    setWindowTitle(QStringLiteral("办公日志"));
    // "导出记录" stays hidden: this list offers no export of its own beyond the base's.
    dxBLBBtn1->setText(QStringLiteral("导出记录"));
    dxBLBBtn1->setIcon(QIcon::fromTheme(QStringLiteral("document-export")));
    dxBLBBtn1->setVisible(false);
    ConnectAction(dxBLBBtn1, this, [this] {
        RequireRight(QStringLiteral("9005"));
        ExportList();
    });
    SetListTable(DM->dtOfficeLogList);
    QueryFromToolBar([this] { QueryList(); });
    buildConditions();
    buildScheduler();
    cxGrid1DBTableView1->showColumns({{QStringLiteral("ID"), QStringLiteral("序号"), 50},
                                      {QStringLiteral("CREATETIME"), QStringLiteral("创建时间"), 140},
                                      {QStringLiteral("USERNAME"), QStringLiteral("隶属员工"), 80},
                                      {QStringLiteral("DEPTNAME"), QStringLiteral("所属部门"), 100},
                                      {QStringLiteral("CLIENTNAME"), QStringLiteral("客户名称"), 150},
                                      {QStringLiteral("LOGTYPENAME"), QStringLiteral("服务类别"), 100},
                                      {QStringLiteral("SUBJECT"), QStringLiteral("主题"), 240},
                                      {QStringLiteral("PROCSTATE"), QStringLiteral("处理状态"), 70},
                                      {QStringLiteral("PRIORITYLEVEL"), QStringLiteral("优先级别"), 70}});
    cxGrid1DBTableView1->setRowNumberColumn(QStringLiteral("ID"));
    // PROCSTATE holds a number in the row; only the display is text, so a row with 1 shows "处理中"
    // while filters and the card still deal with 1.
    cxGrid1DBTableView1->setValueTextColumn(
        QStringLiteral("PROCSTATE"), {{0, QStringLiteral("待办")}, {1, QStringLiteral("处理中")}, {2, QStringLiteral("已完成")}});

    UseClassifyTree(DM->dtOfficeTypeList, QStringLiteral("办公类别"), QStringLiteral("OfficeType"), [this] { QueryList(); });
    SetCardFollowUp(CardFollowUp::ReloadAfterSave);
    // The scheduler has no query of its own. It mirrors the list table and is rebuilt on its
    // tableReset signal, so both pages show the same logs.
    connect(DM->dtOfficeLogList, &data::MemTable::tableReset, this, [this] { fillScheduler(); });
    CountRowsInFooter(QStringLiteral("ID"));
}

// Creates the three controls that BuildWhere reads: the period, the customer and the leaver check
// box.
void TFrmOfficeLogList::buildConditions()
{
    // The preset only sets the dates; the next query uses them.
    QHBoxLayout *row = NewConditionRow(pnlFineCondition);
    period = new ListPeriod(row, pnlFineCondition, QStringLiteral("创建时间："), QStringLiteral("今天"));
    client = new ListClientBox(row, pnlFineCondition, QStringLiteral("客户名称："), QStringLiteral("cx_PYM"), this);
    cxNoLeave = new QCheckBox(QStringLiteral("隐藏已离职员工"), pnlFineCondition);
    cxNoLeave->setObjectName(QStringLiteral("cxNoLeave"));
    cxNoLeave->setChecked(true);
    row->addWidget(cxNoLeave);
    // Bound to clicked, which Qt emits for a user's click but not for setChecked, so the initial
    // tick above starts no query.
    connect(cxNoLeave, &QCheckBox::clicked, this, [this] { RunAction([this] { QueryList(); }); });
}

void TFrmOfficeLogList::buildScheduler()
{
    // Made without a parent; insertTab below hands it to the tab widget, which then owns it.
    tsScheduler = new QWidget;
    tsScheduler->setObjectName(QStringLiteral("tsScheduler"));
    auto *layout = new QVBoxLayout(tsScheduler);
    layout->setContentsMargins(0, 0, 0, 0);
    cxScheduler1 = new widgets::SchedulerView(tsScheduler);
    cxScheduler1->setObjectName(QStringLiteral("cxScheduler1"));
    layout->addWidget(cxScheduler1);
    PageCtrlList->insertTab(0, tsScheduler, QStringLiteral("办公日程"));
    // The new page at index 0 has moved tsBrowse along, so its tab is looked up by widget instead
    // of by a fixed number.
    PageCtrlList->setTabText(PageCtrlList->indexOf(tsBrowse), QStringLiteral("办公浏览"));
    // Inserting a tab before the current one leaves the old page current, so the scheduler has to
    // be selected explicitly.
    PageCtrlList->setCurrentIndex(0);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The menu entries call the same click handlers as the list's own actions, so the selection
    // and ownership checks made there hold for the scheduler too.
    ConnectAction(PopupMenu1->addAction(QIcon::fromTheme(QStringLiteral("list-add")), QStringLiteral("新增日志")), this,
                  [this] { dxBLBAddClick(); });
    ConnectAction(PopupMenu1->addAction(QIcon::fromTheme(QStringLiteral("document-edit")), QStringLiteral("修改日志")),
                  this, [this] { dxBLBModifyClick(); });
    ConnectAction(PopupMenu1->addAction(QIcon::fromTheme(QStringLiteral("edit-delete")), QStringLiteral("删除日志")),
                  this, [this] { dxBLBDeleteClick(); });
    connect(cxScheduler1, &widgets::SchedulerView::contextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(at); });
    connect(cxScheduler1, &widgets::SchedulerView::eventDoubleClicked, this,
            [this] { RunAction([this] { dxBLBBrowserClick(); }); });
}

// Turns each row of the list table into one event and replaces the whole set. With a closed table
// the set is empty, which clears events left from an earlier query.
void TFrmOfficeLogList::fillScheduler()
{
    data::MemTable *t = DM->dtOfficeLogList;
    QList<widgets::SchedulerEvent> events;
    if (t->isOpen()) {
        const int id = t->fieldIndex(QStringLiteral("ID")), subject = t->fieldIndex(QStringLiteral("SUBJECT"));
        const int start = t->fieldIndex(QStringLiteral("STARTTIME")), finish = t->fieldIndex(QStringLiteral("ENDTIME"));
        // ALOGCOLOR and CLIENTNAME may be absent from the result: their index is tested before
        // use. The other columns are read untested, so the list's query must return them.
        const int color = t->fieldIndex(QStringLiteral("ALOGCOLOR")), user = t->fieldIndex(QStringLiteral("USERNAME"));
        const int client = t->fieldIndex(QStringLiteral("CLIENTNAME"));
        for (int row = 0; row < t->rowCount(); ++row) {
            widgets::SchedulerEvent event;
            event.id = t->value(row, id);
            event.caption = t->value(row, subject).toString();
            event.start = t->value(row, start).toDateTime();
            event.finish = t->value(row, finish).toDateTime();
            // The fallback colour applies when the column is missing or the value is null. A
            // stored 0 is a value like any other and is kept.
            event.labelColor = color >= 0 && !t->value(row, color).isNull() ? t->value(row, color).toInt() : 15780518;
            event.details = t->value(row, user).toString();
            // The customer is appended only when there is one: user "A" with customer "B" gives "A
            // B", without a customer just "A", with no trailing space.
            if (client >= 0 && !t->value(row, client).toString().isEmpty())
                event.details += QStringLiteral(" ") + t->value(row, client).toString();
            events.append(event);
        }
    }
    cxScheduler1->setEvents(events);
}

// ---------------------------------------------------------------- the query

QString TFrmOfficeLogList::BuildWhere() const
{
    // The text starts with a bare condition, not with "And", because QueryList puts " and " before
    // the whole. Every later part brings its own " And".
    QString where = QStringLiteral(" ") + period->Between(QStringLiteral("CREATETIME"));
    // The category and all below it: codes that begin with its code, taken literally.
    if (!CategoryCode().trimmed().isEmpty())
        where += QStringLiteral(" And LOGTYPE STARTING WITH ") + data::QuotedStr(CategoryCode());
    // Compares the whole name: part of a customer's name does not find that customer's logs.
    if (!client->Name().isEmpty())
        where += QStringLiteral(" And  CLIENTNAME = ") + data::QuotedStr(client->Name());
    // Rights set the widest scope. 9021 adds no limit; without it, 9022 limits to the operator's
    // department, for example " And  DeptID = 5"; with neither, only the operator's own logs are
    // read.
    if (!HoldsRight(QStringLiteral("9021"))) {
        if (HoldsRight(QStringLiteral("9022")))
            where += QStringLiteral(" And  DeptID = %1").arg(OperData->DeptID);
        else
            where += QStringLiteral(" And  O.USERID = %1").arg(OperData->OperID);
    }
    if (cxNoLeave->isChecked())
        where += QStringLiteral(" And  USERSTATE =1 ");
    return where;
}

void TFrmOfficeLogList::QueryList()
{
    data::MemTable *t = DM->dtOfficeLogList;
    {
        // Lives only for this block, so the controls are active again before
        // RefocusWhenNothingFound looks at the result.
        const data::ControlsDisabled off(t);
        t->close();
        // The table is closed first so that open runs with the new text. As the text begins with "
        // and ", the statement must already have a condition in front of SQLWHERE.
        t->setParam(QStringLiteral("SQLWHERE"), QStringLiteral(" and ") + BuildWhere());
        t->open();
    }
    RefocusWhenNothingFound(client->box, t);
}

// Narrows the rows of the last query instead of building the conditions anew; the table is opened
// only if it is still closed.
void TFrmOfficeLogList::FilterList(const QString &filterText)
{
    data::MemTable *t = DM->dtOfficeLogList;
    if (!t->isOpen())
        t->open();
    t->setFilter(filterText);
    t->setFiltered(true);
}

void TFrmOfficeLogList::FirstShow()
{
    // Shows today, which fits the "今天" preset of the period that the first query uses.
    cxScheduler1->setDate(QDate::currentDate());
    RunQuery(QStringLiteral("查询办公日志"), [this] { QueryList(); });
    client->box->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- the selected log

bool TFrmOfficeLogList::OnSchedulerPage() const
{
    return PageCtrlList->currentWidget() == tsScheduler;
}

// The chosen log comes from whichever page is in front: the selected event on the scheduler, the
// current row on the browse page. No value means there is nothing to act on.
std::optional<int> TFrmOfficeLogList::SelectedLogId() const
{
    if (OnSchedulerPage()) {
        const QList<QVariant> ids = cxScheduler1->selectedIds();
        // Several selected events count as no choice, so an action never picks one of them by
        // itself.
        if (ids.size() != 1)
            return std::nullopt;
        return ids.first().toInt();
    }
    data::MemTable *t = DM->dtOfficeLogList;
    if (!t->isOpen() || t->isEmpty() || t->currentRow() < 0)
        return std::nullopt;
    return t->value(QStringLiteral("ID")).toInt();
}

// SelectedLogId with a message when nothing is chosen. With three rows loaded and two events
// selected, the text speaks of the scheduler; with no rows, of the list.
std::optional<int> TFrmOfficeLogList::LogToActOn(const QString &action)
{
    data::MemTable *t = DM->dtOfficeLogList;
    const std::optional<int> id = t->isOpen() && !t->isEmpty() ? SelectedLogId() : std::nullopt;
    if (!id) {
        // An empty list is said so on either page.
        const bool scheduler = t->isOpen() && !t->isEmpty() && OnSchedulerPage();
        ShowMsg((scheduler ? QStringLiteral("办公日程中无有效记录，无法执行%1操作！")
                           : QStringLiteral("列表中无有效记录，无法执行%1操作！"))
                    .arg(action),
                1);
    }
    return id;
}

void TFrmOfficeLogList::RunCard(const CardPresets &presets)
{
    RunRegisteredCard(QStringLiteral("TFrmOfficeLogInfo"), QStringLiteral("办公日志"), presets);
}

void TFrmOfficeLogList::dxBLBBrowserClick()
{
    TZKRDataList::dxBLBBrowserClick();
    // Asks SelectedLogId directly, so browsing with nothing selected ends without the message that
    // modify and delete give.
    const std::optional<int> id = SelectedLogId();
    if (!id)
        return;
    OpenCard(TZKRDataInfo::ModeBrowse, *id);
}

void TFrmOfficeLogList::dxBLBAddClick()
{
    TZKRDataList::dxBLBAddClick();
    AddRecord();
}

void TFrmOfficeLogList::dxBLBModifyClick()
{
    TZKRDataList::dxBLBModifyClick();
    const std::optional<int> id = LogToActOn(QStringLiteral("修改"));
    if (!id)
        return;
    data::MemTable *t = DM->dtOfficeLogList;
    // An event chosen on the scheduler need not be the table's current row: the row may be log 12
    // while the event is log 15. MayModifyRecordOf gets only the table and a column name, so the
    // table is moved to the chosen log first.
    t->locate({QStringLiteral("ID")}, {*id});
    if (!MayModifyRecordOf(t, QStringLiteral("USERID")))
        return;
    OpenCard(TZKRDataInfo::ModeModify, *id);
}

// The log a delete chose.
const ChoiceKey<int> kLogToDelete {"删除.日志"};

void TFrmOfficeLogList::dxBLBDeleteClick()
{
    TZKRDataList::dxBLBDeleteClick();
    // The log the person chose: a run again after a login deletes that one.
    std::optional<int> id;
    if (const std::optional<int> chosen = ChosenBefore(kLogToDelete))
        id = chosen;
    else
        id = LogToActOn(QStringLiteral("删除"));
    if (!id)
        return;
    // Kept before the database is read, so the choice is already there if that read leads to a new
    // login and a second run.
    KeptChoice(kLogToDelete, *id);
    // The log itself, read by its key: the list may be older than the table.
    data::MemTable *logs = DM->dtOfficelogInfo;
    {
        const data::ControlsDisabled off(logs);
        logs->close();
        logs->setWhere(QStringLiteral("O.ID = %1").arg(*id));
        logs->open();
    }
    if (logs->isEmpty()) {
        // Gone meanwhile: nothing to delete; the list shows what is there now.
        ShowMsg(QStringLiteral("所选记录已被删除或不在列表中，请刷新后重试！"), 1);
        // An empty key, as the chosen row is gone and there is nothing to return to.
        ReloadAndLocate(QVariant());
        return;
    }
    // Only the log's own employee deletes it; no right overrides this.
    if (logs->value(QStringLiteral("USERID")).toInt() != OperData->OperID) {
        ShowWarning(QStringLiteral("对不起，您不能删除他人数据！"));
        return;
    }
    // Asked after the existence and owner checks, so nobody confirms a delete that would then be
    // refused.
    if (!ShowQuestion(QStringLiteral("您确定要删除当前记录吗？")))
        return;
    // Deletes through the table just read by key, not through the list table; the list therefore
    // has to be loaded again afterwards.
    DeleteCurrentRow(logs, QStringLiteral("删除办公日志"));
    ReloadAndLocate(QVariant());
}

} // namespace zelkor::client
