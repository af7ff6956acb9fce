// Fuzz target: the message decoder (kinds, names, typed values, both field orders).
#include "platform/rpc/messagecodec.h"
#include "platform/rpc/servicelibrary.h"

#include <cstddef>
#include <cstdint>

namespace {

// A library with one structure, so that alphabetical field order is exercised.
const zelkor::rpc::ServiceLibrary &fuzzLibrary()
{
    static const zelkor::rpc::ServiceLibrary library = [] {
        using namespace zelkor::rpc;
        ServiceLibrary lib(QStringLiteral("L"));
        lib.addStruct(StructDecl{QStringLiteral("T"),
                                 {FieldDecl{QStringLiteral("b"), TypeRef{ValueType::Integer, {}, nullptr}},
                                  FieldDecl{QStringLiteral("A"), TypeRef{ValueType::Utf8String, {}, nullptr}},
                                  FieldDecl{QStringLiteral("c"), TypeRef{ValueType::Variant, {}, nullptr}}}});
        return lib;
    }();
    return library;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    try {
        const zelkor::rpc::Message m = zelkor::rpc::MessageCodec::decode(body, zelkor::rpc::Limits{}, &fuzzLibrary());
        // What decodes must encode and decode again to the same bytes.
        const QByteArray again = zelkor::rpc::MessageCodec::encode(m, &fuzzLibrary());
        const zelkor::rpc::Message back = zelkor::rpc::MessageCodec::decode(again, zelkor::rpc::Limits{}, &fuzzLibrary());
        if (zelkor::rpc::MessageCodec::encode(back, &fuzzLibrary()) != again)
            __builtin_trap();
        // A body nobody else holds (a large Binary may take its array over) decodes the same.
        const zelkor::rpc::Message owned = zelkor::rpc::MessageCodec::decode(
            QByteArray(body.constData(), body.size()), zelkor::rpc::Limits{}, &fuzzLibrary());
        if (zelkor::rpc::MessageCodec::encode(owned, &fuzzLibrary()) != again)
            __builtin_trap();
    } catch (const zelkor::rpc::RpcError &) {
        return 0;  // a refusal is the answer to bad bytes
    }
    return 0;
}
