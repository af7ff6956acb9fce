#pragma once
// MessageCodec: a message body to and from bytes (kind, options, names, values;
// docs/protocol.md). The stream id travels in the frame, not in the body.

#include "platform/rpc/limits.h"
#include "platform/rpc/message.h"

#include <QByteArray>

namespace zelkor::rpc {

class FrameWriter;
class ServiceLibrary;

class MessageCodec
{
public:
    // The library is needed only for messages in alphabetical field order.
    static QByteArray encode(const Message &message, const ServiceLibrary *library = nullptr);
    // The body straight into a frame writer: a large Binary goes in shared,
    // not copied, and a produced Binary is sent fragment by fragment while it
    // is produced (the writer drains after each chunk). The caller finishes the writer.
    static void encode(const Message &message, const ServiceLibrary *library, FrameWriter &frames);
    // Throws a protocol RpcError on malformed bytes.
    static Message decode(const QByteArray &body, const Limits &limits, const ServiceLibrary *library = nullptr);
    // The same for a body nobody else needs: a large Binary at its end keeps
    // the body's bytes instead of a copy of them.
    static Message decode(QByteArray &&body, const Limits &limits, const ServiceLibrary *library = nullptr);
};

} // namespace zelkor::rpc
