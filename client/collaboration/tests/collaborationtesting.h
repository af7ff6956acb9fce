#pragma once
// What the tests of the collaboration windows share: raw reads of the
// account, more operators, and messages seeded straight into the tables.

#include "client/framework/testing/clientfixture.h"

#include <QStringList>
#include <QVariant>

namespace zelkor::client::collaboration::testing {

// The rows of a raw read through the server, each as the fields' values in order.
QList<QVariantList> ReadRows(const QString &sql, const QStringList &fields);
// An employee with an operator of the same id, name and number, with the
// administrator's (empty) password.
void AddOperator(client::testing::ClientFixture &f, int id, const QString &number, const QString &name,
                 const QString &weixin = QString());
// A message from sender to the receivers, created at createTime; answers its id.
int SeedMessage(client::testing::ClientFixture &f, int sender, const QList<int> &receivers, const QString &content,
                const QString &createTime, bool read = false);

} // namespace zelkor::client::collaboration::testing
