// Message helpers.
#include "platform/rpc/message.h"

namespace zelkor::rpc {

// Leaves refusal empty even for kind Refused; the overload taking an RpcError builds on this one
// and then copies the refusal in.
Message Message::exception(quint32 streamId, RpcError::Kind kind, const QString &text, const QString &className)
{
    Message m;
    m.kind = protocol::MessageKind::Exception;
    m.streamId = streamId;
    m.errorKind = kind;
    m.errorMessage = text;
    m.className = className;
    return m;
}

Message Message::exception(quint32 streamId, const RpcError &error)
{
    Message m = exception(streamId, error.kind(), error.message(), error.className());
    m.refusal = error.refusal();
    return m;
}

RpcError Message::error() const
{
    if (errorKind != RpcError::Kind::Refused)
        return RpcError(errorKind, errorMessage, className);
    Refusal told = refusal;
    // The encoder writes a refusal's code only as className, so className overrides whatever code
    // the copy held; the message itself stays unchanged.
    told.code = className;
    return RpcError(errorMessage, std::move(told));
}

} // namespace zelkor::rpc
