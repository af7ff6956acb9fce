// The document windows (the list tab, the card, the category window) and the bug list.
#include "client/collaboration/documentwindows.h"

#include "client/collaboration/tfrm_buglist.h"
#include "client/collaboration/tfrmdocmgrinfo.h"
#include "client/collaboration/tfrmdocmgrlist.h"
#include "client/framework/classify/classifytabs.h"
#include "client/framework/registry/formregistry.h"

#include <memory>

namespace zelkor::client {

namespace {

int runDocumentCard(QWidget *owner, const WindowRequest &request)
{
    auto card = std::make_unique<TFrmDocMgrInfo>(owner);
    card->RecordID = request.recordId;
    card->Mode = request.mode >= 1 && request.mode <= 3 ? request.mode : TZKRDataInfo::ModeModify;
    card->ListTable = request.table;
    card->InitForm();
    return card->exec();
}

} // namespace

void RegisterDocumentWindows()
{
    FormRegistry::RegisterModal(QStringLiteral("TFrmDocMgrInfo"), runDocumentCard);
    FormRegistry::RegisterTab(QStringLiteral("TFrmDocMgrList"),
                              [](const WindowRequest &) -> QWidget * { return new TFrmDocMgrList; });
    FormRegistry::RegisterTab(QStringLiteral("TFrm_BugList"),
                              [](const WindowRequest &) -> QWidget * { return new TFrm_BugList; });
    RegisterClassifyTab(QStringLiteral("TFrmDocMgrType"), QStringLiteral("文档类别"), 1019);
}

} // namespace zelkor::client
