#pragma once
// What the upgrade tests compare between two account databases: the schema as
// the engine's system tables hold it (tables, columns with type, size,
// nullability and default, domains, indexes, constraints, generators, views,
// procedures, functions, exceptions, triggers), one line per fact with the
// engine's generated names left out, and the rows of the tables the seed
// scripts fill. An account made from the first release's schema (kept as a
// fixture) can be made here too.

#include "platform/db/connectionparams.h"

#include <QStringList>

namespace zelkor::server::testing {

// Sorted lines "kind name: facts".
QStringList schemaLines(const db::ConnectionParams &account);
// Sorted lines "TABLE: values" of every table seed.sql or regiondata.sql fills
// (UPDATEINFO left out: an upgraded account records its steps as run).
QStringList seedRows(const db::ConnectionParams &account);
// The lines only in `left` as "- line", those only in `right` as "+ line".
QStringList difference(const QStringList &left, const QStringList &right);

// Puts a new database at the embedded path `account` with the first
// release's schema: the fixture's scripts, then today's region rows,
// unchanged since that release (built by the build, copied here).
void createFirstReleaseAccount(const db::ConnectionParams &account);
// The fixture folder of the first release's scripts.
QString firstReleaseFolder();

// Fills an account as a company would have: customers (some without a
// department, some in the pool of "department 0"), work plans, office logs
// and operation logs.
void fillWithWork(const db::ConnectionParams &account, int customers);
// Adds every kind of row the first release could hold (rows.sql of the
// fixture folder): pending, approved, voided and taken-back applications,
// plans and summaries at every step, records with their details. Run on an
// account of the first release, before its upgrade.
void fillWithFirstReleaseRows(const db::ConnectionParams &account);
// "TABLE count" of every user table but UPDATEINFO.
QStringList rowCounts(const db::ConnectionParams &account);
// The rows a SELECT answers, one line each.
QStringList rowsOf(const db::ConnectionParams &account, const QString &select);

} // namespace zelkor::server::testing
