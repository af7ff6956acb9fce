// libFuzzer target: the delta decoder; what decodes must encode and decode again.
#include "platform/data/delta.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    zelkor::data::StreamLimits limits;
    limits.maxTextBytes = 1 << 16;
    limits.maxBlobBytes = 1 << 16;
    try {
        const auto deltas = zelkor::data::DeltaCodec::decode(bytes, limits);
        const auto again = zelkor::data::DeltaCodec::decode(zelkor::data::DeltaCodec::encode(deltas), limits);
        if (again.size() != deltas.size())
            std::abort();
    } catch (const zelkor::data::DataError &) {
        return 0;  // a refusal is the answer to bad bytes
    }
    return 0;
}
