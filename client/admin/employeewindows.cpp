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
    // The target comes as the kind with "TargetTable", "CaptionText" and "SaveOnFinish" (the employee
    // list), or as "formNo", "tableName", "title" and "openTable" (the customer list).
    FormRegistry::RegisterModal(QStringLiteral("TFrmImportExcel"), [](QWidget *owner, const WindowRequest &request) {
        const auto extra = [&request](const char *name, const char *otherName, const QVariant &fallback = {}) {
            const QVariant value = request.extra.value(QLatin1String(name));
            return value.isValid() ? value : request.extra.value(QLatin1String(otherName), fallback);
        };
        TFrmImportExcel window(owner);
        window.TargetFormNo = request.kind.isEmpty() ? extra("formNo", "TargetFormNo").toString() : request.kind;
        window.TargetTable = extra("TargetTable", "tableName").toString();
        window.CaptionText = extra("CaptionText", "title").toString();
        window.SaveOnFinish = extra("SaveOnFinish", "openTable", true).toBool();
        window.exec();
        return int(window.Imported ? QDialog::Accepted : QDialog::Rejected);
    });
}

} // namespace zelkor::client
