// The windows of every business module.
#include "client/app/clientwindows.h"

#include "client/admin/adminconfigwindows.h"
#include "client/admin/adminwindows.h"
#include "client/admin/employeewindows.h"
#include "client/collaboration/collaborationwindows.h"
#include "client/collaboration/documentwindows.h"
#include "client/collaboration/knowledgewindows.h"
#include "client/customers/customerwindows.h"
#include "client/framework/mainwindow/frameworkwindows.h"
#include "client/telephony/telephonymodule.h"
#include "client/work/approvalwindows.h"
#include "client/work/taskwindows.h"
#include "client/work/workbenchwindows.h"
#include "client/work/workwindows.h"

namespace zelkor::client {

// Calls the registration function of the framework and then of each business module, in a fixed
// order, and has to run before the main window is created and the kept-alive windows are made from
// the registry.
void RegisterClientWindows()
{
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
    // A new module's call belongs no lower than here: list windows registered after the workbench
    // would come too late for the employee centre to wrap.
    RegisterCollaborationWindows();
    // Last: the employee centre wraps the list windows registered before it.
    RegisterWorkbenchWindows();
}

} // namespace zelkor::client
