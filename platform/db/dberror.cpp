// Database errors with their purpose and dataset.
#include "platform/db/dberror.h"

#include <firebird/Interface.h>

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace zelkor::db {

// Builds the exception of the database layer and interprets the engine's status vector. what() is
// composed once, at construction, so withDataset() and reworded() build a new error and copy the
// codes over. Both setters refill m_status and m_statusCodes together to keep them in step. The
// yes-or-no questions search the codes through hasStatusCode(), while the violation readers walk
// m_status for the parameters.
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

// Purpose "save", dataset "crm" and message "x" give "save（crm）：x". With an empty purpose the
// dataset is left out and the message stands alone.
std::string DbError::compose(const QString &purpose, const QString &dataset, const QString &message)
{
    QString text = purpose;
    // Without a purpose the message is the caller's whole account (see reworded()).
    if (!purpose.isEmpty() && !dataset.isEmpty())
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
    copy.m_status = m_status;
    return copy;
}

DbError DbError::reworded(const QString &purpose, const QString &message) const
{
    DbError copy(purpose, message, m_sqlCode, m_gdsCode, m_dataset);
    copy.m_statusCodes = m_statusCodes;
    copy.m_status = m_status;
    return copy;
}

void DbError::setStatusCodes(std::vector<std::int64_t> codes)
{
    // Codes set this way have no parameters, so keyViolation() still recognises its codes but
    // returns empty names, and nullViolation() finds nothing.
    m_status.clear();
    for (std::int64_t code : codes)
        m_status.push_back({code, {}});
    m_statusCodes = std::move(codes);
}

void DbError::setStatus(std::vector<StatusItem> status)
{
    // The codes are read out before `status` is moved from below.
    m_statusCodes.clear();
    for (const StatusItem &item : status)
        m_statusCodes.push_back(item.code);
    m_status = std::move(status);
}

bool DbError::hasStatusCode(std::int64_t code) const
{
    // m_gdsCode is compared too, so an error constructed with a code but no status vector is still
    // classified.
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
    // isc_random only says that a free text follows, so the wording has to decide there. A status
    // vector that also holds a lock code counts as a lock conflict, which keeps the two answers
    // exclusive.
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
    // One of these codes anywhere in the vector is enough, not just in first place.
    return std::any_of(lost.begin(), lost.end(), [this](std::int64_t code) { return hasStatusCode(code); });
}

namespace {

// "\"TABLE\".\"COLUMN\"" (the engine's way of naming a column) as its two names.
std::pair<QString, QString> tableAndColumn(const QString &named)
{
    static const QRegularExpression pattern(QString::fromLatin1(R"re(^"((?:[^"]|"")*)"\."((?:[^"]|"")*)"$)re"));
    const QRegularExpressionMatch m = pattern.match(named.trimmed());
    // A text of another form is kept whole as the column, with the table left empty.
    if (!m.hasMatch())
        return {QString(), named.trimmed()};
    const auto unquote = [](QString name) { return name.replace(QStringLiteral("\"\""), QStringLiteral("\"")); };
    return {unquote(m.captured(1)), unquote(m.captured(2))};
}

// ("A" = 1, "B" = 'x'y') as its columns and values. The engine quotes a text
// without doubling its quotes, so a text ends at the quote that the next
// column or the closing parenthesis follows.
void readKeyValue(const QString &text, DbError::KeyViolation &key)
{
    // For ("A" = 1, "B" = 'x'y') the quote after x is followed by y, so the lazy match runs on to
    // the quote before the closing parenthesis. The result is columns A and B with values 1 and
    // x'y.
    static const QRegularExpression pair(QString::fromLatin1(
        R"re("((?:[^"]|"")*)"\s*=\s*('.*?'(?=\s*(?:,\s*"|\)\s*$))|[^,)]*))re"));
    for (auto it = pair.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString value = m.captured(2).trimmed();
        // The size test keeps a lone quote from counting as both the opening and the closing one.
        if (value.size() >= 2 && value.startsWith(u'\'') && value.endsWith(u'\''))
            value = value.mid(1, value.size() - 2);
        key.columns.append(m.captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\"")));
        key.values.append(value);
    }
}

} // namespace

std::optional<DbError::UserException> DbError::userException() const
{
    // exception N, then the exception's name and its words as two texts of their own.
    const auto raised = std::find_if(m_status.begin(), m_status.end(), [](const StatusItem &item) {
        return item.code == isc_except || item.code == isc_except2;
    });
    if (raised == m_status.end())
        return std::nullopt;
    UserException e;
    if (raised->code == isc_except2 && !raised->params.isEmpty())
        e.name = raised->params.first();
    QStringList texts;
    // Collects the texts directly behind the exception's code and stops at the first other code,
    // so later messages stay out of the words.
    for (auto it = raised + 1; it != m_status.end() && it->code == isc_random; ++it)
        texts.append(it->params.value(0));
    // Needs two texts: "E_WORK_FIXED" and "Closed" give name and words, while "Closed" alone stays
    // the words and the name remains empty.
    if (e.name.isEmpty() && texts.size() >= 2)
        e.name = texts.takeFirst();
    e.words = texts.join(QLatin1Char('\n'));
    return e;
}

std::optional<DbError::KeyViolation> DbError::keyViolation() const
{
    KeyViolation key;
    bool found = false;
    for (const StatusItem &item : m_status) {
        if (item.code == isc_unique_key_violation || item.code == isc_no_dup) {
            found = true;
            // value() yields an empty string for a parameter the engine did not send, so the table
            // may be empty.
            key.constraint = item.params.value(0);
            key.table = item.params.value(1);
        } else if (found && item.code == isc_idx_key_value) {
            // Read only after a violation was seen, so the key belongs to it; without this code
            // the columns and values stay empty.
            readKeyValue(item.params.value(0), key);
        }
    }
    return found ? std::optional<KeyViolation>(key) : std::nullopt;
}

std::optional<DbError::NullViolation> DbError::nullViolation() const
{
    for (const StatusItem &item : m_status) {
        // isc_not_valid covers other rejected values as well; the second parameter tells a NULL
        // apart. The first match is returned.
        if (item.code != isc_not_valid || item.params.value(1) != QLatin1String("*** null ***"))
            continue;
        const auto [table, column] = tableAndColumn(item.params.value(0));
        return NullViolation{table, column};
    }
    return std::nullopt;
}

} // namespace zelkor::db
