#pragma once
// What the task tests share: seeding tasks and dictionary values, reading a
// task back, and the database's today.

#include "client/framework/testing/clientfixture.h"

#include <QDate>
#include <QVariant>

namespace zelkor::client::work::testing {

// Inserts a task (columns = SQL values as written) and answers its TASKID.
int SeedTask(client::testing::ClientFixture &f, const QList<std::pair<QString, QString>> &columns);
// One value of one task.
QVariant TaskValue(int taskId, const QString &field);
// A dictionary value of a type.
void SeedDictValue(client::testing::ClientFixture &f, int id, const QString &type, const QString &value, int tag);
// The database server's date.
QDate DatabaseToday();
// A timestamp literal for SQL.
QString Stamp(const QDateTime &at);

} // namespace zelkor::client::work::testing
