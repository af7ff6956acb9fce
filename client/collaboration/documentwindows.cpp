// The document windows (the list tab, the card, the category window) and the bug list.
#include "client/collaboration/documentwindows.h"

#include "client/collaboration/tfrm_buginfo.h"
#include "client/collaboration/tfrm_buglist.h"
#include "client/collaboration/tfrmdocmgrinfo.h"
#include "client/collaboration/tfrmdocmgrlist.h"
#include "client/framework/classify/classifytabs.h"
#include "client/framework/registry/formregistry.h"
#include "common/messagebox.h"
#include "platform/data/memtable.h"

#include <memory>

namespace zelkor::client {

namespace {

// The bug card; the to-do panel opens it in mode 2 with the bug of the to-do,
// which may have been deleted since.
int runBugCard(QWidget *owner, const WindowRequest &request)
{
    return RunPreparedCard<TFrm_Buginfo>(owner, request, [](TFrm_Buginfo &card) {
        if (card.Mode != TZKRDataInfo::ModeAdd && card.dtBugInfo->isEmpty()) {
            ShowInfo(QStringLiteral("该BUG已被删除，无法查看！"));
            return false;
        }
        return true;
    });
}

} // namespace

void RegisterDocumentWindows()
{
    FormRegistry::RegisterModal(QStringLiteral("TFrm_Buginfo"), runBugCard);
    FormRegistry::RegisterModal(QStringLiteral("TFrmDocMgrInfo"), RunCard<TFrmDocMgrInfo>);
    FormRegistry::RegisterTab(QStringLiteral("TFrmDocMgrList"),
                              [](const WindowRequest &) -> QWidget * { return new TFrmDocMgrList; });
    FormRegistry::RegisterTab(QStringLiteral("TFrm_BugList"),
                              [](const WindowRequest &) -> QWidget * { return new TFrm_BugList; });
    RegisterClassifyTab(QStringLiteral("TFrmDocMgrType"), QStringLiteral("文档类别"), 1019);
}

} // namespace zelkor::client
