#pragma once
// How the business folders register their classification windows: each kind
// window is the classification tree list with its kind chosen, so one line
// per window registers it (RegisterClassifyTab("TFrmRegionList", "地区编码")).

#include <QString>

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

// The data module's cached table of a classification kind ("地区编码" ->
// dtRegionList); dtClassifyInfo for any other kind.
data::MemTable *ClassifyTableOfKind(const QString &kind);

// Registers className as a tabbed TZKRClassifyList with its window number
// (0: none). The opener's request may name the kind and table; otherwise kind
// and its cached table serve.
void RegisterClassifyTab(const QString &className, const QString &kind, int formNumber = 0);

} // namespace zelkor::client
