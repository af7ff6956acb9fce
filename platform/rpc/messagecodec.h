#pragma once
// MessageCodec: a message body to and from bytes (kind, options, names, values;
// docs/protocol.md). The stream id travels in the frame, not in the body.

#include "platform/rpc/limits.h"
#include "platform/rpc/message.h"

#include <QByteArray>

#include <functional>

namespace zelkor::rpc {

class ServiceLibrary;

class MessageCodec
{
public:
    // The library is needed only for messages in alphabetical field order.
    // flush: see ValueCodec (answers with a produced Binary).
    static QByteArray encode(const Message &message, const ServiceLibrary *library = nullptr,
                             const std::function<void(QByteArray &)> &flush = {});
    // Throws a protocol RpcError on malformed bytes.
    static Message decode(const QByteArray &body, const Limits &limits, const ServiceLibrary *library = nullptr);
};

} // namespace zelkor::rpc
