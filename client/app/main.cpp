// Pellard: the desktop client. The program block warns before a second copy
// on the same home folder, fixes the date and time formats, and creates the
// main window, whose creation runs the whole start-up including the login.
#include "client/app/clientwindows.h"
#include "client/framework/data/clientcontext.h"
#include "common/applicationtitle.h"
#include "common/guardedapplication.h"
#include "client/framework/data/clienthome.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/mainwindow/tfrmmainform.h"
#include "client/framework/export/tfrmpublic.h"
#include "common/messagebox.h"
#include "common/uilook.h"
#include "common/version.h"

#include <QApplication>
#include <QLocale>
#include <QLockFile>

#include <memory>

using namespace zelkor;
using namespace zelkor::client;

int main(int argc, char **argv)
{
    // Its notify() is the last guard: nothing a handler throws ends the program.
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pellard"));
    QApplication::setApplicationVersion(QStringLiteral(ZELKOR_VERSION_TEXT));
    zelkor::UseChineseTranslations();
    SetClientHome(HomeFromArguments(QApplication::arguments()));

    // Each copy takes one client connection of the server: a second copy on
    // this home folder asks first. The lock goes with the process.
    QLockFile instance(ClientHome() + QStringLiteral(".Pellard.lock"));
    if (!instance.tryLock(0) &&
        !ShowQuestion(QStringLiteral("ZelkorCRM客户关系管理系统已打开，打开多个会占用客户端连接数，是否继续打开？")))
        return 0;

    // Every date and time text of the client is written with explicit formats
    // (yyyy-MM-dd, H:mm:ss); the locale only names weekdays and months, in Chinese.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // The tool bars' and menus' images come from one icon theme that the
    // program names itself, so they look the same on every desktop.
    UseIconTheme();
    zelkor::SetApplicationTitle(QStringLiteral("Zelkor客户关系管理"));

    // The settings, the data module and the operator live as long as the
    // program; the windows below are freed before them.
    ClientContext context;
    RegisterClientWindows();
    auto mainForm = std::make_unique<TFrmMainForm>();
    if (!mainForm->InitApplication())
        return 0;  // the login was cancelled
    // The hidden holder of the grid export's save dialog, then the pickers
    // that live for the whole run (customer, operator, work plan) of the
    // modules that registered them.
    const auto holder = std::make_unique<TFrmPublic>();
    FrmPublic = holder.get();
    FormRegistry::CreateKeptAliveWindows();
    mainForm->show();
    const int code = QApplication::exec();
    FrmPublic = nullptr;
    mainForm.reset();
    return code;
}
