// Registration of the framework's own windows.
#include "client/framework/mainwindow/frameworkwindows.h"

#include "client/framework/registry/formregistry.h"
#include "client/framework/dialogs/tfrmabout.h"
#include "client/framework/dialogs/tfrmlogin.h"
#include "client/framework/dialogs/tfrmnav.h"
#include "client/framework/mainwindow/tzkrmainform.h"
#include "client/framework/pickers/tfrmfindoperator.h"

#include <QDialog>

namespace zelkor::client {

// Hands the form registry and the main window the lambdas that later open the about box, the
// navigation page and the login dialog.
void RegisterFrameworkWindows()
{
    FormRegistry::RegisterModal(QStringLiteral("TFrmAbout"), [](QWidget *, const WindowRequest &) {
        TFrmAbout::Execute();
        return int(QDialog::Accepted);
    });
    FormRegistry::RegisterTab(QStringLiteral("TFrmNav"), [](const WindowRequest &) -> QWidget * {
        // The page is built on the first request and handed out again while FrmNav is set, so
        // FrmNav must be null once that page is deleted.
        if (!FrmNav)
            FrmNav = new TFrmNav;
        return FrmNav;
    });
    // The operator picker lives from start-up; its users free and recreate it.
    TFrmFindOperator::RegisterKeptAlive();
    TZKRMainForm::SetLoginRunner([](QWidget *owner) {
        // An owner that is null or of another class gives null here, and the login then gets
        // nullopt.
        const auto *main = qobject_cast<const TZKRMainForm *>(owner);
        return TFrmLogin::Execute(owner, main ? main->LoggingInAgainAs() : std::nullopt);
    });
}

} // namespace zelkor::client
