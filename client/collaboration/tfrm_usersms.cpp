// The unread-message pop-up of one employee.
#include "client/collaboration/tfrm_usersms.h"

#include "client/collaboration/messagequeries.h"
#include "client/collaboration/tfrmnewscomminfo.h"
#include "client/framework/data/logagain.h"
#include "client/framework/mainwindow/mainpanelqueries.h"
#include "client/framework/mainwindow/unreadmessageline.h"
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

// The message a double click opened, and its line for this operator.
const ChoiceKey<int> kMessageOpened {"短消息"};
const ChoiceKey<int> kLineOpened {"短消息接收"};

void TFrm_UserSMS::OpenRow()
{
    const int smsId = KeptChoice(kMessageOpened, dtSMS1->value(QStringLiteral("SMSID")).toInt());
    const int lineId = KeptChoice(kLineOpened, dtSMS1->value(QStringLiteral("ID")).toInt());
    // The line is read before the card opens: without the server the action
    // asks to log in again and nothing opens empty.
    data::MemTable line;
    if (!ReadMessageLine(line, lineId) || line.value(QStringLiteral("SMSID")).toInt() != smsId)
        return;
    bool shown = false;
    {
        auto card = std::make_unique<TFrmNewsCommInfo>(this);
        card->RecordID = smsId;
        card->Mode = TZKRDataInfo::ModeModify;
        card->InitForm();
        card->exec();
        shown = card->MessageShown();
    }
    // Marked only once its text was shown.
    if (shown)
        MarkMessageLineRead(line);
}

} // namespace zelkor::client
