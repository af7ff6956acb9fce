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
        // Read before it shows, in the press that opens it: a read that met the
        // lost connection asks, and after 是 the press opens the window again.
        if (!dialog->ReadParameters() && dialog->OpensAgain())
            return int(QDialog::Rejected);
        return dialog->exec();
    });
    FormRegistry::RegisterTab(QStringLiteral("TFrmOperLog"),
                              [](const WindowRequest &) -> QWidget * { return new TFrmOperLog; });
}

} // namespace zelkor::client
