#pragma once
// EventWriter<Sink>: the server's typed writer of a sink's events. A writer is
// made for each event (or batch) the server raises; its target list and flags
// start empty, skipSender true and skipTargetSessions false.
//
//   EventWriter<DemoEvents> writer(repository);
//   writer.targetSessionList << someSessionId;
//   writer.raise<onNotice>(senderId, sessionId, text);

#include "platform/rpc/eventrepository.h"
#include "platform/rpc/typed.h"

namespace zelkor::rpc {

template <typename Sink>
class EventWriter
{
public:
    explicit EventWriter(EventRepository &repository) : m_repository(repository) {}

    QStringList targetSessionList;
    bool skipSender = true;
    bool skipTargetSessions = false;

    // Returns the number of sessions the event was queued for.
    template <typename Ev, typename... A>
    int raise(const QString &senderId, A &&...args)
    {
        static_assert(Sink::template contains<Ev>, "the sink does not declare this event");
        return m_repository.store(Sink::name(), Ev::name(), Ev::inputsFrom(args...),
                                  EventDelivery{senderId, targetSessionList, skipSender, skipTargetSessions});
    }

private:
    EventRepository &m_repository;
};

} // namespace zelkor::rpc
