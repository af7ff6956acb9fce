// The windows of the customer module.
#include "client/customers/customerwindows.h"

#include "client/framework/classify/classifytabs.h"

namespace zelkor::client {

void RegisterCustomerWindows()
{
    // The four code trees that classify customers (region, kind, industry,
    // source), each the classification list of its kind with its form number.
    RegisterClassifyTab(QStringLiteral("TFrmRegionList"), QStringLiteral("地区编码"), 1014);
    RegisterClassifyTab(QStringLiteral("TFrmClientKindList"), QStringLiteral("客户分类"), 1015);
    RegisterClassifyTab(QStringLiteral("TFrmIndustryKindList"), QStringLiteral("行业分类"), 1016);
    RegisterClassifyTab(QStringLiteral("TFrmClientFromList"), QStringLiteral("客户来源"), 1017);
}

} // namespace zelkor::client
