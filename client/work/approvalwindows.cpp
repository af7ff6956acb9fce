// Registration of the approval, plan and summary windows.
#include "client/work/approvalwindows.h"

#include "client/framework/registry/formregistry.h"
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

// The plan card: mode, record id and the list it walks.
int runWorkPlanCard(QWidget *owner, const WindowRequest &request)
{
    auto card = std::make_unique<TFrmWorkPlanInfo>(owner);
    card->RecordID = request.recordId;
    card->Mode = request.mode >= 1 && request.mode <= 3 ? request.mode : TZKRDataInfo::ModeModify;
    card->ListTable = request.table;
    card->InitForm();
    return card->exec();
}

// The summary card: mode, record id and the list it walks.
int runWorkSummaryCard(QWidget *owner, const WindowRequest &request)
{
    auto card = std::make_unique<TFrmWorkSummaryInfo>(owner);
    card->RecordID = request.recordId;
    card->Mode = request.mode >= 1 && request.mode <= 3 ? request.mode : TZKRDataInfo::ModeModify;
    card->ListTable = request.table;
    card->InitForm();
    return card->exec();
}

} // namespace

void RegisterApprovalWindows()
{
    FormRegistry::RegisterModal(QStringLiteral("TFrmViewWorkPhase"), runWorkPhaseViewer);
    FormRegistry::RegisterModal(QStringLiteral("TFrmFlowInfo"), runFlowSettings);
    FormRegistry::RegisterModal(QStringLiteral("TFrmWorkPlanInfo"), runWorkPlanCard);
    FormRegistry::RegisterModal(QStringLiteral("TFrmWorkSummaryInfo"), runWorkSummaryCard);
    FormRegistry::RegisterTab(QStringLiteral("TFrmWorkSummaryList"), [](const WindowRequest &request) -> QWidget * {
        auto *list = new TFrmWorkSummaryList;
        list->ApplyRequest(request.extra);
        return list;
    });
    FormRegistry::RegisterTab(QStringLiteral("TFrmQueryWorkedPlan"), [](const WindowRequest &) -> QWidget * {
        return new TFrmQueryWorkedPlan;
    });
    TFrmFindWorkPlan::RegisterKeptAlive();
    FormRegistry::RegisterTab(QStringLiteral("TFrmWorkPlanList"), [](const WindowRequest &request) -> QWidget * {
        auto *list = new TFrmWorkPlanList;
        list->ApplyRequest(request.extra);
        return list;
    });
}

} // namespace zelkor::client
