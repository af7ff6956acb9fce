#pragma once
// The one exception type of the RPC platform: a kind the caller can act on, and a text.
// A write the server refused for a reason the caller can act on (changed by
// another user, a number taken, a text too long) is kind Refused: its code and
// facts say why as data, so the caller need not read the words.

#include <QByteArray>
#include <QList>
#include <QString>

#include <stdexcept>
#include <utility>

namespace zelkor::rpc {

// Why a write was refused: a code a program acts on, named facts (the field,
// the values), and for a row changed by another user the row as it is stored
// (the row codec's bytes, in the field order of the refused change). The codes
// and their facts are listed in docs/protocol.md.
struct Refusal {
    QString code;
    QList<std::pair<QString, QString>> facts;
    QByteArray row;

    // The fact of that name; empty when the refusal does not give it.
    QString fact(const QString &name) const;
    bool operator==(const Refusal &) const = default;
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
        Refused = 9,          // the server refused a write for a reason it gives as data (refusal())
    };

    RpcError(Kind kind, const QString &message, const QString &className = {});
    // A refusal with its facts: kind Refused, its code as the class name.
    RpcError(const QString &message, Refusal refusal);

    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }
    // The class name of the exception raised on the server, when it gave one;
    // the refusal's code for kind Refused.
    QString className() const { return m_className; }
    // Empty unless kind() is Refused.
    const Refusal &refusal() const { return m_refusal; }
    // The write id of a write this failure left in doubt (sent, its answer
    // lost: the server may have applied it); empty otherwise. The channel
    // keeps such a write until it is settled (ClientChannel::settleWritesInDoubt).
    const QString &writeInDoubt() const { return m_writeInDoubt; }
    void setWriteInDoubt(const QString &writeId) { m_writeInDoubt = writeId; }

    static bool isKnownKind(quint8 code);

private:
    Kind m_kind;
    QString m_message;
    QString m_className;
    Refusal m_refusal;
    QString m_writeInDoubt;
};

} // namespace zelkor::rpc
