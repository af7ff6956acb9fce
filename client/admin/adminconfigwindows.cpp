// The system configuration and the operation log, by class name.
#include "client/admin/adminconfigwindows.h"

#include "client/admin/tfrmoperlog.h"
#include "client/admin/tfrmsysconfig.h"
#include "client/framework/registry/formregistry.h"

#include <memory>

namespace zelkor::client {

void RegisterAdminConfigWindows()
{
    FormRegistry::RegisterModal(QStringLiteral("TfrmSysConfig"), [](QWidget *owner, const WindowRequest &) {
        const auto dialog = std::make_unique<TfrmSysConfig>(owner);
        return dialog->exec();
    });
    FormRegistry::RegisterTab(QStringLiteral("TFrmOperLog"),
                              [](const WindowRequest &) -> QWidget * { return new TFrmOperLog; });
}

} // namespace zelkor::client
