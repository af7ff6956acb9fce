// The windows of the knowledge base and of suggestions.
#include "client/collaboration/knowledgewindows.h"

#include "client/collaboration/tfrm_suggestinfo.h"
#include "client/collaboration/tfrm_suggestlist.h"
#include "client/collaboration/tfrmthesaurusinfo.h"
#include "client/collaboration/tfrmthesauruslist.h"
#include "client/framework/classify/classifytabs.h"
#include "client/framework/registry/formregistry.h"

#include <memory>

namespace zelkor::client {

namespace {

// Answers a request for the suggestion card by handing its record id, checked mode and table to
// TFrm_SuggestInfo::Open, whose result goes back to whoever asked for the window.
int runSuggestCard(QWidget *owner, const WindowRequest &request)
{
    // Any mode outside 1 to 3 becomes ModeModify: 0 or 4 opens the card for changing, while 3
    // passes through unchanged.
    const int mode = request.mode >= 1 && request.mode <= 3 ? request.mode : TZKRDataInfo::ModeModify;
    return TFrm_SuggestInfo::Open(owner, request.recordId, mode, request.table);
}

} // namespace

void RegisterKnowledgeWindows()
{
    // The class name is the key of the registration. The request is not read, and each call makes
    // a new list without a parent.
    FormRegistry::RegisterTab(QStringLiteral("TFrmThesaurusList"), [](const WindowRequest &) -> QWidget * {
        return new TFrmThesaurusList;
    });
    RegisterClassifyTab(QStringLiteral("TFrmThesaurusType"), QStringLiteral("知识类别"), 1020);
    FormRegistry::RegisterModal(QStringLiteral("TFrm_SuggestInfo"), runSuggestCard);
    FormRegistry::RegisterTab(QStringLiteral("TFrm_SuggestList"), [](const WindowRequest &) -> QWidget * {
        return new TFrm_SuggestList;
    });
    RegisterClassifyTab(QStringLiteral("TFrm_suggesttype"), QStringLiteral("建议类别"), 1021);
}

} // namespace zelkor::client
