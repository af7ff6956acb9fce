// The employee windows in the form registry.
#include "client/admin/employeewindows.h"

#include "client/admin/tfrm_laoban.h"
#include "client/admin/tfrmimportexcel.h"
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
    // The import for the employee list ("1012") and the customer list ("2001"): Accepted when rows were saved.
    FormRegistry::RegisterModal(QStringLiteral("TFrmImportExcel"), [](QWidget *owner, const WindowRequest &request) {
        TFrmImportExcel window(owner);
        window.TargetFormNo = request.kind;
        window.TargetTable = request.extra.value(QStringLiteral("TargetTable")).toString();
        window.CaptionText = request.extra.value(QStringLiteral("CaptionText")).toString();
        window.SaveOnFinish = request.extra.value(QStringLiteral("SaveOnFinish"), true).toBool();
        window.exec();
        return int(window.Imported ? QDialog::Accepted : QDialog::Rejected);
    });
}

} // namespace zelkor::client
