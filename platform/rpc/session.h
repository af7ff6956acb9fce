#pragma once
// Session: one client's server-side state: its GUID, named values (the server
// core stores UserID, Conn_Name, ...), the event sinks it registered for, and
// the connection its events go to. Thread-safe.

#include "platform/rpc/eventtarget.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

#include <memory>
#include <mutex>

namespace zelkor::rpc {

class Session
{
public:
    Session(const QString &id, std::weak_ptr<EventTarget> target);

    const QString &id() const { return m_id; }

    QVariant value(const QString &name) const;
    void setValue(const QString &name, const QVariant &value);
    QHash<QString, QVariant> values() const;

    bool isRegistered(const QString &sink) const;
    void registerSink(const QString &sink);
    void unregisterSink(const QString &sink);
    void unregisterAll();

    // False when the session has no connection (or it is gone).
    bool deliver(const QByteArray &eventBody) const;

private:
    const QString m_id;
    const std::weak_ptr<EventTarget> m_target;
    mutable std::mutex m_mutex;
    QHash<QString, QVariant> m_values;
    QSet<QString> m_sinks;
};

} // namespace zelkor::rpc
