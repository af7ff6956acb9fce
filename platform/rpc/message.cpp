// Message helpers.
#include "platform/rpc/message.h"

namespace zelkor::rpc {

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

} // namespace zelkor::rpc
