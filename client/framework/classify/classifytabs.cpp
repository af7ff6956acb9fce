// Registration of the classification tree windows by class name.
#include "client/framework/classify/classifytabs.h"

#include "client/framework/registry/formregistry.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/classify/tzkrclassifylist.h"

#include <memory>

namespace zelkor::client {

// Finds the cached table of a classification kind and registers list windows that use it. The
// table is looked up when a window is created, not when it is registered, so registration does not
// need the data module; without one the lookup gives null.
data::MemTable *ClassifyTableOfKind(const QString &kind)
{
    if (!DM)
        return nullptr;
    const std::pair<const char *, data::MemTable *TDM::*> tables[] = {
        {"地区编码", &TDM::dtRegionList},      {"客户分类", &TDM::dtClientKindList},
        {"行业分类", &TDM::dtIndustryKindList}, {"客户来源", &TDM::dtClientFromList},
        {"建议类别", &TDM::dtSuggType},         {"办公类别", &TDM::dtOfficeTypeList},
        {"文档类别", &TDM::dtDocTypeList},      {"知识类别", &TDM::dtThesaurusType},
    };
    for (const auto &[name, table] : tables) {
        if (kind == QString::fromUtf8(name))
            return DM->*table;
    }
    return DM->dtClassifyInfo;
}

void RegisterClassifyTab(const QString &className, const QString &kind, int formNumber)
{
    // The captures are copies because the factory is called after this function has returned.
    FormRegistry::RegisterTab(className, [className, kind, formNumber](const WindowRequest &request) -> QWidget * {
        const QString chosen = request.kind.isEmpty() ? kind : request.kind;
        auto form = std::make_unique<TZKRClassifyList>();
        form->setObjectName(className);
        if (formNumber != 0)
            form->setTag(formNumber);
        // The fallback table is that of the chosen kind, so a request naming just a kind does not
        // get the registered kind's table.
        form->SetClassify(chosen, request.table ? request.table : ClassifyTableOfKind(chosen));
        // The caller takes ownership here.
        return form.release();
    });
}

} // namespace zelkor::client
