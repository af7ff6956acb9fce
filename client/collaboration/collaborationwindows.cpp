// The windows of collaboration.
#include "client/collaboration/collaborationwindows.h"

#include "client/collaboration/tfrm_usersms.h"
#include "client/collaboration/tfrmannounceinfo.h"
#include "client/collaboration/tfrmannouncelist.h"
#include "client/collaboration/tfrmnewscomminfo.h"
#include "client/collaboration/tfrmnewscommlist.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/registry/formregistry.h"

#include <memory>

namespace zelkor::client {

namespace {

int modeOf(const WindowRequest &request, int fallback)
{
    return request.mode >= 1 && request.mode <= 3 ? request.mode : fallback;
}

// The short message card; a new message may carry the receivers' names as "receiverName".
int runShortMessageCard(QWidget *owner, const WindowRequest &request)
{
    auto card = std::make_unique<TFrmNewsCommInfo>(owner);
    card->RecordID = request.recordId;
    card->Mode = modeOf(request, TZKRDataInfo::ModeModify);
    card->ListTable = request.table;
    card->InitForm();
    const QString receiver = request.extra.value(QStringLiteral("receiverName")).toString();
    if (card->Mode == TZKRDataInfo::ModeAdd && !receiver.isEmpty())
        card->SetReceiver(receiver);
    return card->exec();
}

// The unread messages of the employee in the request's extra "userId".
int runUnreadPopup(QWidget *owner, const WindowRequest &request)
{
    TFrm_UserSMS popup(owner);
    popup.UserID = request.extra.value(QStringLiteral("userId"), OperData ? OperData->OperID : -1).toInt();
    return popup.exec();
}

// The announcement card; the main window's panel opens it in mode 3 without a list.
int runAnnouncementCard(QWidget *owner, const WindowRequest &request)
{
    auto card = std::make_unique<TFrmAnnounceInfo>(owner);
    card->RecordID = request.recordId;
    card->Mode = modeOf(request, TZKRDataInfo::ModeBrowse);
    card->ListTable = request.table;
    card->InitForm();
    return card->exec();
}

} // namespace

void RegisterCollaborationWindows()
{
    FormRegistry::RegisterModal(QStringLiteral("TFrmNewsCommInfo"), runShortMessageCard);
    FormRegistry::RegisterTab(QStringLiteral("TFrmNewsCommList"), [](const WindowRequest &) -> QWidget * {
        return new TFrmNewsCommList;
    });
    FormRegistry::RegisterModal(QStringLiteral("TFrm_UserSMS"), runUnreadPopup);
    FormRegistry::RegisterModal(QStringLiteral("TFrmAnnounceInfo"), runAnnouncementCard);
    FormRegistry::RegisterTab(QStringLiteral("TFrmAnnounceList"), [](const WindowRequest &) -> QWidget * {
        return new TFrmAnnounceList;
    });
}

} // namespace zelkor::client
