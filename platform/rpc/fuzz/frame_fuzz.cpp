// Fuzz target: the frame reader (headers, zlib inflation, fragment joining).
#include "platform/rpc/framereader.h"
#include "platform/rpc/rpcerror.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    zelkor::rpc::Limits limits;
    // Small caps so that the fuzzer reaches them with small inputs.
    limits.maxMessageBytes = 1 << 20;
    limits.maxPartialMessages = 4;
    zelkor::rpc::FrameReader reader(limits);
    try {
        // Fed in two parts, as bytes arrive from a socket.
        const size_t half = size / 2;
        reader.feed(reinterpret_cast<const char *>(data), static_cast<qsizetype>(half));
        while (reader.next()) {
        }
        reader.feed(reinterpret_cast<const char *>(data + half), static_cast<qsizetype>(size - half));
        while (reader.next()) {
        }
    } catch (const zelkor::rpc::RpcError &) {
    }
    return 0;
}
