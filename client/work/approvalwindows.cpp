// Registration of the approval, plan and summary windows.
#include "client/work/approvalwindows.h"

#include "client/framework/registry/formregistry.h"
#include "client/framework/registry/tabwindow.h"
#include "client/work/tfrmfindworkplan.h"
#include "client/work/tfrmflowinfo.h"
#include "client/work/tfrmqueryworkedplan.h"
#include "client/work/tfrmviewworkphase.h"
#include "client/work/tfrmworkplaninfo.h"
#include "client/work/tfrmworkplanlist.h"
#include "client/work/tfrmworksummaryinfo.h"
#include "client/work/tfrmworksummarylist.h"

#include <memory>

namespace zelkor::client {

namespace {

// The history of the record in the extras DATAID and DATATYPE (texts of integers).
int runWorkPhaseViewer(QWidget *owner, const WindowRequest &request)
{
    // The owner is the parent, yet the unique_ptr deletes the viewer as soon as exec returns; a
    // deleted child takes itself off its parent, so it is not deleted twice.
    auto viewer = std::make_unique<TFrmViewWorkPhase>(owner);
    // An extra that the opener left out arrives here as an empty text.
    viewer->ShowPhases(request.extra.value(QStringLiteral("DATAID")).toString(),
                       request.extra.value(QStringLiteral("DATATYPE")).toString());
    return viewer->exec();
}

int runFlowSettings(QWidget *owner, const WindowRequest &)
{
    auto window = std::make_unique<TFrmFlowInfo>(owner);
    // OpensAgain is asked only after InitFlows has answered false. If it then answers true, the
    // window is not shown and the caller gets Rejected; if false, the window is shown even though
    // InitFlows failed.
    if (!window->InitFlows() && window->OpensAgain())
        return QDialog::Rejected;
    return window->exec();
}

// A plan or summary list told what its opener asks (ApplyRequest).
template <typename List>
QWidget *newWorkList(const WindowRequest &request)
{
    // Created without a parent, so whoever receives the pointer has to give it an owner. The
    // request is applied before the list is handed over.
    auto *list = new List;
    list->ApplyRequest(request.extra);
    return list;
}

} // namespace

void RegisterApprovalWindows()
{
    // The texts are the keys by which openers ask for a window, so they have to match the openers'
    // spelling exactly.
    FormRegistry::RegisterModal(QStringLiteral("TFrmViewWorkPhase"), runWorkPhaseViewer);
    FormRegistry::RegisterModal(QStringLiteral("TFrmFlowInfo"), runFlowSettings);
    FormRegistry::RegisterModal(QStringLiteral("TFrmWorkPlanInfo"), RunCard<TFrmWorkPlanInfo>);
    FormRegistry::RegisterModal(QStringLiteral("TFrmWorkSummaryInfo"), RunCard<TFrmWorkSummaryInfo>);
    // The two lists go through newWorkList because they need the request's extras.
    FormRegistry::RegisterTab(QStringLiteral("TFrmWorkSummaryList"), newWorkList<TFrmWorkSummaryList>);
    RegisterTabWindow<TFrmQueryWorkedPlan>(QStringLiteral("TFrmQueryWorkedPlan"));
    TFrmFindWorkPlan::RegisterKeptAlive();
    FormRegistry::RegisterTab(QStringLiteral("TFrmWorkPlanList"), newWorkList<TFrmWorkPlanList>);
}

} // namespace zelkor::client
