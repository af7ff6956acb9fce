#pragma once
// A logged-in client with the customer windows registered and the customer
// list open over the data module's customer table.

#include "client/customers/tfrmclientlist.h"
#include "client/framework/testing/clientfixture.h"

#include <QList>

#include <memory>

namespace customerworld {

// The ids of the customers the data module's customer table shows; none while it is closed.
QList<int> ShownCustomerIds();

struct CustomerWorld {
    zelkor::client::testing::ClientFixture f;
    std::unique_ptr<zelkor::client::TFrmClientList> list;

    bool open(int operId = 1, const QString &password = QString());
    void query();
    QList<int> shownIds() const;
    void selectRows(const QList<int> &rows);
    // A value of a customer as stored on the server.
    QVariant stored(int clientId, const QString &column) const;
    int storedCount(const QString &where) const;
};

} // namespace customerworld
