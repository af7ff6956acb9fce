/*
 * Registers the factories that create the telephony windows under their class names, so that other
 * code can open them by name.
 */
#include "client/telephony/telephonywindows.h"

#include "client/framework/registry/formregistry.h"
#include "client/telephony/tfrmcalling.h"
#include "client/telephony/tfrmcalllogmanage.h"
#include "client/telephony/tfrmcallmsg.h"
#include "client/telephony/tfrmcallsetup.h"

namespace zelkor::client {

void RegisterTelephonyWindows()
{
    FormRegistry::RegisterTab(QStringLiteral("TFrmCalling"), [](const WindowRequest &) { return new TFrmCalling; });
    FormRegistry::RegisterTab(QStringLiteral("TFrmCalllogmanage"),
                              [](const WindowRequest &) { return new TFrmCalllogmanage; });
    FormRegistry::RegisterTab(QStringLiteral("TFrmCallMsg"), [](const WindowRequest &) { return new TFrmCallMsg; });
    // The dialog lives on the stack: exec blocks until it is closed, and its result is returned as
    // the dialog is destroyed.
    FormRegistry::RegisterModal(QStringLiteral("TFrmCallSetup"), [](QWidget *owner, const WindowRequest &) {
        TFrmCallSetup dialog(owner);
        return dialog.exec();
    });
}

} // namespace zelkor::client
