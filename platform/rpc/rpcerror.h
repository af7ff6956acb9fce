#pragma once
// The one exception type of the RPC platform: a kind the caller can act on, and a text.

#include <QString>

#include <stdexcept>

namespace zelkor::rpc {

class RpcError : public std::runtime_error
{
public:
    enum class Kind : quint8 {
        NoConnection = 1,     // the channel could not connect or the connection broke
        Timeout = 2,          // no answer within the time-out
        SessionNotFound = 3,  // the server no longer knows this connection's session
        ServerError = 4,      // the service raised an exception
        UnknownService = 5,   // the request named a service the server does not offer
        UnknownOperation = 6, // ... or an operation its service does not have
        BadRequest = 7,       // values missing or of the wrong types
        Protocol = 8,         // bytes that break the wire rules
    };

    RpcError(Kind kind, const QString &message, const QString &className = {});

    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }
    // The class name of the exception raised on the server, when it gave one.
    QString className() const { return m_className; }

    static bool isKnownKind(quint8 code);

private:
    Kind m_kind;
    QString m_message;
    QString m_className;
};

} // namespace zelkor::rpc
