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

// The short message card; a new message may carry the receivers' names as "receiverName".
int runShortMessageCard(QWidget *owner, const WindowRequest &request)
{
    return RunPreparedCard<TFrmNewsCommInfo>(owner, request, [&request](TFrmNewsCommInfo &card) {
        const QString receiver = request.extra.value(QStringLiteral("receiverName")).toString();
        if (card.Mode == TZKRDataInfo::ModeAdd && !receiver.isEmpty())
            card.SetReceiver(receiver);
        return true;
    });
}

// The unread messages of the employee in the request's extra "userId".
int runUnreadPopup(QWidget *owner, const WindowRequest &request)
{
    TFrm_UserSMS popup(owner);
    popup.UserID = request.extra.value(QStringLiteral("userId"), OperData ? OperData->OperID : -1).toInt();
    return popup.exec();
}

} // namespace

void RegisterCollaborationWindows()
{
    FormRegistry::RegisterModal(QStringLiteral("TFrmNewsCommInfo"), runShortMessageCard);
    FormRegistry::RegisterTab(QStringLiteral("TFrmNewsCommList"), [](const WindowRequest &) -> QWidget * {
        return new TFrmNewsCommList;
    });
    FormRegistry::RegisterModal(QStringLiteral("TFrm_UserSMS"), runUnreadPopup);
    // The announcement card; the main window's panel opens it in mode 3 without a list.
    FormRegistry::RegisterModal(QStringLiteral("TFrmAnnounceInfo"), RunCard<TFrmAnnounceInfo, TZKRDataInfo::ModeBrowse>);
    FormRegistry::RegisterTab(QStringLiteral("TFrmAnnounceList"), [](const WindowRequest &) -> QWidget * {
        return new TFrmAnnounceList;
    });
}

} // namespace zelkor::client
