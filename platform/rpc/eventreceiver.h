#pragma once
// EventReceiver: the client's side of the event sinks. It lives on the
// user-interface thread with its channel, registers the session for a sink
// with the server, and calls the handler bound to each event with the event's
// values read by its declaration:
//
//   EventReceiver receiver(channel, QStringLiteral("DemoLibrary"));
//   receiver.on<DemoEvents, onGone>([](const QString &msg) { ... });
//   receiver.activate<DemoEvents>();
//
// Handlers run on the receiver's thread, one after the other in the order the
// server pushed the events; an event without a handler is ignored.

#include "platform/rpc/clientchannel.h"
#include "platform/rpc/typed.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <utility>

namespace zelkor::rpc {

class EventReceiver : public QObject
{
    Q_OBJECT
public:
    EventReceiver(ClientChannel &channel, QString library, QObject *parent = nullptr);

    template <typename Sink, typename Ev, typename Fn>
    void on(Fn handler)
    {
        static_assert(Sink::template contains<Ev>, "the sink does not declare this event");
        m_handlers[{Sink::name(), Ev::name()}] = [handler = std::move(handler)](const std::vector<Value> &values) {
            Ev::deliver(values, handler);
        };
    }

    template <typename Sink> void activate() { activate(Sink::name()); }
    template <typename Sink> void deactivate() { deactivate(Sink::name()); }
    void activate(const QString &sink);
    void deactivate(const QString &sink);
    bool isActive(const QString &sink) const { return m_active.contains(sink); }
    // Stops delivering every sink's events without telling the server (whose
    // connection may be gone); activate() registers again.
    void deactivateLocally() { m_active.clear(); }

signals:
    // A handler or the event's values failed; the event was skipped.
    void eventFailed(const QString &sink, const QString &event, const QString &reason);

private:
    void dispatch(const Message &event);

    ClientChannel &m_channel;
    QString m_library;
    std::map<std::pair<QString, QString>, std::function<void(const std::vector<Value> &)>> m_handlers;
    QSet<QString> m_active;
};

} // namespace zelkor::rpc
