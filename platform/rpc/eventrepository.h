#pragma once
// EventRepository: delivers the server's events to the sessions that the
// delivery rules name. Only sessions registered for the event's sink receive
// it; an empty target list means all of them, otherwise the listed sessions
// (or, with skipTargetSessions, all but the listed ones); with skipSender the
// sender's session is left out. Events are encoded once and queued on each
// receiving connection in the order they were stored (one lock orders them).

#include "platform/rpc/value.h"

#include <QString>
#include <QStringList>

#include <mutex>
#include <vector>

namespace zelkor::rpc {

class SessionManager;

struct EventDelivery {
    QString senderId;               // the all-zero GUID belongs to no session
    QStringList targetSessionList;
    bool skipSender = true;
    bool skipTargetSessions = false;
};

class EventRepository
{
public:
    EventRepository(SessionManager &sessions, const QString &libraryName);

    // Returns the number of sessions the event was queued for.
    int store(const QString &sink, const QString &event, const std::vector<Value> &values,
              const EventDelivery &delivery);

private:
    SessionManager &m_sessions;
    const QString m_library;
    std::mutex m_order;
};

} // namespace zelkor::rpc
