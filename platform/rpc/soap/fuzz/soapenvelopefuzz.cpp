// Fuzz target of the SOAP envelope decoder: any bytes go through the envelope
// reader and, when they name a declared operation, through the typed decoding
// of its parameters. Every failure must be an RpcError, never a crash.
#include "platform/rpc/rpcerror.h"
#include "platform/rpc/servicelibrary.h"
#include "platform/rpc/soap/soapcodec.h"
#include "platform/rpc/typed.h"

#include <cstddef>
#include <cstdint>

namespace soapenvelopefuzz {

using namespace zelkor::rpc;

struct TLeaf {
    QString Name;
    qint32 Count = 0;
    qint64 Big = 0;
    bool Flag = false;
    double Ratio = 0;
    QDateTime Stamp;
    QByteArray Data;
    QVariant Extra;
    static constexpr const char *kTypeName = "TLeaf";
    static auto fields()
    {
        return std::tuple{field<Utf8String>("Name", &TLeaf::Name), field<Integer>("Count", &TLeaf::Count),
                          field<Int64>("Big", &TLeaf::Big), field<Boolean>("Flag", &TLeaf::Flag),
                          field<Double>("Ratio", &TLeaf::Ratio), field<DateTime>("Stamp", &TLeaf::Stamp),
                          field<Binary>("Data", &TLeaf::Data), field<Variant>("Extra", &TLeaf::Extra)};
    }
};

using LeafArr = ArrayType<"LeafArr", StructType<TLeaf>>;

struct TTree {
    QString Title;
    QList<TLeaf> Leaves;
    static constexpr const char *kTypeName = "TTree";
    static auto fields()
    {
        return std::tuple{field<Utf8String>("Title", &TTree::Title), field<LeafArr>("Leaves", &TTree::Leaves)};
    }
};

using Plant = Operation<"Plant", OperationFlag::OfferedOnSoap, StructType<TTree>, In<"ATree", StructType<TTree>>,
                        In<"ANames", ArrayType<"NameArr", AnsiString>>, InOut<"ACount", Integer>, Out<"AMsg", WideString>>;
using Garden = Service<"Garden", Plant>;

const ServiceLibrary &library()
{
    static const ServiceLibrary lib = [] {
        ServiceLibrary l(QStringLiteral("FuzzLibrary"));
        l.addService<Garden>();
        return l;
    }();
    return lib;
}

// A request envelope and, when it calls Plant, its inputs.
void readRequest(const zelkor::rpc::soap::SoapCodec &codec, const zelkor::rpc::OperationDecl *plant, const QByteArray &bytes)
{
    try {
        const auto envelope = codec.readEnvelope(bytes);
        if (envelope.call.name == plant->name)
            codec.decodeInputs(*plant, envelope.call);
    } catch (const zelkor::rpc::RpcError &) {
        return;  // a refusal is the answer to bad bytes
    }
}

} // namespace soapenvelopefuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace zelkor::rpc;
    static const soap::SoapCodec codec(soapenvelopefuzz::library());
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const OperationDecl *plant = soapenvelopefuzz::library().findService(QStringLiteral("Garden"))->find(QStringLiteral("Plant"));
    soapenvelopefuzz::readRequest(codec, plant, bytes);
    try {
        codec.decodeResponse(*plant, bytes);
    } catch (const RpcError &) {
        return 0;  // a refusal is the answer to bad bytes
    }
    return 0;
}
