// The windows of the customer module.
#include "client/customers/customerwindows.h"

#include "client/customers/clientvisibility.h"
#include "client/customers/tfrmclientinfo.h"
#include "client/customers/tfrmclientlist.h"
#include "client/customers/tfrmcustomerqueries.h"
#include "client/customers/tfrmfindclientinfo.h"
#include "client/customers/tfrmgoseaapplist.h"
#include "client/customers/tfrmgoseaapprovalinfo.h"
#include "client/customers/tgoseaapprovaldata.h"
#include "client/customers/tfrmlinkmaninfo.h"
#include "client/customers/tfrmremfrm.h"
#include "client/customers/tfrmshowbirthinfo.h"
#include "client/framework/classify/classifytabs.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/readscope.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/mainwindow/tfrmmainform.h"
#include "client/framework/registry/formregistry.h"
#include "platform/data/memtable.h"

#include <QAction>

#include <memory>

namespace zelkor::client {

namespace {

// A table of CLIENTINFO rows, as the card edits them (a query's rows are read by the card by key anyway).
bool isCustomerTable(const data::MemTable *table)
{
    return table && table->logicalName().compare(QStringLiteral("CLIENTINFO"), Qt::CaseInsensitive) == 0;
}

// Whether the open table holds the customer; its current row is that customer's then.
bool holdsCustomer(data::MemTable *table, int id)
{
    if (!table->isOpen() || table->isEmpty())
        return false;
    if (table->value(QStringLiteral("CLIENTID")).toInt() == id)
        return true;
    return table->locate({QStringLiteral("CLIENTID")}, {id});
}

} // namespace

void RegisterCustomerWindows()
{
    // Whoever reads the data module's customer table reads only the customers
    // the operator logged in may see.
    RegisterReadScope(QStringLiteral("CLIENTINFO"), [] { return ClientVisibilityCondition(); });
    // The four code trees that classify customers (region, kind, industry,
    // source), each the classification list of its kind with its form number.
    RegisterClassifyTab(QStringLiteral("TFrmRegionList"), QStringLiteral("地区编码"), 1014);
    RegisterClassifyTab(QStringLiteral("TFrmClientKindList"), QStringLiteral("客户分类"), 1015);
    RegisterClassifyTab(QStringLiteral("TFrmIndustryKindList"), QStringLiteral("行业分类"), 1016);
    RegisterClassifyTab(QStringLiteral("TFrmClientFromList"), QStringLiteral("客户来源"), 1017);

    // An opener may ask for one owner's customers ("FilterByUserName": the
    // employee drill-down; a list that has not read its customers yet reads
    // them first) and for a list without editing ("HideEditButtons").
    FormRegistry::RegisterTab(QStringLiteral("TFrmClientList"), [](const WindowRequest &request) -> QWidget * {
        auto *list = new TFrmClientList;
        if (request.extra.value(QStringLiteral("HideEditButtons")).toBool())
            for (QAction *action : {list->dxBLBAdd, list->dxBLBModify, list->dxBLBDelete})
                if (action)
                    action->setVisible(false);
        const QVariant owner = request.extra.value(QStringLiteral("FilterByUserName"));
        if (owner.isValid()) {
            if (!DM->dtClientInfo->isOpen())
                RunAction([list] { list->dxBLBFindClick(); });
            list->FilterByUserName(owner.toString());
        }
        return list;
    });
    TFrmFindClientInfo::Register();
    // The customer card over the opener's table (the cached customer table by
    // default), on the row it names. A customer the opener's table does not
    // hold (a list that is closed, or shows other customers) is read by the
    // card itself, alone: the card never shows another customer's row under
    // the id it was asked for, and never reads a closed list whole for one.
    FormRegistry::RegisterModal(QStringLiteral("TFrmClientInfo"), [](QWidget *owner, const WindowRequest &request) {
        data::MemTable *table = request.table ? request.table : DM->dtClientInfo;
        if (request.mode != 1 && request.recordId > 0 && isCustomerTable(table) && !holdsCustomer(table, request.recordId))
            table = nullptr;
        auto card = std::make_unique<TFrmClientInfo>(table, owner);
        card->Mode = request.mode;
        card->RecordID = request.recordId;
        // Opened for one customer (no list given), the card has no list to walk.
        card->ListTable = request.table ? table : nullptr;
        card->OpenClient();
        return card->exec();
    });
    // The contact card: over the opener's table, or over a contact table of its
    // own read for the contact's customer (extra USERPARENT, else the stored one).
    FormRegistry::RegisterModal(QStringLiteral("TFrmLinkManInfo"), [](QWidget *owner, const WindowRequest &request) {
        if (request.table)
            return TFrmLinkManInfo::Run(owner, request.table, request.mode, request.recordId, nullptr);
        QVariant customer = request.extra.value(QStringLiteral("USERPARENT"));
        if (!customer.isValid() && request.recordId > 0) {
            data::MemTable stored;
            stored.setDataSource(&DM->DADataAdapter());
            if (OpenTableBySQL(QStringLiteral(" Select USERPARENT From USERINFO Where USERTYPE = 3 And USERID = %1")
                                   .arg(request.recordId),
                               &stored) &&
                !stored.isEmpty())
                customer = stored.value(0, 0);
        }
        data::MemTable contacts;
        UseRemoteSource(contacts, QStringLiteral("LINKMAN"));
        contacts.setParam(QStringLiteral("USERPARENT"), customer.isNull() ? QVariant(-1) : customer);
        contacts.open();
        return TFrmLinkManInfo::Run(owner, &contacts, request.mode, request.recordId, nullptr);
    });

    FormRegistry::RegisterTab(QStringLiteral("TFrmGoSeaAppList"),
                              [](const WindowRequest &) -> QWidget * { return new TFrmGoSeaAppList; });
    // The delay application card: an id above 0 loads that application; a new
    // one takes the customer and the applicant from the extras.
    FormRegistry::RegisterModal(QStringLiteral("TFrmGoSeaApprovalInfo"), [](QWidget *owner, const WindowRequest &request) {
        TGoSeaApprovalData application(DM);
        if (request.recordId > 0) {
            application.Load(request.recordId);
        } else {
            application.Clear();
            const auto extra = [&request](const char *name) { return request.extra.value(QLatin1String(name)); };
            application.CLIENTID = extra("CLIENTID").isNull() ? -1 : extra("CLIENTID").toInt();
            application.CLIENTNAME = extra("CLIENTNAME").toString();
            application.APPLYUSERID = extra("APPLYUSERID").isNull() ? -1 : extra("APPLYUSERID").toInt();
            application.APPLYUSER = extra("APPLYUSER").toString();
            if (extra("APPLYTIME").toDateTime().isValid())
                application.APPLYTIME = extra("APPLYTIME").toDateTime();
        }
        return TFrmGoSeaApprovalInfo::Run(owner, request.mode, &application);
    });

    RegisterCustomerQueryWindows();

    TFrmMainForm::BirthdayHooks hooks;
    hooks.VisibilityClause = [] { return BirthdayVisibilityClause(); };
    hooks.ShowBirthdayToast = [](int today, int tomorrow, int nextSevenDays) {
        ShowBirthdayToast(today, tomorrow, nextSevenDays);
    };
    TFrmMainForm::SetBirthdayHooks(hooks);
}

} // namespace zelkor::client
