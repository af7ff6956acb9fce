// EventRepository: the delivery rules of server events.
#include "platform/rpc/eventrepository.h"

#include "platform/rpc/messagecodec.h"
#include "platform/rpc/sessionmanager.h"

#include <QSet>
#include <QUuid>

namespace zelkor::rpc {

// Storing an event encodes it into one body, normalizes the ids in the delivery rules, then offers
// that same body to each registered session the rules admit. Ids are compared as text, so both
// sides must have the session manager's spelling.
EventRepository::EventRepository(SessionManager &sessions, const QString &libraryName)
    : m_sessions(sessions), m_library(libraryName)
{
}

// A session id as the session manager writes it ("{...}", upper case), whether
// it came with braces or without, in upper or lower case.
static QString normalized(const QString &id)
{
    const QString trimmed = id.trimmed();
    const QUuid uuid = QUuid::fromString(trimmed);
    // A null result means unparsable text or the all-zero GUID; either is compared as trimmed
    // upper-case text.
    return uuid.isNull() ? trimmed.toUpper() : uuid.toString(QUuid::WithBraces).toUpper();
}

static bool receives(const Session &session, const QSet<QString> &targets, const QString &sender,
                     const EventDelivery &d)
{
    // Tested first, so a skipped sender gets nothing even when it is listed as a target.
    if (d.skipSender && session.id() == sender)
        return false;
    if (targets.isEmpty())
        return true;
    // With A listed, A gives true != false and receives; with skipTargetSessions, A gives true !=
    // true and is left out, while B receives.
    return targets.contains(session.id()) != d.skipTargetSessions;
}

int EventRepository::store(const QString &sink, const QString &event, const std::vector<Value> &values,
                           const EventDelivery &delivery)
{
    Message message;
    message.kind = protocol::MessageKind::Event;
    message.library = m_library;
    message.service = sink;
    message.operation = event;
    message.values = values;
    const QByteArray body = MessageCodec::encode(message);

    QSet<QString> targets;
    for (const QString &id : delivery.targetSessionList)
        if (!id.trimmed().isEmpty())
            targets.insert(normalized(id));
    const QString sender = normalized(delivery.senderId);

    // Held over the whole loop, so concurrent calls cannot interleave their events differently per
    // session.
    std::lock_guard lock(m_order);
    int delivered = 0;
    for (const auto &session : m_sessions.sessions()) {
        if (session->isRegistered(sink) && receives(*session, targets, sender, delivery) && session->deliver(body))
            ++delivered;
    }
    return delivered;
}

} // namespace zelkor::rpc
