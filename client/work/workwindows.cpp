// The windows of work management.
#include "client/work/workwindows.h"

#include "client/framework/classify/classifytabs.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/registry/tabwindow.h"
#include "client/work/officelogpopup.h"
#include "client/work/tfmreminder.h"
#include "client/work/tfrmofficeloginfo.h"
#include "client/work/tfrmofficeloglist.h"

#include <QDialog>

#include <memory>

namespace zelkor::client {

namespace {

// Opens the office-log, to-do and reminder windows for requests that name them by class. Each
// runner builds its window with the given owner, hands over what it needs from the request, runs
// it modally and returns the result of exec(), and the window is destroyed on return. Where a
// runner calls InitForm(), it passes the request's values first, so that the set-up can already
// see them. RegisterWorkWindows() ties the names to the runners.
int runOfficeLogCard(QWidget *owner, const WindowRequest &request)
{
    auto card = std::make_unique<TFrmOfficeLogInfo>(owner);
    card->TakeRequest(request);
    card->SetRequestExtras(request.extra);
    card->InitForm();
    return card->exec();
}

// The set-reminder dialog: the preset customer in the request's extras, the caption as "caption".
int runReminderDialog(QWidget *owner, const WindowRequest &request)
{
    auto dialog = std::make_unique<Tfmreminder>(owner);
    dialog->RecordID = request.recordId;
    // Only 1 to 3 pass through; anything else falls back to 1, so 0 or 7 gives 1 while 3 stays 3.
    dialog->Mode = request.mode >= 1 && request.mode <= 3 ? request.mode : 1;
    dialog->PresetClient = request.extra;
    const QString caption = request.extra.value(QStringLiteral("caption")).toString();
    if (!caption.isEmpty())
        dialog->setWindowTitle(caption);
    dialog->InitForm();
    return dialog->exec();
}

// The to-do pop-up lists the employee in the request's extra "userId" (the operator by default).
int runToDoPopup(QWidget *owner, const WindowRequest &request)
{
    TFrm_ForTodo popup(owner);
    // The default applies only when the key is absent; without OperData it is -1. A value that is
    // no number converts to 0.
    popup.UserID = request.extra.value(QStringLiteral("userId"), OperData ? OperData->OperID : -1).toInt();
    return popup.exec();
}

int runReminderPopup(QWidget *owner, const WindowRequest &)
{
    TFrm_Reminder popup(owner);
    return popup.exec();
}

} // namespace

void RegisterWorkWindows()
{
    FormRegistry::RegisterModal(QStringLiteral("TFrmOfficeLogInfo"), runOfficeLogCard);
    // The list needs no runner: it is registered by its type as a tab.
    RegisterTabWindow<TFrmOfficeLogList>(QStringLiteral("TFrmOfficeLogList"));
    FormRegistry::RegisterModal(QStringLiteral("Tfmreminder"), runReminderDialog);
    FormRegistry::RegisterModal(QStringLiteral("TFrm_ForTodo"), runToDoPopup);
    FormRegistry::RegisterModal(QStringLiteral("TFrm_Reminder"), runReminderPopup);
    RegisterClassifyTab(QStringLiteral("TFrmOfficeLogType"), QStringLiteral("办公类别"), 1018);
}

} // namespace zelkor::client
