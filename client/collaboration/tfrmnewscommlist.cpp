// The message list.
#include "client/collaboration/tfrmnewscommlist.h"

#include "client/collaboration/tfrmnewscomminfo.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/forms/conditionrow.h"
#include "client/framework/data/logagain.h"
#include "client/framework/mainwindow/unreadmessageline.h"
#include "client/framework/data/toperdata.h"
#include "common/msgform.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QRadioButton>

namespace zelkor::client {

namespace {
constexpr int kMessageListForm = 3005;
// The same message stands in the list once per receiver, so SMSID alone does not find a line; the
// receiver line's ID completes the key. The order must match the values handed to
// refreshAndLocate, as in {smsId, lineId}.
const QStringList kLineKey{QStringLiteral("SMSID"), QStringLiteral("ID")};
} // namespace

TFrmNewsCommList::TFrmNewsCommList(QWidget *parent) : TZKRDataList(parent)
{
    setObjectName(QStringLiteral("TFrmNewsCommList"));
    setTag(kMessageListForm);
    setWindowTitle(QStringLiteral("消息沟通"));
    dxBLBAdd->setText(QStringLiteral("发送(A)"));
    dxBLBModify->setText(QStringLiteral("阅读(M)"));
    for (QAction *hidden : {dxBLBDelete, dxBLBBrowser, dxBLBImpExp, dxBLBPrint})
        hidden->setVisible(false);
    dxBLBBtn1->setText(QStringLiteral("导出消息"));
    dxBLBBtn1->setIcon(QIcon::fromTheme(QStringLiteral("document-export")));
    dxBLBBtn1->setVisible(true);
    ConnectAction(dxBLBBtn1, this, [this] { dxBLBBtn1Click(); });
    pnlLeft->setVisible(false);
    // The table belongs to the shared DM and not to this tab, so QueryList and refreshAndLocate
    // reach it through DM as well.
    SetListTable(DM->dtSMSList);
    QueryFromToolBar([this] { QueryList(); });
    showListColumns();
    buildConditions();
}

// The columns, captions and widths of the list; shown again once the table has its fields.
void TFrmNewsCommList::showListColumns()
{
    cxGrid1DBTableView1->showColumns({{QStringLiteral("ID"), QStringLiteral("序号"), 50},
                                      {QStringLiteral("CREATETIME"), QStringLiteral("创建时间"), 140},
                                      {QStringLiteral("SENDUSERNAME"), QStringLiteral("发送人"), 80},
                                      {QStringLiteral("USERNAME"), QStringLiteral("接收人"), 80},
                                      {QStringLiteral("SMCONTEXT"), QStringLiteral("消息内容"), 360},
                                      {QStringLiteral("ISREAD"), QStringLiteral("阅读"), 60},
                                      {QStringLiteral("READTIME"), QStringLiteral("阅读时间"), 140}});
    cxGrid1DBTableView1->setRowNumberColumn(QStringLiteral("ID"));
    // The stored 0 and 1 stay numbers in the table, which dxBLBModifyClick relies on when it
    // compares ISREAD with 0; just the display is text.
    cxGrid1DBTableView1->setValueTextColumn(QStringLiteral("ISREAD"),
                                            {{0, QStringLiteral("未阅读")}, {1, QStringLiteral("已阅读")}});
}

// Builds the period, the three read-state buttons and the search box in one row. A button's id is
// its index in the states list and SelectedReadState casts that id to ReadState, so the order of
// the captions has to follow the enum: 0 unread, 1 all, 2 read.
void TFrmNewsCommList::buildConditions()
{
    // A preset only sets the dates; the next query uses them.
    QHBoxLayout *row = NewConditionRow(pnlFineCondition);
    period = new ListPeriod(row, pnlFineCondition, QStringLiteral("创建时间："), QStringLiteral("最近1个月"));
    RadioGroup1 = new QButtonGroup(this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    const QStringList states{QStringLiteral("未读消息"), QStringLiteral("全部消息"), QStringLiteral("已读消息")};
    for (int i = 0; i < states.size(); ++i) {
        auto *button = new QRadioButton(states[i], pnlFineCondition);
        button->setObjectName(QStringLiteral("RadioGroup1_%1").arg(i));
        RadioGroup1->addButton(button, i);
        row->addWidget(button);
    }
    // The first button is checked from code, and idClicked answers to clicks alone, so building
    // the row starts no query; the first one comes from FirstShow.
    RadioGroup1->button(0)->setChecked(true);
    cxFastFind = AddSearchBox(row, pnlFineCondition, QString(), [this] { QueryList(); });
    cxFastFind->setToolTip(QStringLiteral("请输入消息内容然后回车查找"));
    cxFastFind->setPlaceholderText(QStringLiteral("请输入消息内容然后回车查找"));
    connect(RadioGroup1, &QButtonGroup::idClicked, this, [this] { RunAction([this] { QueryList(); }); });
}

// checkedId() gives -1 when no button is checked; the bound turns that into 0, so the cast stays
// within the three states and falls back to the first one.
ReadState TFrmNewsCommList::SelectedReadState() const
{
    return static_cast<ReadState>(qBound(0, RadioGroup1->checkedId(), 2));
}

// Reads the operator's lines anew and then narrows them locally. The WHERE carries just the
// operator's id, while dates, read state and search text go into the filter, so the filter is set
// after the open has succeeded. When the read throws, the user is told and the filter keeps its
// former value.
void TFrmNewsCommList::QueryList()
{
    data::MemTable *t = DM->dtSMSList;
    {
        // The inner block ends the disabling before the columns are shown below, and the guard
        // lifts it on the exception path too.
        const data::ControlsDisabled off(t);
        try {
            t->close();
            t->setWhere(BuildMessageListWhere(OperData->OperID));
            t->open();
            t->setFilter(BuildMessageListFilter(period->cxDT1->date(), period->cxDT2->date(), SelectedReadState(), cxFastFind->text()));
            t->setFiltered(true);
        } catch (const std::exception &error) {
            ReportFailure(QStringLiteral("查询短消息"), error, FailureAudience::User);
        }
    }
    ShowColumnsAfterFirstRead([this] { showListColumns(); });
}

void TFrmNewsCommList::FirstShow()
{
    QueryList();
    period->cbxDate->setFocus(Qt::OtherFocusReason);
}

// Left empty so that the inherited browse action does not run. Reading goes through
// dxBLBModifyClick, which also settles whether the line is marked as read.
void TFrmNewsCommList::dxBLBBrowserClick()
{
}

// Reads the list again after a card has closed and puts the cursor on a line. A key of {smsId,
// lineId} looks for that line, an empty key goes to the last row. A failure is only logged,
// because the sending or reading that came before is already finished.
void TFrmNewsCommList::refreshAndLocate(const QVariantList &key)
{
    data::MemTable *t = DM->dtSMSList;
    const data::ControlsDisabled off(t);
    try {
        if (t->isOpen())
            t->refresh();
        if (key.isEmpty())
            t->last();
        else
            t->locate(kLineKey, key);
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("刷新短消息列表"), error, FailureAudience::Log);
    }
}

// The card gets this list as its Qt parent, so it is deleted with the list at the latest.
TZKRDataInfo *TFrmNewsCommList::CreateCard()
{
    return new TFrmNewsCommInfo(this);
}

// The card shows one message; it does not walk the list, whose rows are the
// message's receivers.
void TFrmNewsCommList::RunCard(const CardPresets &presets)
{
    // The presets arrive as a const reference, so the table is cleared in a copy and the other
    // presets reach the base class unchanged.
    CardPresets alone = presets;
    alone.table = nullptr;
    TZKRDataList::RunCard(alone);
}

void TFrmNewsCommList::dxBLBAddClick()
{
    // Everybody may write a message: no right gate.
    AddRecord();
    // This runs however the card was closed, so the cursor moves to the last row even when nothing
    // was sent.
    refreshAndLocate({});
}

// Opens the message of the current line and marks the line when its receiver has read it. For
// operator 7, a line with RECVUSER 7 opens in ModeModify, where a reply is possible; a line he
// sent to operator 9 opens in ModeBrowse and its read state stays untouched.
void TFrmNewsCommList::dxBLBModifyClick()
{
    data::MemTable *t = DM->dtSMSList;
    if (!t->isOpen() || t->isEmpty() || t->currentRow() < 0) {
        ShowMsg(QStringLiteral("列表中无有效记录，无法执行阅读操作！"), 1);
        return;
    }
    // The values are taken out of the row before anything opens, because a refresh can move the
    // cursor and the final locate still needs the original key. An empty ISREAD converts to 0 and
    // so counts as unread.
    const int smsId = t->value(QStringLiteral("SMSID")).toInt();
    const int lineId = t->value(QStringLiteral("ID")).toInt();
    const bool unread = t->value(QStringLiteral("ISREAD")).toInt() == 0;
    const bool mine = t->value(QStringLiteral("RECVUSER")).toInt() == OperData->OperID;
    // The receiver's own unread line is read before the card opens: without
    // the server the action asks to log in again and nothing opens empty.
    data::MemTable line;
    // ReadMessageLine is called just for an unread line of the operator's own. When it fails, the
    // list is read again and the method ends without a card.
    if (unread && mine && !ReadMessageLine(line, lineId)) {
        refreshAndLocate({});
        return;
    }
    OpenCard(mine ? TZKRDataInfo::ModeModify : TZKRDataInfo::ModeBrowse, smsId);
    // Only the receiver's own reading marks his line, once its text was shown
    // (a card that could not read its message met the lost connection).
    if (unread && mine && !ActionMetLostConnection())
        MarkMessageLineRead(line);
    refreshAndLocate({smsId, lineId});
}

void TFrmNewsCommList::dxBLBBtn1Click()
{
    data::MemTable *t = DM->dtSMSList;
    if (!t->isOpen() || t->isEmpty()) {
        ShowMsg(QStringLiteral("没有可以导出的数据！"), 1);
        return;
    }
    // The check for rows comes before the right, so on an empty list the user hears that there is
    // nothing to export, whatever his rights are.
    RequireRight(QStringLiteral("9005"));
    ExportList();
}

} // namespace zelkor::client
