// The windows of the administration module.
#include "client/admin/adminwindows.h"

#include "client/admin/tfrm_classfy.h"
#include "client/admin/tfrmdatadictinfo.h"
#include "client/admin/tfrmdatadictlist.h"
#include "client/admin/tfrmrolelist.h"
#include "client/admin/tfrmdeptlist.h"
#include "client/admin/tfrmoperlist.h"
#include "client/admin/tfrmchangepass.h"
#include "client/framework/data/globals.h"
#include "client/framework/registry/formregistry.h"

#include <memory>

namespace zelkor::client {

namespace {

// The window class is a template argument, so the factory lambda needs no capture. Each call
// builds a new window without a parent and hands the bare pointer to its caller.
template <typename W>
void registerTab(const char *className)
{
    FormRegistry::RegisterTab(QLatin1String(className), [](const WindowRequest &) -> QWidget * {
        return new W(nullptr);
    });
}

} // namespace

// The class names are the lookup keys, so a window can be opened by name only after this has run.
void RegisterAdminWindows()
{
    registerTab<TFrmDataDictList>("TFrmDataDictList");
    registerTab<TFrm_Classfy>("TFrm_Classfy");
    registerTab<TFrmRoleList>("TFrmRoleList");
    registerTab<TFrmOperList>("TFrmOperList");
    registerTab<TFrmDeptList>("TFrmDeptList");
    FormRegistry::RegisterModal(QStringLiteral("TFrmChangePass"), [](QWidget *owner, const WindowRequest &) {
        // OperData is read when the window is opened, not at registration. The dialog lives on the
        // stack, which holds because exec() returns only after it closes.
        TFrmChangePass dialog(OperData, owner);
        return dialog.exec();
    });
    FormRegistry::RegisterModal(QStringLiteral("TFrmDataDictInfo"), [](QWidget *owner, const WindowRequest &request) {
        auto editor = std::make_unique<TFrmDataDictInfo>(owner);
        // The type in request.kind is loaded before exec() blocks, so the editor already has it
        // when it appears.
        editor->LoadDictType(request.kind);
        return editor->exec();
    });
}

} // namespace zelkor::client
