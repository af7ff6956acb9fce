// The workbench and the employee centre.
#include "client/work/workbenchwindows.h"

#include "client/framework/registry/formregistry.h"
#include "client/work/tfrm_membercenter.h"
#include "client/work/tfrm_plat.h"

namespace zelkor::client {

void RegisterWorkbenchWindows()
{
    // One workbench at a time: the factory answers the open one.
    FormRegistry::RegisterTab(QStringLiteral("Tfrm_Plat"), [](const WindowRequest &) -> QWidget * {
        if (Tfrm_Plat *open = Tfrm_Plat::Instance())
            return open;
        return new Tfrm_Plat;
    });
    FormRegistry::RegisterTab(QStringLiteral("TFrm_MemberCenter"), [](const WindowRequest &) -> QWidget * {
        if (TFrm_MemberCenter *open = TFrm_MemberCenter::Instance())
            return open;
        return new TFrm_MemberCenter;
    });
    // The list windows the centre embeds: each factory answers the one
    // instance the centre holds, so that the main window takes it back into a
    // tab instead of making a second one.
    for (const char *name : {"TFrmOfficeLogList", "TFrmWorkPlanList", "TFrmWorkSummaryList", "TFrmClientList",
                             "TFrm_BugList", "TFrmThesaurusList", "TFrm_TaskList", "TFrmDocMgrList",
                             "TFrm_SuggestList", "TFrmNewsCommList", "TFrmUserList", "TFrm_Classfy", "TFrmDeptList",
                             "TFrmQueryClientClassify", "TFrmQueryClientRelation", "TFrmQueryRelationRecord"}) {
        const QString className = QLatin1String(name);
        FormRegistry::TabFactory original = FormRegistry::TabFactoryOf(className);
        if (!original)
            continue;
        FormRegistry::RegisterTab(className, [className, original](const WindowRequest &request) -> QWidget * {
            // A list of its opener's own (the boss view's look-only plans and
            // summaries): neither the centre's instance nor taken by it.
            if (request.extra.value(QStringLiteral("OwnWindow")).toBool())
                return original(request);
            if (QWidget *held = TFrm_MemberCenter::ModuleWindow(className)) {
                TFrm_MemberCenter::ReturnToMenu(className, held);
                return held;
            }
            QWidget *made = original(request);
            if (made)
                TFrm_MemberCenter::SetModuleWindow(className, made);
            return made;
        });
    }
}

} // namespace zelkor::client
