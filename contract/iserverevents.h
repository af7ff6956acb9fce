#pragma once
// IServerEvents: the client's handler of the server's events. The client's
// data module implements it; TServerEvents_Invoker calls it with each event's
// values, on the receiver's thread, in the order the server raised them.

#include <QString>

namespace zelkor::contract {

class IServerEvents
{
public:
    virtual ~IServerEvents() = default;
    // AMsg empty: the server is shutting down; a session id: that session was cut off.
    virtual void onShowdown(const QString &AMsg) = 0;
    virtual void onDataTableChange(const QString &ATableName) = 0;
    virtual void onSendMsg(const QString &AMsgType, const QString &ASessionID, const QString &AMsg) = 0;
    virtual void onClientChange(const QString &ASessionID, const QString &AClientID) = 0;
};

} // namespace zelkor::contract
