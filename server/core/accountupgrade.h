#pragma once
// AccountUpgrade: brings an account database up to the version this server
// requires by running, in order of VerNum and ID, the scripts that the
// template EModel.fmd carries in its UPDATEINFO and that the account has not
// recorded yet; each script runs with its record in the account's own
// UPDATEINFO (as the template stores it) in one transaction, so a failed
// script leaves nothing of itself and the upgrade resumes with it. The user is
// told which step failed; the engine's text goes to the log. Only when every
// script ran is the version written, and the account's row and connection
// then count as usable.
//
// The work runs on attachments of its own, under the account's lock, with the
// account's pool out of service (AccountRegistry::suspend) while it lasts.

#include "platform/db/attachment.h"
#include "server/core/accountlist.h"
#include "server/core/accountlocks.h"
#include "server/core/accountregistry.h"
#include "server/core/adminoutcome.h"
#include "server/core/serversettings.h"

#include <optional>

namespace zelkor::server {

class AccountUpgrade
{
public:
    AccountUpgrade(const ServerSettings &settings, AccountList &list, AccountRegistry &registry, AccountLocks &locks);

    // The command on the named account.
    AdminOutcome upgradeAccount(const QString &accountName);

    // The template's attachment; none when it cannot be opened.
    static std::optional<db::Attachment> ConnectModelDB(const db::ConnectionParams &templateParams);
    // Runs one statement; answers the error text, empty when it ran (or was empty).
    static QString ExecUpdateSQL(db::Attachment &account, const QString &sql);
    // Applies the template's scripts to the account. False with the text to
    // show in *message when a script failed or there was nothing to apply.
    static bool UpgradeAccountDB(db::Attachment &account, db::Attachment &model, const QString &accountFile,
                                 QString *message);

private:
    const ServerSettings &m_settings;
    AccountList &m_list;
    AccountRegistry &m_registry;
    AccountLocks &m_locks;
};

} // namespace zelkor::server
