// The customer list opened through the form registry takes its opener's
// request: one owner's customers (the employee drill-down) and a list without
// editing (the boss view).
#include "client/customers/customerwindows.h"
#include "client/customers/tfrmclientlist.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/testing/clientfixture.h"
#include "customerseed.h"
#include "customerworld.h"
#include "platform/data/memtable.h"

#include <gtest/gtest.h>

#include <QAction>

#include <memory>

namespace clientlistrequest_test {

using customerseed::AddClient;
using customerworld::ShownCustomerIds;
using zelkor::client::DM;
using zelkor::client::FormRegistry;
using zelkor::client::TFrmClientList;
using zelkor::client::WindowRequest;
using zelkor::client::testing::ClientFixture;

// Each case sets up the shared customer table, opens the list through the registry with its
// request, then compares the rows shown, the table's open state and the visible actions.
TEST(TFrmClientListRequest, ShowsTheOwnersCustomersAndHidesEditingWhenAsked)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    // Owner 2's customers (1 and 3) enclose owner 1's (2), so a list narrowed to the wrong owner,
    // or not at all, gives different ids.
    AddClient(f, {.id = 1, .name = QStringLiteral("张三的甲"), .owner = 2});
    AddClient(f, {.id = 2, .name = QStringLiteral("管理员的乙"), .owner = 1});
    AddClient(f, {.id = 3, .name = QStringLiteral("张三的丙"), .owner = 2});
    ASSERT_TRUE(f.LogIn(1, QString()));
    zelkor::client::OpenSharedTables(1);
    zelkor::client::RegisterCustomerWindows();

    const struct {
        const char *name;
        // Decides whether the case opens the table itself; a request by owner has to work from
        // both states.
        bool tableOpenBefore;  // the customer table was read already (by another window)
        QVariantMap extra;
        QList<int> ids;  // what the list shows; empty with a closed table when nothing asked to read
        bool editing;
    } cases[] = {
        {"an owner on an unread table: read first, then narrowed", false,
         {{QStringLiteral("FilterByUserName"), QStringLiteral("张三")}}, {1, 3}, true},
        {"an owner on a read table", true, {{QStringLiteral("FilterByUserName"), QStringLiteral("管理员")}}, {2}, true},
        {"the boss view: an owner and no editing", false,
         {{QStringLiteral("FilterByUserName"), QStringLiteral("张三")}, {QStringLiteral("HideEditButtons"), true}}, {1, 3},
         false},
        {"a name with a quote matches nobody", true, {{QStringLiteral("FilterByUserName"), QStringLiteral("张三' Or '1'='1")}},
         {}, true},
        {"no request: everything read stays shown", true, {}, {1, 2, 3}, true},
        {"no request on an unread table: nothing is read", false, {}, {}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        zelkor::data::MemTable *table = DM->dtClientInfo;
        // All cases share this one table. Closing it and clearing both filter and where text keeps
        // a case from inheriting the condition of the one before.
        table->close();
        table->setFilter(QString());
        table->setFiltered(false);
        table->setWhere(QString());
        if (c.tableOpenBefore)
            table->open();
        WindowRequest request;
        request.extra = c.extra;
        // The registry finds the window by its class name, so the customer windows must be
        // registered before this call.
        std::unique_ptr<QWidget> window(FormRegistry::CreateTab(QStringLiteral("TFrmClientList"), request));
        auto *list = qobject_cast<TFrmClientList *>(window.get());
        ASSERT_NE(list, nullptr);
        // The unique_ptr owns the window; were delete-on-close left on, closing it would delete it
        // a second time.
        list->setAttribute(Qt::WA_DeleteOnClose, false);
        // An owner in the request makes the list read an unread table: the first case expects
        // false || true, so open. The last expects false || false, so still closed.
        EXPECT_EQ(table->isOpen(), c.tableOpenBefore || c.extra.contains(QStringLiteral("FilterByUserName")));
        // For the name with a quote, an empty list shows that the whole text is compared as a
        // value. Taken as part of the condition, '1'='1' would let all three customers through.
        EXPECT_EQ(ShownCustomerIds(), c.ids);
        // QAction visibility is the action's own property, so it can be checked although the
        // window is not shown.
        for (QAction *action : {list->dxBLBAdd, list->dxBLBModify, list->dxBLBDelete})
            EXPECT_EQ(action->isVisible(), c.editing) << action->text().toStdString();
        // Searching stays available in the boss view too; HideEditButtons covers adding, modifying
        // and deleting.
        EXPECT_TRUE(list->dxBLBFind->isVisible());
    }
}

} // namespace clientlistrequest_test
