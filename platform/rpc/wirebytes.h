#pragma once
// The RPC codecs' byte reader and writer (frames, messages, values): the
// platform's one pair (platform/bytes) with the wire's errors: bytes that
// break the wire rules are a protocol violation, a name too long for its u8
// count a bad request.

#include "platform/bytes/bytereader.h"
#include "platform/bytes/bytewriter.h"
#include "platform/rpc/rpcerror.h"

namespace zelkor::rpc {

struct WireErrors {
    [[noreturn]] static void badBytes(const QString &reason) { throw RpcError(RpcError::Kind::Protocol, reason); }
    [[noreturn]] static void badValue(const QString &reason) { throw RpcError(RpcError::Kind::BadRequest, reason); }
};

using ByteReader = bytes::ByteReader<WireErrors>;
using ByteWriter = bytes::ByteWriter<WireErrors>;

} // namespace zelkor::rpc
