#pragma once
// What the knowledge and suggestion tests share: raw reads through the
// server, seeding of departments, operators and rights, and a second client.

#include "client/framework/testing/clientfixture.h"

#include <QStringList>
#include <QVariant>

namespace knowledgetesting {

// The rows of a raw read through the server, each as the fields' values in order.
QList<QVariantList> ReadRows(const QString &sql, const QStringList &fields);
// The first column of every row of a raw read, as integers.
QList<int> ReadIds(const QString &sql);
QString Today();
// Departments 10 销售部 and 20 技术部; employee/operator 2 (张三) in department 10.
void AddDepartments(zelkor::client::testing::ClientFixture &f);
// An employee and operator (password "secret") with that number, in that department (0: none).
void AddOperator(zelkor::client::testing::ClientFixture &f, int id, const QString &number, const QString &name,
                 int dept);
void GrantRight(zelkor::client::testing::ClientFixture &f, int operId, const QString &code);
// A knowledge item created today.
void AddItem(zelkor::client::testing::ClientFixture &f, int id, int creator, int visibleRight, int visibleDept,
             const QString &type = QString(), const QString &question = QString());
// A category of the kind.
void AddCategory(zelkor::client::testing::ClientFixture &f, const QString &kind, const QString &code,
                 const QString &parent, const QString &name);
// Another client inserts one row of that dataset (the named fields; others null) and applies it.
bool InsertFromAnotherClient(zelkor::client::testing::ClientFixture &f, const QString &dataset,
                             const QVariantMap &values);

} // namespace knowledgetesting
