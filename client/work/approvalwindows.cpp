// Registration of the approval, plan and summary windows.
#include "client/work/approvalwindows.h"

#include "client/framework/registry/formregistry.h"
#include "client/work/tfrmflowinfo.h"
#include "client/work/tfrmviewworkphase.h"

#include <memory>

namespace zelkor::client {

namespace {

// The history of the record in the extras DATAID and DATATYPE (texts of integers).
int runWorkPhaseViewer(QWidget *owner, const WindowRequest &request)
{
    auto viewer = std::make_unique<TFrmViewWorkPhase>(owner);
    viewer->ShowPhases(request.extra.value(QStringLiteral("DATAID")).toString(),
                       request.extra.value(QStringLiteral("DATATYPE")).toString());
    return viewer->exec();
}

int runFlowSettings(QWidget *owner, const WindowRequest &)
{
    auto window = std::make_unique<TFrmFlowInfo>(owner);
    window->InitFlows();
    return window->exec();
}

} // namespace

void RegisterApprovalWindows()
{
    FormRegistry::RegisterModal(QStringLiteral("TFrmViewWorkPhase"), runWorkPhaseViewer);
    FormRegistry::RegisterModal(QStringLiteral("TFrmFlowInfo"), runFlowSettings);
}

} // namespace zelkor::client
