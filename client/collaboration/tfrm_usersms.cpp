// The unread-message pop-up of one employee.
#include "client/collaboration/tfrm_usersms.h"

#include "client/collaboration/messagequeries.h"
#include "client/collaboration/tfrmnewscomminfo.h"
#include "client/framework/mainwindow/mainpanelqueries.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"

#include <memory>

namespace zelkor::client {

TFrm_UserSMS::TFrm_UserSMS(QWidget *parent) : RowsPopup(QStringLiteral("短消息"), "dtSMS1", parent)
{
    setObjectName(QStringLiteral("Frm_UserSMS"));
    dtSMS1 = Rows();
    cxGrid1DBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    resize(360, 300);
}

QString TFrm_UserSMS::Statement() const
{
    return BuildUnreadMessageQuery(UserID);
}

QList<widgets::DataGrid::Column> TFrm_UserSMS::Columns() const
{
    return {{QStringLiteral("SENDUSERNAME"), QStringLiteral("发送人"), 100},
            {QStringLiteral("CREATETIME"), QStringLiteral("发生时间"), 160}};
}

void TFrm_UserSMS::OpenRow()
{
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
