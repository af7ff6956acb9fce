#pragma once
// WebClientCalls: the customer insert and search of the web and mobile calls,
// on a direct connection of their own to the account's database.
//
// Answers are the one-character result codes ("0" to "6") or a JSON array
// (members in column order, lower-case names, no blanks, dates as milliseconds
// since 1970 UTC, blobs as base64 in 76-character CR LF lines, non-ASCII
// characters as themselves). Values reach the database as bound parameters.
// The duplicate check, the next customer number and the insert run under a
// per-account lock of this object, in one transaction, so two callers can
// neither both pass the check nor draw the same number.

#include "platform/db/connectionparams.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace zelkor::server {

class WebClientCalls
{
public:
    // Result codes.
    static QString added() { return QStringLiteral("1"); }
    static QString failed() { return QStringLiteral("0"); }
    static QString noSession() { return QStringLiteral("2"); }
    static QString accountUnusable() { return QStringLiteral("3"); }
    static QString needsUpgrade() { return QStringLiteral("4"); }
    static QString duplicate() { return QStringLiteral("5"); }
    static QString badInput() { return QStringLiteral("6"); }
    static QString noRows() { return QStringLiteral("1"); }

    // Opens the account (a "3" when it cannot be connected) and inserts the customer.
    QString insertClient(const db::ConnectionParams &account, const QString &clientJson);
    // ownerOperId: the mobile search's owner condition (the session's operator); none for the web search.
    QString queryClient(const db::ConnectionParams &account, const QString &whereJson, std::optional<int> ownerOperId);

    // A blob's value in the answers: MIME base64 in lines of 76 characters separated by CR LF.
    static std::string base64Lines(const QByteArray &bytes);

    // The lock of one account's database file under which customers get their
    // numbers: the web and mobile inserts here, and the desktop clients' saves
    // of customers in the data service.
    std::shared_ptr<std::mutex> accountLock(const QString &database);

private:

    std::mutex m_locksMutex;
    std::map<QString, std::shared_ptr<std::mutex>> m_locks;
};

} // namespace zelkor::server
