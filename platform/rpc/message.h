#pragma once
// One message of the channel: a request, response, exception, event or welcome.

#include "platform/rpc/protocol.h"
#include "platform/rpc/rpcerror.h"
#include "platform/rpc/value.h"

#include <QMetaType>
#include <QString>

#include <vector>

namespace zelkor::rpc {

struct Message {
    protocol::MessageKind kind = protocol::MessageKind::Request;
    quint8 options = 0;
    quint32 streamId = 0;  // from the frame: the request id, or a server stream id

    // Requests, responses and events.
    QString library;
    QString service;    // the sink's name for events
    QString operation;  // "<operation>Response" for responses; the event's name for events
    std::vector<Value> values;
    // Requests only: the write id (docs/protocol.md § Write ids); empty for none.
    // The encoder sets the option bit from it.
    QString writeId;
    // Requests with a write id, as decoded: SHA-256 of every byte after the id
    // (library, service, operation and values), what a repeat must match.
    QByteArray writeDigest;

    // Exceptions.
    RpcError::Kind errorKind = RpcError::Kind::ServerError;
    QString className;  // the refusal's code for kind Refused
    QString errorMessage;
    Refusal refusal;    // kind Refused only: its facts and row (its code is className)

    // Welcomes.
    QString sessionId;

    bool alphabeticalFields() const { return options & protocol::kOptionAlphabeticalFields; }

    static Message exception(quint32 streamId, RpcError::Kind kind, const QString &text,
                             const QString &className = {});
    // The error as it travels, refusal included.
    static Message exception(quint32 streamId, const RpcError &error);
    // The error an exception message tells.
    RpcError error() const;
};

} // namespace zelkor::rpc

Q_DECLARE_METATYPE(zelkor::rpc::Message)
