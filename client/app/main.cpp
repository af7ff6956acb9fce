// Pellard: the desktop client. The program block warns before a second copy
// on the same home folder, fixes the date and time formats, and creates the
// main window, whose creation runs the whole start-up including the login.
#include "client/admin/adminconfigwindows.h"
#include "client/admin/adminwindows.h"
#include "client/admin/employeewindows.h"
#include "client/collaboration/collaborationwindows.h"
#include "client/collaboration/documentwindows.h"
#include "client/collaboration/knowledgewindows.h"
#include "client/customers/customerwindows.h"
#include "client/telephony/telephonymodule.h"
#include "client/work/approvalwindows.h"
#include "client/work/taskwindows.h"
#include "client/work/workbenchwindows.h"
#include "client/work/workwindows.h"
#include "client/framework/data/clientcontext.h"
#include "common/applicationtitle.h"
#include "client/framework/data/clienthome.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/mainwindow/frameworkwindows.h"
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
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pellard"));
    QApplication::setApplicationVersion(QStringLiteral(ZELKOR_VERSION_TEXT));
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
    UseChineseQtTexts();
    zelkor::SetApplicationTitle(QStringLiteral("Zelkor客户关系管理"));

    // The settings, the data module and the operator live as long as the
    // program; the windows below are freed before them.
    ClientContext context;
    RegisterFrameworkWindows();
    RegisterCustomerWindows();
    RegisterAdminWindows();
    RegisterTelephony();
    RegisterWorkWindows();
    RegisterTaskWindows();
    RegisterAdminConfigWindows();
    RegisterApprovalWindows();
    RegisterKnowledgeWindows();
    RegisterDocumentWindows();
    RegisterEmployeeWindows();
    RegisterCollaborationWindows();
    // Last: the employee centre wraps the list windows registered before it.
    RegisterWorkbenchWindows();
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
