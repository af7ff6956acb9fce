// The unread-message pop-up of one employee.
#include "client/collaboration/tfrm_usersms.h"

#include "client/collaboration/messagequeries.h"
#include "client/collaboration/tfrmnewscomminfo.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/mainwindow/mainpanelqueries.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"

#include <QShowEvent>
#include <QVBoxLayout>

#include <memory>

namespace zelkor::client {

TFrm_UserSMS::TFrm_UserSMS(QWidget *parent) : TZKRForm(parent)
{
    setObjectName(QStringLiteral("Frm_UserSMS"));
    setWindowTitle(QStringLiteral("短消息"));
    setBorderStyle(BorderStyle::Dialog);
    dtSMS1 = new data::MemTable(this);
    dtSMS1->setObjectName(QStringLiteral("dtSMS1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    cxGrid1DBTableView1 = new widgets::DataGrid(this);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setTable(dtSMS1);
    cxGrid1DBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(cxGrid1DBTableView1);
    resize(360, 300);
    connect(cxGrid1DBTableView1, &QAbstractItemView::doubleClicked, this,
            [this] { RunAction([this] { cxGrid1DBTableView1DblClick(); }); });
}

TFrm_UserSMS::~TFrm_UserSMS() = default;

void TFrm_UserSMS::LoadRows()
{
    // A failed read (logged by the helper) leaves the list empty.
    if (!OpenTableBySQL(BuildUnreadMessageQuery(UserID), dtSMS1))
        dtSMS1->close();
    if (dtSMS1->isOpen())
        cxGrid1DBTableView1->showColumns({{QStringLiteral("SENDUSERNAME"), QStringLiteral("发送人"), 100},
                                          {QStringLiteral("CREATETIME"), QStringLiteral("发生时间"), 160}});
}

void TFrm_UserSMS::showEvent(QShowEvent *event)
{
    TZKRForm::showEvent(event);
    if (!event->spontaneous())
        LoadRows();
}

void TFrm_UserSMS::cxGrid1DBTableView1DblClick()
{
    if (!dtSMS1->isOpen() || dtSMS1->isEmpty() || dtSMS1->currentRow() < 0)
        return;
    const int smsId = dtSMS1->value(QStringLiteral("SMSID")).toInt();
    const int lineId = dtSMS1->value(QStringLiteral("ID")).toInt();
    const bool unread = dtSMS1->value(QStringLiteral("ISREAD")).toInt() == 0;
    {
        auto card = std::make_unique<TFrmNewsCommInfo>(this);
        card->RecordID = smsId;
        card->Mode = TZKRDataInfo::ModeModify;
        card->InitForm();
        card->exec();
    }
    if (unread)
        MarkMessageLineRead(lineId);
}

} // namespace zelkor::client
