// The windows of the knowledge base and of suggestions.
#include "client/collaboration/knowledgewindows.h"

#include "client/collaboration/tfrmthesaurusinfo.h"
#include "client/collaboration/tfrmthesauruslist.h"
#include "client/framework/classify/classifytabs.h"
#include "client/framework/registry/formregistry.h"

namespace zelkor::client {

void RegisterKnowledgeWindows()
{
    FormRegistry::RegisterTab(QStringLiteral("TFrmThesaurusList"), [](const WindowRequest &) -> QWidget * {
        return new TFrmThesaurusList;
    });
    RegisterClassifyTab(QStringLiteral("TFrmThesaurusType"), QStringLiteral("知识类别"), 1020);
}

} // namespace zelkor::client
