// libFuzzer target: the table stream decoder, fed whole and in pieces.
#include "platform/data/tablestream.h"

#include <cstddef>
#include <cstdint>

namespace {

// Takes rows undecoded (as memory tables do), so the checking skip path is fuzzed too.
struct Discard : zelkor::data::TableStreamConsumer {
    void beginTable(const QString &, const zelkor::data::FieldList &) override {}
    void addRow(zelkor::data::Row &&) override {}
    void endTable() override {}
    bool takesEncodedRows() const override { return true; }
    void addEncodedRow(const char *, qsizetype) override {}
};

// The whole stream at once.
void decodeWhole(const QByteArray &bytes, const zelkor::data::StreamLimits &limits)
{
    try {
        zelkor::data::TableStreamReader::decode(bytes, limits);
    } catch (const zelkor::data::DataError &) {
        return;  // a refusal is the answer to bad bytes
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    zelkor::data::StreamLimits limits;
    limits.maxTextBytes = 1 << 16;
    limits.maxBlobBytes = 1 << 16;
    decodeWhole(bytes, limits);
    Discard discard;
    zelkor::data::TableStreamReader reader(&discard, limits);
    try {
        const qsizetype half = bytes.size() / 2;
        reader.feed(bytes.left(half));
        reader.feed(bytes.mid(half));
    } catch (const zelkor::data::DataError &) {
        return 0;  // a refusal is the answer to bad bytes
    }
    return 0;
}
