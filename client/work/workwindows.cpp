// The windows of work management.
#include "client/work/workwindows.h"

#include "client/framework/classify/classifytabs.h"
#include "client/framework/registry/formregistry.h"
#include "client/work/tfrmofficeloginfo.h"
#include "client/work/tfrmofficeloglist.h"

#include <QDialog>

#include <memory>

namespace zelkor::client {

namespace {

int runOfficeLogCard(QWidget *owner, const WindowRequest &request)
{
    auto card = std::make_unique<TFrmOfficeLogInfo>(owner);
    card->RecordID = request.recordId;
    card->Mode = request.mode >= 1 && request.mode <= 3 ? request.mode : TZKRDataInfo::ModeModify;
    card->ListTable = request.table;
    card->SetRequestExtras(request.extra);
    card->InitForm();
    return card->exec();
}

} // namespace

void RegisterWorkWindows()
{
    FormRegistry::RegisterModal(QStringLiteral("TFrmOfficeLogInfo"), runOfficeLogCard);
    FormRegistry::RegisterTab(QStringLiteral("TFrmOfficeLogList"), [](const WindowRequest &) -> QWidget * {
        return new TFrmOfficeLogList;
    });
    RegisterClassifyTab(QStringLiteral("TFrmOfficeLogType"), QStringLiteral("办公类别"), 1018);
}

} // namespace zelkor::client
