#pragma once
// AccountAdministration: the account-list operations the start-up, the window
// and the command line share: the status refresh of every row (file present,
// version read, demonstration account found in Data), the creation of a new
// account database from the template EModel.fmd, editing, deleting (the file
// stays), attaching an existing file and reloading the list. The connection
// definitions follow every change at once: a disabled account loses its
// connection when it is disabled, an enabled one gets it back.
//
// Account names are found by logins ignoring case, so every command refuses a
// name that any other row carries in any case, hidden rows included.

#include "server/core/accountlist.h"
#include "server/core/accountregistry.h"
#include "server/core/adminoutcome.h"
#include "server/core/serversettings.h"

#include <QString>

#include <functional>
#include <optional>

namespace zelkor::server {

class AccountAdministration
{
public:
    AccountAdministration(const ServerSettings &settings, AccountList &list, AccountRegistry &registry);

    // The status refresh: every row gets its version and status; then the list
    // is saved. Answers "【name】why" for every account the engine could not open.
    QStringList refreshStatuses();
    // The start-up check: engine reachable, statuses refreshed, connections built.
    // False (with the reason logged and in *message) when the engine cannot be
    // used; no account is then connected.
    bool checkAndConnect(QString *message = nullptr);
    // The accounts the last check could not open, with the engine's reasons
    // (their status is "无法连接"); empty when every file opened.
    QString unopenedText() const;

    // The file name a new account gets: lower-cased pinyin initials + ".ydb".
    static QString fileNameFor(const QString &accountName);
    // Creates an account from the template in Data, appends its row, registers
    // its connection and saves the list. False with the refusal in *message;
    // *message also carries a warning of an account made that cannot be opened.
    // A name that any row of the list carries is refused, hidden rows included:
    // two accounts of one name would leave the later one unreachable by name.
    bool createAccount(const QString &accountName, QString *message);

    // The dialog's create: the name, the folder and the file name typed (empty:
    // the pinyin initials of the name). The row is appended, its connection
    // defined and the list saved.
    AdminOutcome createAccount(const QString &accountName, const QString &folder, const QString &fileName);
    // The file name typed or derived for a new account (".ydb" appended unless
    // it ends so); empty when the name gives no letter or digit.
    static QString newFileName(const QString &accountName, const QString &typed);
    // Edit of a row: name, file, automatic backup, disabled.
    AdminOutcome editAccount(const QString &accountName, const QString &newName, const QString &file, bool autoBackup,
                             bool disabled);
    // Removes the row and its connection; the database file is kept.
    AdminOutcome deleteAccount(const QString &accountName);
    // Appends an existing database file as an account.
    AdminOutcome attachAccount(const QString &accountName, const QString &file);
    // Reloads AccountSet.xml and, when the engine answers, rebuilds every connection.
    AdminOutcome refresh();

    // Why a name cannot be an account's name (empty, too long, quotes, slashes,
    // "..", or another row's name in any case); none when it can.
    // exceptIndex: the row being edited.
    std::optional<QString> nameRefusal(const QString &name, int exceptIndex = -1) const;

    // Whether clients are logged into the named account (edit and delete refuse then).
    void setClientsCheck(std::function<bool(const QString &accountName)> check) { m_clientsOn = std::move(check); }

    static bool isDemoAccount(const QString &accountName);

private:
    // The row's version and status from its file; why the engine could not open it, if so.
    QString refreshRow(AccountRow &row);
    // The row whose file is the given one (another account's), -1 when none.
    int indexOfFile(const QString &file, int exceptIndex) const;
    QString remoteRefusal(const QString &what) const;

    const ServerSettings &m_settings;
    AccountList &m_list;
    AccountRegistry &m_registry;
    std::function<bool(const QString &)> m_clientsOn;
    QStringList m_unopened;
};

} // namespace zelkor::server
