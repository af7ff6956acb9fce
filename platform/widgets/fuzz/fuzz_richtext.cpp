// libFuzzer target: the decoder of stored rich text; what decodes as our
// format must encode and decode to the same content.
#include "platform/widgets/richtextcodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto decoded = zelkor::widgets::DecodeRichText(bytes);
    if (decoded.kind == zelkor::widgets::StoredTextKind::Document) {
        const auto again = zelkor::widgets::DecodeRichText(zelkor::widgets::EncodeRichText(decoded.content));
        if (again.kind != decoded.kind || !(again.content == decoded.content))
            std::abort();
    }
    return 0;
}
