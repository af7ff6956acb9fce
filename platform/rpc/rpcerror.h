#pragma once
// The one exception type of the RPC platform: a kind the caller can act on, and a text.

#include <QByteArray>
#include <QList>
#include <QString>

#include <stdexcept>
#include <utility>

namespace zelkor::rpc {

// A write the server refused for a reason the caller can act on: a code a
// program decides by, and its facts (names and texts), and for some codes
// the stored row.
struct Refusal {
    QString code;
    QList<std::pair<QString, QString>> facts;
    QByteArray row;

    QString fact(const QString &name) const;
};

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
        Refused = 9,          // the service refused the call for a reason of its refusal code
    };

    RpcError(Kind kind, const QString &message, const QString &className = {});
    // A refusal: kind Refused, its code as the class name.
    RpcError(const QString &message, Refusal refusal);

    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }
    // The class name of the exception raised on the server, when it gave one.
    QString className() const { return m_className; }

    // The refusal of kind Refused; empty otherwise.
    const Refusal &refusal() const { return m_refusal; }

    static bool isKnownKind(quint8 code);

private:
    Kind m_kind;
    QString m_message;
    QString m_className;
    Refusal m_refusal;
};

} // namespace zelkor::rpc
