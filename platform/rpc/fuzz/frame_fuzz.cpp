// Fuzz target: the frame reader (headers, zlib inflation, fragment joining,
// stored payloads received straight into their messages).
#include "platform/rpc/framereader.h"
#include "platform/rpc/rpcerror.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace {

zelkor::rpc::Limits smallLimits()
{
    zelkor::rpc::Limits limits;
    // Small caps so that the fuzzer reaches them with small inputs.
    limits.maxMessageBytes = 1 << 20;
    limits.maxPartialMessages = 4;
    return limits;
}

// Fed in two parts, as bytes arrive from a socket.
void feedInTwoParts(const char *bytes, size_t size)
{
    try {
        zelkor::rpc::FrameReader reader(smallLimits());
        const size_t half = size / 2;
        reader.feed(bytes, static_cast<qsizetype>(half));
        while (reader.next()) {
        }
        reader.feed(bytes + half, static_cast<qsizetype>(size - half));
        while (reader.next()) {
        }
    } catch (const zelkor::rpc::RpcError &) {
        return;  // a refusal is the answer to bad bytes
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    feedInTwoParts(bytes, size);
    try {
        // Read as a socket reads into the space the reader offers, in reads
        // of changing sizes that cut headers and payloads anywhere.
        zelkor::rpc::FrameReader reader(smallLimits());
        static constexpr qsizetype kSteps[] = {1, 13, 4096, 3, 65536, 10};
        std::size_t at = 0;
        for (std::size_t read = 0; at < size; ++read) {
            const zelkor::rpc::FrameReader::Space room = reader.space();
            const qsizetype n = std::min({kSteps[read % std::size(kSteps)], room.size, static_cast<qsizetype>(size - at)});
            std::memcpy(room.data, bytes + at, static_cast<std::size_t>(n));
            reader.received(n);
            at += static_cast<std::size_t>(n);
            while (reader.next()) {
            }
            if (read % 5 == 0)
                reader.rest();
        }
    } catch (const zelkor::rpc::RpcError &) {
        return 0;  // a refusal is the answer to bad bytes
    }
    return 0;
}
