// The task windows.
#include "client/work/taskwindows.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/registry/tabwindow.h"
#include "client/work/tfrm_alltasklist.h"
#include "client/work/tfrm_taskalarm.h"
#include "client/work/tfrm_taskbeta.h"
#include "client/work/tfrm_taskinfo.h"
#include "client/work/tfrm_tasklist.h"
#include "client/work/tfrm_tasklistself.h"

#include <memory>

namespace zelkor::client {

void RegisterTaskWindows()
{
    FormRegistry::RegisterModal(QStringLiteral("TFrm_TaskInfo"), RunCard<TFrm_TaskInfo>);
    RegisterTabWindow<TFrm_TaskBeta>(QStringLiteral("TFrm_TaskBeta"));
    RegisterTabWindow<TFrm_TaskList>(QStringLiteral("TFrm_TaskList"));
    // The alarm window may open the personal list in a deadline view ("deadlineKind").
    FormRegistry::RegisterTab(QStringLiteral("TFrm_TaskListSelf"), [](const WindowRequest &request) -> QWidget * {
        auto *list = new TFrm_TaskListSelf;
        const int kind = request.extra.value(QStringLiteral("deadlineKind")).toInt();
        if (kind >= 1 && kind <= 4)
            list->ShowByDeadline(kind);
        return list;
    });
    // The alarms are read before the tab shows.
    FormRegistry::RegisterTab(QStringLiteral("TFrm_TaskAlarm"), [](const WindowRequest &) -> QWidget * {
        auto *alarms = new TFrm_TaskAlarm;
        try {
            alarms->LoadAlarms();
        } catch (const std::exception &error) {
            // The window shows no alarms; 刷新 reads them again.
            ReportFailure(QStringLiteral("读取任务提醒"), error, FailureAudience::User);
        }
        return alarms;
    });
    // The boss view hands the owner condition as "extraWhere".
    FormRegistry::RegisterTab(QStringLiteral("TFrm_AllTaskList"), [](const WindowRequest &request) -> QWidget * {
        auto *view = new TFrm_AllTaskList;
        view->ExtraWhere = request.extra.value(QStringLiteral("extraWhere")).toString();
        return view;
    });
}

} // namespace zelkor::client
