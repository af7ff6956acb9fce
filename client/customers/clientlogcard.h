#pragma once
// The office-log cards (办公日志, 设置提醒) opened on one customer's logs, from
// the customer list's 联系记录 page and from the customer card's follow-ups
// and reminders: the customer is preset and cannot be changed on the card,
// and after the card the logs are read again with the same row current.

#include "client/framework/data/savecontext.h"

#include <QString>
#include <QVariant>

class QWidget;

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

// Runs cardClass (named cardTitle when it is missing) on logs: mode 1 adds, 2
// modifies and 3 shows the current log. client is the customer's row (nullptr
// for a customer not saved yet); caption, unless empty, names the card. True
// when the card ran (it is registered), whatever it ended with.
bool RunClientLogCard(QWidget *owner, data::MemTable *logs, int mode, const data::MemTable *client,
                      const QString &caption, const QString &cardClass = QStringLiteral("TFrmOfficeLogInfo"),
                      const QString &cardTitle = QStringLiteral("办公日志"));
// The id of the current log, or null when there is none.
QVariant CurrentLogId(const data::MemTable *logs);
// Whether the operator may change what hangs on the customer of client's
// current row (its logs, its pool-delay applications): he owns the customer or
// holds right 9023; when not he is told so.
bool MayChangeClientRecords(const data::MemTable *client);
// Deletes the current log after the question; only the one who wrote it may.
// Without a log, or for another's, the user is told so and nothing happens.
// The log is bound by its id: a re-read while the question is open deletes
// that log, not whatever row is current then.
void DeleteOwnClientLog(const SaveContext &context, data::MemTable *logs, const QString &purpose);
// Reads logs again and makes the log id current, the first one without it.
void RefreshClientLogs(data::MemTable *logs, const QVariant &id);

} // namespace zelkor::client
