#pragma once
// SoapValueCodec: typed values to and from XML elements, as document-style
// SOAP carries them: untyped (no xsi:type; the declaration says what an element
// holds), structures as one child element per field in declaration order,
// arrays as repeated <item> children.
//
// Reading is strict about order and tolerant of absence: the children of a
// structure (or a call's parameters) must come in declaration order, each at
// most once; an element that is left out takes its type's empty value (the
// WSDL declares every element minOccurs="0"). Scalars use the XML Schema
// forms of their types; texts that XML cannot carry are refused.

#include "platform/rpc/declarations.h"
#include "platform/rpc/soap/xmlelement.h"
#include "platform/rpc/value.h"

#include <QXmlStreamWriter>

#include <optional>

namespace zelkor::rpc {
class ServiceLibrary;
}

namespace zelkor::rpc::soap {

class SoapValueCodec
{
public:
    SoapValueCodec(const ServiceLibrary &library, QString targetNamespace);

    // Writes <name> in the target namespace holding the value.
    void write(QXmlStreamWriter &out, const QString &name, const TypeRef &type, const Value &value) const;
    Value read(const XmlElement &element, const TypeRef &type) const;

    // Reads named children in declaration order (a call's parameters, a
    // response's result and outs); `what` names the parent in errors.
    std::vector<Value> readSequence(const XmlElement &parent, const std::vector<std::pair<QString, TypeRef>> &members,
                                    const QString &what) const;

    // The value a left-out element stands for.
    Value emptyValue(const TypeRef &type) const;

    // Writes a text so that it reads back unchanged (carriage returns as &#13;);
    // throws when it holds a character XML 1.0 cannot carry.
    static void writeText(QXmlStreamWriter &out, const QString &text);
    // The first character of the text that XML 1.0 cannot carry, if any.
    static std::optional<char32_t> unsupportedChar(const QString &text);

private:
    void writeScalar(QXmlStreamWriter &out, const Value &value) const;
    Value readScalar(const XmlElement &element, ValueType type) const;
    Value readStruct(const XmlElement &element, const TypeRef &type) const;
    Value readArray(const XmlElement &element, const TypeRef &type) const;
    const StructDecl &structDecl(const QString &name) const;
    TypeRef elementType(const TypeRef &arrayType) const;

    const ServiceLibrary &m_library;
    QString m_namespace;
};

} // namespace zelkor::rpc::soap
