// Fuzz target: the streamed answer reader (an answer's Binary handed on while
// its fragments arrive), fed in three cuts as fragments arrive.
#include "platform/rpc/rpcerror.h"
#include "platform/rpc/streamedanswer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    zelkor::rpc::Limits limits;
    limits.maxMessageBytes = 1 << 20;
    limits.maxTotalValues = 4096;
    size_t streamed = 0;
    zelkor::rpc::StreamedAnswer answer(limits, nullptr, [&streamed](const QByteArray &piece) {
        streamed += static_cast<size_t>(piece.size());
    });
    const char *bytes = reinterpret_cast<const char *>(data);
    try {
        const size_t a = size / 3, b = 2 * size / 3;
        answer.feed(QByteArray(bytes, static_cast<qsizetype>(a)));
        answer.feed(QByteArray(bytes + a, static_cast<qsizetype>(b - a)));
        answer.feed(QByteArray(bytes + b, static_cast<qsizetype>(size - b)));
        answer.finish();
    } catch (const zelkor::rpc::RpcError &) {
        return 0;  // a refusal is the answer to bad bytes
    }
    return 0;
}
