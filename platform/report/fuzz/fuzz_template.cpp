// libFuzzer target: the template decoder; what decodes must encode to a
// stream that decodes to the same template.
#include "platform/report/reportformat.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    try {
        const zelkor::report::Report report = zelkor::report::decodeTemplate(bytes);
        const QByteArray again = zelkor::report::encodeTemplate(report);
        if (zelkor::report::encodeTemplate(zelkor::report::decodeTemplate(again)) != again)
            std::abort();
    } catch (const zelkor::report::TemplateError &) {
        return 0;  // a refusal is the answer to bad bytes
    }
    return 0;
}
