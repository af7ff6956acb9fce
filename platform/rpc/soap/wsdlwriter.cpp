// WsdlWriter: schema, messages, port type, binding and service of one service.
#include "platform/rpc/soap/wsdlwriter.h"

#include "platform/rpc/servicelibrary.h"
#include "platform/rpc/soap/soapcodec.h"
#include "platform/rpc/soap/soaplimits.h"

#include <QXmlStreamWriter>

namespace zelkor::rpc::soap {

namespace {

// Writes the WSDL document that describes one service of a library to its clients.
// WsdlWriter::write sets the order of the sections and Writer supplies the pieces that repeat, all
// on one shared XML stream, so each helper must close exactly the elements it opens. The sections
// refer to each other by name: the port points to the binding, the binding to the port type, its
// operations to messages, the messages to schema elements and these to types. A name changed in
// one place must change wherever it is referred to.
const QString kXs = QLatin1String(kSchemaNamespace);
const QString kWsdl = QLatin1String(kWsdlNamespace);
const QString kSoap = QLatin1String(kWsdlSoapNamespace);

// Structs and arrays are referred to by their own name in the target namespace, so types() has to
// declare them under exactly that name. Variant has no case of its own and falls to xs:anyType, as
// does whatever else is not listed.
QString schemaType(const TypeRef &type)
{
    switch (type.type) {
    case ValueType::Utf8String:
    case ValueType::AnsiString:
    case ValueType::WideString: return QStringLiteral("xs:string");
    case ValueType::Integer: return QStringLiteral("xs:int");
    case ValueType::Int64: return QStringLiteral("xs:long");
    case ValueType::Double: return QStringLiteral("xs:double");
    case ValueType::Boolean: return QStringLiteral("xs:boolean");
    case ValueType::DateTime: return QStringLiteral("xs:dateTime");
    case ValueType::Binary: return QStringLiteral("xs:base64Binary");
    case ValueType::Struct:
    case ValueType::Array: return QStringLiteral("tns:") + type.name;
    default: return QStringLiteral("xs:anyType");
    }
}

// Serves for one document. The byte array and the library must outlive it, since the stream writes
// through a pointer and lib is a reference.
class Writer
{
public:
    Writer(QByteArray &bytes, const ServiceLibrary &library) : out(&bytes), lib(library)
    {
        out.setAutoFormatting(true);
    }

    // Every element may be left out, as minOccurs is 0, and appears at most once unless repeated
    // is set, because the schema's default for maxOccurs is 1.
    void element(const QString &name, const TypeRef &type, bool repeated = false)
    {
        out.writeStartElement(kXs, QStringLiteral("element"));
        out.writeAttribute(QStringLiteral("name"), name);
        out.writeAttribute(QStringLiteral("type"), schemaType(type));
        out.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("0"));
        if (repeated)
            out.writeAttribute(QStringLiteral("maxOccurs"), QStringLiteral("unbounded"));
        // xs:dateTime has no empty form as xs:string has, so a missing date needs nil to be
        // expressed.
        if (type.type == ValueType::DateTime || type.type == ValueType::Variant)
            out.writeAttribute(QStringLiteral("nillable"), QStringLiteral("true"));
        out.writeEndElement();
    }

    // Takes any range whose entries unpack into a name and a TypeRef.
    template <typename Members>
    void sequence(const Members &members)
    {
        out.writeStartElement(kXs, QStringLiteral("sequence"));
        for (const auto &[name, type] : members)
            element(name, type);
        out.writeEndElement();
    }

    template <typename Members>
    void complexType(const QString &name, const Members &members)
    {
        out.writeStartElement(kXs, QStringLiteral("complexType"));
        // An empty name gives an anonymous type, which is right inside an element; types directly
        // under the schema need a name to be referred to.
        if (!name.isEmpty())
            out.writeAttribute(QStringLiteral("name"), name);
        sequence(members);
        out.writeEndElement();
    }

    void types()
    {
        // All structs and arrays of the library are written, not just those the listed operations
        // use, so a reference from one type to another finds its target.
        for (const StructDecl *s : lib.structs()) {
            std::vector<std::pair<QString, TypeRef>> members;
            for (const auto &f : s->fields)
                members.emplace_back(f.name, f.type);
            complexType(s->name, members);
        }
        for (const ArrayDecl *a : lib.arrays()) {
            out.writeStartElement(kXs, QStringLiteral("complexType"));
            out.writeAttribute(QStringLiteral("name"), a->name);
            out.writeStartElement(kXs, QStringLiteral("sequence"));
            // An array is a type whose item element repeats: three entries are three item
            // elements, and an empty array has none.
            element(QStringLiteral("item"), a->element, true);
            out.writeEndElement();
            out.writeEndElement();
        }
    }

    void operationElements(const OperationDecl &op)
    {
        std::vector<std::pair<QString, TypeRef>> ins;
        std::vector<std::pair<QString, TypeRef>> outs;
        // The result goes before the output parameters, so the order within the response sequence
        // is fixed here.
        if (op.hasResult())
            outs.emplace_back(QStringLiteral("Result"), op.result);
        // The two tests are independent: a parameter passed both ways stands in the request and in
        // the response.
        for (const auto &p : op.params) {
            if (p.isInput())
                ins.emplace_back(p.name, p.type);
            if (p.isOutput())
                outs.emplace_back(p.name, p.type);
        }
        // The request element bears the operation's name and the response element adds Response to
        // it. An operation without parameters or outputs still gets both, with an empty sequence.
        for (const auto &[name, members] : {std::pair{op.name, ins}, std::pair{op.name + QStringLiteral("Response"), outs}}) {
            out.writeStartElement(kXs, QStringLiteral("element"));
            out.writeAttribute(QStringLiteral("name"), name);
            complexType({}, members);
            out.writeEndElement();
        }
    }

    void message(const QString &name, const QString &element)
    {
        out.writeStartElement(kWsdl, QStringLiteral("message"));
        out.writeAttribute(QStringLiteral("name"), name);
        out.writeStartElement(kWsdl, QStringLiteral("part"));
        // The single part called parameters is the usual sign of the wrapped document style, by
        // which client tools unpack the element into separate arguments.
        out.writeAttribute(QStringLiteral("name"), QStringLiteral("parameters"));
        out.writeAttribute(QStringLiteral("element"), QStringLiteral("tns:") + element);
        out.writeEndElement();
        out.writeEndElement();
    }

    void literalBody(const QString &direction)
    {
        out.writeStartElement(kWsdl, direction);
        out.writeStartElement(kSoap, QStringLiteral("body"));
        out.writeAttribute(QStringLiteral("use"), QStringLiteral("literal"));
        out.writeEndElement();
        out.writeEndElement();
    }

    // Public so that write() can put its own elements on the same stream, between the helpers'
    // pieces.
    QXmlStreamWriter out;
    const ServiceLibrary &lib;
};

} // namespace

// The caller chooses the operations; a pointer in the list must not be null, as each is
// dereferenced. The location is written as given and is the address clients will call.
QByteArray WsdlWriter::write(const ServiceLibrary &library, const QString &service,
                             const std::vector<const OperationDecl *> &operations, const QString &location)
{
    const QString tns = SoapCodec::targetNamespace(library);
    QByteArray bytes;
    Writer w(bytes, library);
    QXmlStreamWriter &out = w.out;
    out.writeStartDocument();
    // Declared before the first element, the prefixes all land on definitions. The fixed names
    // matter because tns: and xs: are also written inside attribute values, where the stream
    // writer does not supply a prefix.
    out.writeNamespace(kWsdl, QStringLiteral("wsdl"));
    out.writeNamespace(kSoap, QStringLiteral("soap"));
    out.writeNamespace(kXs, QStringLiteral("xs"));
    out.writeNamespace(tns, QStringLiteral("tns"));
    out.writeStartElement(kWsdl, QStringLiteral("definitions"));
    out.writeAttribute(QStringLiteral("name"), service);
    out.writeAttribute(QStringLiteral("targetNamespace"), tns);

    out.writeStartElement(kWsdl, QStringLiteral("types"));
    out.writeStartElement(kXs, QStringLiteral("schema"));
    out.writeAttribute(QStringLiteral("targetNamespace"), tns);
    // With qualified, parameter elements belong to the target namespace too, not only the element
    // around them.
    out.writeAttribute(QStringLiteral("elementFormDefault"), QStringLiteral("qualified"));
    w.types();
    for (const OperationDecl *op : operations)
        w.operationElements(*op);
    out.writeEndElement();
    out.writeEndElement();

    for (const OperationDecl *op : operations) {
        // For an operation Echo this gives EchoRequest pointing to tns:Echo, and EchoResponse
        // pointing to tns:EchoResponse.
        w.message(op->name + QStringLiteral("Request"), op->name);
        w.message(op->name + QStringLiteral("Response"), op->name + QStringLiteral("Response"));
    }

    out.writeStartElement(kWsdl, QStringLiteral("portType"));
    out.writeAttribute(QStringLiteral("name"), service);
    for (const OperationDecl *op : operations) {
        out.writeStartElement(kWsdl, QStringLiteral("operation"));
        out.writeAttribute(QStringLiteral("name"), op->name);
        // An empty element still takes the attributes written right after it and needs no
        // writeEndElement; an extra one would close the operation too early.
        out.writeEmptyElement(kWsdl, QStringLiteral("input"));
        out.writeAttribute(QStringLiteral("message"), QStringLiteral("tns:") + op->name + QStringLiteral("Request"));
        out.writeEmptyElement(kWsdl, QStringLiteral("output"));
        out.writeAttribute(QStringLiteral("message"), QStringLiteral("tns:") + op->name + QStringLiteral("Response"));
        out.writeEndElement();
    }
    out.writeEndElement();

    // Kept in a variable because the port further down has to refer to the same name.
    const QString binding = service + QStringLiteral("Binding");
    out.writeStartElement(kWsdl, QStringLiteral("binding"));
    out.writeAttribute(QStringLiteral("name"), binding);
    out.writeAttribute(QStringLiteral("type"), QStringLiteral("tns:") + service);
    // This binding is in the SOAP namespace and sits inside the WSDL element of the same name; it
    // sets the document style and the transport.
    out.writeEmptyElement(kSoap, QStringLiteral("binding"));
    out.writeAttribute(QStringLiteral("style"), QStringLiteral("document"));
    out.writeAttribute(QStringLiteral("transport"), QLatin1String(kHttpTransport));
    for (const OperationDecl *op : operations) {
        out.writeStartElement(kWsdl, QStringLiteral("operation"));
        out.writeAttribute(QStringLiteral("name"), op->name);
        out.writeEmptyElement(kSoap, QStringLiteral("operation"));
        // The target namespace, a hash sign and the operation name, so each operation has an
        // action of its own.
        out.writeAttribute(QStringLiteral("soapAction"), tns + QLatin1Char('#') + op->name);
        out.writeAttribute(QStringLiteral("style"), QStringLiteral("document"));
        w.literalBody(QStringLiteral("input"));
        w.literalBody(QStringLiteral("output"));
        out.writeEndElement();
    }
    out.writeEndElement();

    out.writeStartElement(kWsdl, QStringLiteral("service"));
    out.writeAttribute(QStringLiteral("name"), service);
    out.writeStartElement(kWsdl, QStringLiteral("port"));
    out.writeAttribute(QStringLiteral("name"), service + QStringLiteral("Port"));
    out.writeAttribute(QStringLiteral("binding"), QStringLiteral("tns:") + binding);
    out.writeEmptyElement(kSoap, QStringLiteral("address"));
    out.writeAttribute(QStringLiteral("location"), location);
    out.writeEndElement();
    out.writeEndElement();

    // Closes definitions, the last element still open, so the bytes are complete before they are
    // returned.
    out.writeEndElement();
    out.writeEndDocument();
    return bytes;
}

} // namespace zelkor::rpc::soap
