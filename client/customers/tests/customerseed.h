#pragma once
// Rows the customer tests put straight into the account.

#include "client/framework/testing/clientfixture.h"

#include <QList>
#include <QString>

namespace customerseed {

struct SeedClient {
    int id;
    QString name;
    int owner = 1;
    int dept = 0;
    QString state = QStringLiteral("新建客户");
    QString createDate = {};  // empty: now
    QString number = {};      // empty: "C" + id
    QString region = {};
    QString pym = {};
    QString phone = {};
};

void AddClient(zelkor::client::testing::ClientFixture &f, const SeedClient &c);
// Many customers in one attachment and one transaction.
void AddClients(zelkor::client::testing::ClientFixture &f, const QList<SeedClient> &clients);
// Department 5 销售部 with 张三 (operator 2) in it, and department 6 技术部.
void AddDepartments(zelkor::client::testing::ClientFixture &f);
void GrantRight(zelkor::client::testing::ClientFixture &f, int operId, const QString &code);
// Another desktop client logs in as ADMIN on its own channel and saves a new
// customer through the data service, as a card of that client would.
void SaveClientFromAnotherClient(zelkor::client::testing::ClientFixture &f, const QString &name, const QString &number);
QString Now();

} // namespace customerseed
