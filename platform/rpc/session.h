#pragma once
// Session: one client's server-side state: its GUID, named values (the server
// core stores UserID, Conn_Name, ...), the event sinks it registered for, and
// the connection its events go to. Thread-safe.

#include "platform/rpc/eventtarget.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

namespace zelkor::rpc {

class Session
{
public:
    Session(const QString &id, std::weak_ptr<EventTarget> target, bool connected);

    const QString &id() const { return m_id; }
    // Sessions of a TCP connection; the others (SOAP callers) may expire when idle.
    bool isConnected() const { return m_connected; }
    void touch();
    std::chrono::steady_clock::time_point lastUsed() const;

    QVariant value(const QString &name) const;
    void setValue(const QString &name, const QVariant &value);
    QHash<QString, QVariant> values() const;

    bool isRegistered(const QString &sink) const;
    void registerSink(const QString &sink);
    void unregisterSink(const QString &sink);
    void unregisterAll();

    // False when the session has no connection (or it is gone).
    bool deliver(const QByteArray &eventBody) const;

    // Set when the session manager removed the session: a connection that
    // keeps its session at hand asks this instead of looking it up per call.
    void markEnded() { m_ended.store(true, std::memory_order_release); }
    bool hasEnded() const { return m_ended.load(std::memory_order_acquire); }

private:
    const QString m_id;
    const std::weak_ptr<EventTarget> m_target;
    const bool m_connected;
    mutable std::mutex m_mutex;
    std::chrono::steady_clock::time_point m_lastUsed = std::chrono::steady_clock::now();
    QHash<QString, QVariant> m_values;
    QSet<QString> m_sinks;
    std::atomic<bool> m_ended {false};
};

} // namespace zelkor::rpc
