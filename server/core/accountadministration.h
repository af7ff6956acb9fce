#pragma once
// AccountAdministration: the account-list operations the start-up, the window
// and the command line share: the status refresh of every row (file present,
// version read, demonstration account found in Data) and the creation of a new
// account database from the template EModel.fmd.

#include "server/core/accountlist.h"
#include "server/core/accountregistry.h"
#include "server/core/serversettings.h"

#include <QString>

namespace zelkor::server {

class AccountAdministration
{
public:
    AccountAdministration(const ServerSettings &settings, AccountList &list, AccountRegistry &registry);

    // The status refresh: every row gets its version and status; then the list is saved.
    void refreshStatuses();
    // The start-up check: engine reachable, statuses refreshed, connections built.
    // False (with the reason logged and in *message) when the engine cannot be
    // used; no account is then connected.
    bool checkAndConnect(QString *message = nullptr);

    // The file name a new account gets: lower-cased pinyin initials + ".ydb".
    static QString fileNameFor(const QString &accountName);
    // Creates an account from the template in Data, appends its row, registers
    // its connection and saves the list. False with the refusal in *message.
    // A name that any row of the list carries is refused, hidden rows included:
    // two accounts of one name would leave the later one unreachable by name.
    bool createAccount(const QString &accountName, QString *message);

    static bool isDemoAccount(const QString &accountName);

private:
    void refreshRow(AccountRow &row);

    const ServerSettings &m_settings;
    AccountList &m_list;
    AccountRegistry &m_registry;
};

} // namespace zelkor::server
