#pragma once
// What the employee tests share: a logged-in administrator with the shared
// tables open, employees and departments seeded on the account, and the
// windows of other modules that the employee windows open, stood in for by
// small windows that note what they were asked.

#include "client/admin/tests/admintesting.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/testing/clientfixture.h"
#include "platform/data/sqltext.h"

#include <QDialog>
#include <QTabWidget>
#include <QVariantMap>

#include <memory>
#include <ostream>

// Lets GoogleTest show texts in its failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace employee_testing {

using zelkor::client::testing::ClientFixture;

struct Employee {
    int id;
    QString no;
    QString name;
    int state = 1;
    int dept = 0;
    QString phone = QString();
};

inline void SeedEmployees(ClientFixture &f, const QList<Employee> &employees)
{
    for (const Employee &e : employees)
        f.execOnAccount(QStringLiteral("INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERPYM, USERSTATE, USERTYPE, "
                                       "USERDEPT, CONTACTPHONE, CREATEDATE) VALUES (%1, %2, %3, NULL, %4, 1, %5, %6, "
                                       "'2026-01-01 00:00:00')")
                            .arg(e.id)
                            .arg(zelkor::data::QuotedStr(e.no), zelkor::data::QuotedStr(e.name))
                            .arg(e.state)
                            .arg(e.dept > 0 ? QString::number(e.dept) : QStringLiteral("NULL"),
                                 e.phone.isEmpty() ? QStringLiteral("NULL") : zelkor::data::QuotedStr(e.phone)));
}

inline void SeedDept(ClientFixture &f, int id, const QString &name, int parent)
{
    f.execOnAccount(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME, DEPTPARENT) VALUES (%1, '%1', %2, %3)")
                        .arg(id)
                        .arg(zelkor::data::QuotedStr(name))
                        .arg(parent));
}

// Logs the administrator in and reads the shared tables, as the main window's start does.
inline bool LogInAdmin(ClientFixture &f)
{
    if (!f.ok())
        return false;
    // New employees get keys above every id the tests seed.
    f.execOnAccount(QStringLiteral("ALTER SEQUENCE GEN_USERINFO RESTART WITH 20000"));
    if (!f.LogIn())
        return false;
    zelkor::client::OpenSharedTables(1);
    return true;
}

// A hosted list window of another module that can be searched by an employee's name.
class StandIn : public QWidget
{
    Q_OBJECT
public:
    QStringList searches;
    Q_INVOKABLE void SearchByUserName(const QString &name) { searches << name; }
};

// The requests the stand-in windows of other modules received, by class name.
struct OtherWindows {
    QList<std::pair<QString, zelkor::client::WindowRequest>> opened;
    QTabWidget pages;

    explicit OtherWindows(const QStringList &tabs, const QStringList &modals)
    {
        zelkor::client::MainPageControl = &pages;
        pages.addTab(new QWidget, QStringLiteral("工作台"));
        for (const QString &name : tabs) {
            zelkor::client::FormRegistry::RegisterTab(name, [this, name](const zelkor::client::WindowRequest &request) {
                opened.append({name, request});
                auto *window = new StandIn;
                window->setObjectName(name);
                return window;
            });
        }
        for (const QString &name : modals) {
            zelkor::client::FormRegistry::RegisterModal(
                name, [this, name](QWidget *, const zelkor::client::WindowRequest &request) {
                    opened.append({name, request});
                    return int(QDialog::Accepted);
                });
        }
        m_names = tabs + modals;
    }
    ~OtherWindows()
    {
        zelkor::client::MainPageControl = nullptr;
        for (const QString &name : m_names)
            zelkor::client::FormRegistry::Unregister(name);
    }

private:
    QStringList m_names;
};

} // namespace employee_testing
