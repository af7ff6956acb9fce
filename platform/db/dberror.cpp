// Database errors with their purpose and dataset.
#include "platform/db/dberror.h"

#include <firebird/Interface.h>

#include <algorithm>
#include <array>

namespace zelkor::db {

DbError::DbError(const QString &purpose, const QString &message, int sqlCode, std::int64_t gdsCode,
                 const QString &dataset)
    : std::runtime_error(compose(purpose, dataset, message))
    , m_purpose(purpose)
    , m_message(message)
    , m_dataset(dataset)
    , m_sqlCode(sqlCode)
    , m_gdsCode(gdsCode)
{
}

std::string DbError::compose(const QString &purpose, const QString &dataset, const QString &message)
{
    QString text = purpose;
    if (!dataset.isEmpty())
        text += QStringLiteral("（%1）").arg(dataset);
    if (!text.isEmpty())
        text += QStringLiteral("：");
    text += message;
    return text.toStdString();
}

QString DbError::text() const
{
    return QString::fromUtf8(what());
}

DbError DbError::withDataset(const QString &dataset) const
{
    DbError copy(m_purpose, m_message, m_sqlCode, m_gdsCode, dataset);
    copy.m_statusCodes = m_statusCodes;
    return copy;
}

bool DbError::hasStatusCode(std::int64_t code) const
{
    return code == m_gdsCode || std::find(m_statusCodes.begin(), m_statusCodes.end(), code) != m_statusCodes.end();
}

bool DbError::isHeldByAnotherProcess() const
{
    return hasStatusCode(isc_already_opened);
}

bool DbError::isUpdateConflict() const
{
    // A row erased by a transaction that the statement waited for has no code
    // of its own: the engine reports it as a plain error with this text.
    static const QString erased = QStringLiteral("cannot update erased record");
    return (hasStatusCode(isc_update_conflict) || hasStatusCode(isc_deadlock)
            || (hasStatusCode(isc_random) && m_message.contains(erased, Qt::CaseInsensitive)))
        && !isLockConflict();
}

bool DbError::isLockConflict() const
{
    return hasStatusCode(isc_lock_conflict) || hasStatusCode(isc_lock_timeout);
}

bool DbError::isConnectionLost() const
{
    static constexpr std::array<std::int64_t, 8> lost = {
        isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection,
        isc_conn_lost, isc_att_shutdown, isc_shutdown, isc_bad_db_handle,
    };
    return std::any_of(lost.begin(), lost.end(), [this](std::int64_t code) { return hasStatusCode(code); });
}

} // namespace zelkor::db
