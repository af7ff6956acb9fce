// The employee windows in the form registry.
#include "client/admin/employeewindows.h"

#include "client/admin/tfrm_laoban.h"
#include "client/admin/tfrmuserlist.h"
#include "client/framework/registry/formregistry.h"

namespace zelkor::client {

void RegisterEmployeeWindows()
{
    FormRegistry::RegisterTab(QStringLiteral("TFrmUserList"),
                              [](const WindowRequest &) -> QWidget * { return new TFrmUserList(nullptr); });
    FormRegistry::RegisterTab(QStringLiteral("TFrm_LaoBan"), [](const WindowRequest &request) -> QWidget * {
        auto *view = new TFrm_LaoBan(nullptr);
        if (request.viewMode != 0)
            view->SetViewMode(request.viewMode);
        return view;
    });
}

} // namespace zelkor::client
