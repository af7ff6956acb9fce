// The windows of the knowledge base and of suggestions.
#include "client/collaboration/knowledgewindows.h"

#include "client/collaboration/tfrm_suggestinfo.h"
#include "client/collaboration/tfrmthesaurusinfo.h"
#include "client/collaboration/tfrmthesauruslist.h"
#include "client/framework/classify/classifytabs.h"
#include "client/framework/registry/formregistry.h"
#include "common/msgform.h"

#include <memory>

namespace zelkor::client {

namespace {

// The suggestion card; a suggestion deleted or hidden meanwhile (a to-do's, a
// list's stale row) is said so instead of opening an empty card.
int runSuggestCard(QWidget *owner, const WindowRequest &request)
{
    const int mode = request.mode >= 1 && request.mode <= 3 ? request.mode : TZKRDataInfo::ModeModify;
    if (mode != TZKRDataInfo::ModeAdd && !TFrm_SuggestInfo::SuggestionExists(request.recordId)) {
        ShowMsg(QStringLiteral("该建议已被删除或隐藏！"), 1);
        return 0;
    }
    auto card = std::make_unique<TFrm_SuggestInfo>(owner);
    card->RecordID = mode == TZKRDataInfo::ModeAdd ? 0 : request.recordId;
    card->Mode = mode;
    card->ListTable = request.table;
    card->InitForm();
    return card->exec();
}

} // namespace

void RegisterKnowledgeWindows()
{
    FormRegistry::RegisterTab(QStringLiteral("TFrmThesaurusList"), [](const WindowRequest &) -> QWidget * {
        return new TFrmThesaurusList;
    });
    RegisterClassifyTab(QStringLiteral("TFrmThesaurusType"), QStringLiteral("知识类别"), 1020);
    FormRegistry::RegisterModal(QStringLiteral("TFrm_SuggestInfo"), runSuggestCard);
    RegisterClassifyTab(QStringLiteral("TFrm_suggesttype"), QStringLiteral("建议类别"), 1021);
}

} // namespace zelkor::client
