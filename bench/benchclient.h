#pragma once
// The client benchmarks' common ground: the fixture's account opened directly,
// the best of several timed runs, the seconds of one run, and the departments
// and employees they seed into the account before their own rows.

#include "client/framework/testing/clientfixture.h"
#include "platform/db/attachment.h"
#include "server/core/accountdatabase.h"
#include "server/core/accountlist.h"
#include "server/core/servercore.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <functional>

namespace zelkor::bench {

using Clock = std::chrono::steady_clock;

// The connection to the fixture's account, for reads on the engine alone.
inline db::ConnectionParams accountParams(client::testing::ClientFixture &f)
{
    const server::ServerSettings &settings = f.server().core().settings();
    const QString file = server::AccountList::load(settings.accountListPath).rows.front().accountFileName;
    return server::AccountDatabase::paramsFor(settings, file);
}

inline db::Attachment attachAccount(client::testing::ClientFixture &f)
{
    return db::Attachment::open(accountParams(f));
}

// Seconds of the best of `runs` runs of work.
inline double best(int runs, const std::function<void()> &work)
{
    double fastest = 1e9;
    for (int r = 0; r < runs; ++r) {
        const auto begin = Clock::now();
        work();
        fastest = std::min(fastest, std::chrono::duration<double>(Clock::now() - begin).count());
    }
    return fastest;
}

// Seconds of one run of work.
inline double secondsOf(const std::function<void()> &work)
{
    const auto begin = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - begin).count();
}

// Departments 101 … 100 + departments and employees 10 … 9 + employees, the
// employee I in department 101 + I mod departments.
struct Staff {
    int departments = 10;
    int employees = 0;
    // DEPTPARENT of department :I as an expression of the block's :I; empty: no parent written.
    QString departmentParent;
    // USERSTATE of employee :I as an expression of the block's :I.
    QString userState = QStringLiteral("1");
    // Whether every employee also gets an operator of the same id, number and name.
    bool operators = false;
};

// Writes the staff in one block run by the engine itself.
inline void seedStaff(client::testing::ClientFixture &f, const Staff &staff)
{
    const QString parentColumn = staff.departmentParent.isEmpty() ? QString() : QStringLiteral(", DEPTPARENT");
    const QString parentValue =
        staff.departmentParent.isEmpty() ? QString() : QStringLiteral(", ") + staff.departmentParent;
    const QString operators =
        staff.operators ? QStringLiteral("INSERT INTO OPERINFO (OPERID, OPERNO, OPERNAME, ISUSE) VALUES (:I, 'E' || :I, "
                                         "'员工' || :I, 1); ")
                        : QString();
    f.execOnAccount(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                                   "WHILE (I <= %1) DO BEGIN INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME%2) "
                                   "VALUES (:I + 100, 'D' || :I, '部门' || :I%3); I = I + 1; END "
                                   "I = 10; "
                                   "WHILE (I < %4 + 10) DO BEGIN "
                                   "INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERSTATE, USERTYPE, USERDEPT) "
                                   "VALUES (:I, 'E' || :I, '员工' || :I, %5, 1, 101 + MOD(:I, %1)); %6"
                                   "I = I + 1; END "
                                   "END")
                        .arg(QString::number(staff.departments), parentColumn, parentValue,
                             QString::number(staff.employees), staff.userState, operators));
}

} // namespace zelkor::bench
