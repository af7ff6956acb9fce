#include "client/telephony/telephonywindows.h"

#include "client/framework/registry/formregistry.h"
#include "client/telephony/tfrmcallsetup.h"

namespace zelkor::client {

void RegisterTelephonyWindows()
{
    FormRegistry::RegisterModal(QStringLiteral("TFrmCallSetup"), [](QWidget *owner, const WindowRequest &) {
        TFrmCallSetup dialog(owner);
        return dialog.exec();
    });
}

} // namespace zelkor::client
