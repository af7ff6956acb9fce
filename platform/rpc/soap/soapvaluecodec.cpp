// SoapValueCodec: values as XML Schema text inside untyped elements.
#include "platform/rpc/soap/soapvaluecodec.h"

#include "platform/rpc/rpcerror.h"
#include "platform/rpc/servicelibrary.h"
#include "platform/rpc/soap/soaplimits.h"

#include <cmath>

namespace zelkor::rpc::soap {

namespace {

// Turns typed values into XML elements and back, steered by the declared TypeRef and not by type
// information in the XML. Both write and read recurse through structures and arrays, taking
// declarations from the library, and end in writeScalar or readScalar. Reading is lenient about
// absence and strict about the rest: a member left out or marked nil becomes the result of
// emptyValue, while an unknown name, a wrong order or an unparsable text throws BadRequest. A type
// name the library does not know throws ServerError.
const QString kItem = QStringLiteral("item");

// Never returns, so the code after a failed check may rely on the condition having held.
[[noreturn]] void badValue(const XmlElement &element, const QString &reason)
{
    throw RpcError(RpcError::Kind::BadRequest, QStringLiteral("Element %1: %2").arg(element.name, reason));
}

// The characters XML 1.0 allows: below 0x20 only tab, LF and CR, and neither surrogates nor U+FFFE
// and U+FFFF.
bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// Infinities and NaN use the XML Schema spellings, which readScalar compares literally. Seventeen
// significant digits are enough for every double to read back unchanged, at the price of texts
// such as 0.10000000000000001 for 0.1.
QString doubleText(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    return QString::number(v, 'g', 17);
}

QString dateTimeText(const QDateTime &v)
{
    // Converting to UTC makes the text end in Z, so it names one instant whatever zone the reader
    // is in: 14:30 at +02:00 is written as 12:30:00.000Z.
    return v.toUTC().toString(Qt::ISODateWithMs);
}

// The text carries no mark of the variant's type, so readScalar gives back a string variant
// whatever went in: a true comes back as the text "true".
QString variantText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float:
        return doubleText(v.toDouble());
    case QMetaType::QDateTime:
        return dateTimeText(v.toDateTime());
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray().toBase64());
    default:
        return v.toString();
    }
}

} // namespace

SoapValueCodec::SoapValueCodec(const ServiceLibrary &library, QString targetNamespace)
    : m_library(library), m_namespace(std::move(targetNamespace))
{
}

// Works on UTF-16 units. A high surrogate followed by a low one is skipped as a pair, since every
// pair stands for a character from U+10000 to U+10FFFF and XML allows them all; a lone half is
// returned as unsupported.
std::optional<char32_t> SoapValueCodec::unsupportedChar(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (!isXmlChar(c) || QChar::isSurrogate(c))
            return c;
    }
    return std::nullopt;
}

void SoapValueCodec::writeText(QXmlStreamWriter &out, const QString &text)
{
    // Checked before any of this text is written. When called from write, the element is already
    // started, so a throw leaves the document in out unfinished.
    if (const std::optional<char32_t> c = unsupportedChar(text))
        throw RpcError(RpcError::Kind::BadRequest,
                       QStringLiteral("A text holds the character U+%1, which XML cannot carry")
                           .arg(static_cast<uint>(*c), 4, 16, QLatin1Char('0')));
    // A raw CR would be folded into the line break by every reader.
    const QStringList parts = text.split(QLatin1Char('\r'));
    // A reference goes between neighbouring parts: "a", CR, "b" becomes a, reference #13, b. A CR
    // at either end gives an empty part, so only the reference is written there.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out.writeEntityReference(QStringLiteral("#13"));
        if (!parts[i].isEmpty())
            out.writeCharacters(parts[i]);
    }
}

void SoapValueCodec::write(QXmlStreamWriter &out, const QString &name, const TypeRef &type, const Value &value) const
{
    out.writeStartElement(m_namespace, name);
    if (type.type == ValueType::Struct) {
        const StructDecl &decl = structDecl(type.name);
        const auto &fields = value.toStruct().fields;
        // Fields are paired with their declarations by position. A value with too few fields
        // leaves out the remaining elements, which readStruct fills with empty values; surplus
        // fields are not written.
        for (std::size_t i = 0; i < decl.fields.size() && i < fields.size(); ++i)
            write(out, decl.fields[i].name, decl.fields[i].type, fields[i]);
    } else if (type.type == ValueType::Array) {
        const TypeRef item = elementType(type);
        for (const auto &v : value.toArray().items)
            write(out, kItem, item, v);
    } else {
        // From here the value's own type chooses the text; the declared type is not passed on.
        writeScalar(out, value);
    }
    out.writeEndElement();
}

void SoapValueCodec::writeScalar(QXmlStreamWriter &out, const Value &value) const
{
    // The attribute belongs to the start tag that write has just opened, so nil must be called
    // before any characters are written.
    const auto nil = [&out] { out.writeAttribute(QLatin1String(kSchemaInstanceNamespace), QStringLiteral("nil"), QStringLiteral("true")); };
    switch (value.type()) {
    case ValueType::Utf8String:
    case ValueType::AnsiString:
    case ValueType::WideString:
        writeText(out, value.text());
        return;
    case ValueType::Integer:
        out.writeCharacters(QString::number(value.toInteger()));
        return;
    case ValueType::Int64:
        out.writeCharacters(QString::number(value.toInt64()));
        return;
    case ValueType::Double:
        out.writeCharacters(doubleText(value.toDouble()));
        return;
    case ValueType::Boolean:
        out.writeCharacters(value.toBoolean() ? QStringLiteral("true") : QStringLiteral("false"));
        return;
    case ValueType::DateTime:
        // An invalid date has no text form; nil brings it back as an invalid date through
        // emptyValue.
        if (!value.toDateTime().isValid())
            nil();
        else
            out.writeCharacters(dateTimeText(value.toDateTime()));
        return;
    case ValueType::Binary:
        out.writeCharacters(QString::fromLatin1(value.bytes().toBase64()));
        return;
    case ValueType::Variant:
        if (value.toVariant().isNull())
            nil();
        else
            writeText(out, variantText(value.toVariant()));
        return;
    default:
        nil();
        return;
    }
}

Value SoapValueCodec::read(const XmlElement &element, const TypeRef &type) const
{
    if (type.type == ValueType::Struct)
        return element.nil ? emptyValue(type) : readStruct(element, type);
    if (type.type == ValueType::Array)
        return element.nil ? emptyValue(type) : readArray(element, type);
    // Tested before nil, so a scalar with child elements is refused even when marked nil, whereas
    // a nil structure or array ignores its children.
    if (!element.children.empty())
        badValue(element, QStringLiteral("a %1 holds no elements").arg(valueTypeName(type.type)));
    if (element.nil)
        return emptyValue(type);
    return readScalar(element, type.type);
}

Value SoapValueCodec::readScalar(const XmlElement &element, ValueType type) const
{
    // Strings and variants below take the text exactly as received; the other types use the
    // trimmed one, so a number surrounded by line breaks still reads.
    const QString trimmed = element.text.trimmed();
    bool ok = true;
    Value v;
    switch (type) {
    case ValueType::Utf8String: return Value::utf8(element.text);
    case ValueType::AnsiString: return Value::ansi(element.text);
    case ValueType::WideString: return Value::wide(element.text);
    case ValueType::Variant: return Value::variant(QVariant(element.text));
    case ValueType::Integer: v = Value::integer(trimmed.toInt(&ok)); break;
    case ValueType::Int64: v = Value::int64(trimmed.toLongLong(&ok)); break;
    case ValueType::Double:
        if (trimmed == QLatin1String("INF"))
            return Value::real(HUGE_VAL);
        if (trimmed == QLatin1String("-INF"))
            return Value::real(-HUGE_VAL);
        if (trimmed == QLatin1String("NaN"))
            return Value::real(std::nan(""));
        v = Value::real(trimmed.toDouble(&ok));
        break;
    case ValueType::Boolean:
        // The four XML Schema spellings are compared case-sensitively, so "True" is an error and
        // not false.
        ok = trimmed == QLatin1String("true") || trimmed == QLatin1String("false") || trimmed == QLatin1String("1")
            || trimmed == QLatin1String("0");
        v = Value::boolean(trimmed == QLatin1String("true") || trimmed == QLatin1String("1"));
        break;
    case ValueType::DateTime: {
        // An empty date element means no date, unlike an empty number, which fails its conversion
        // and is refused.
        if (trimmed.isEmpty())
            return emptyValue(TypeRef{type, {}, nullptr});
        // Qt takes a text without an offset as local time and one ending in Z as UTC.
        const QDateTime dt = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
        ok = dt.isValid();
        v = Value::dateTime(dt);
        break;
    }
    case ValueType::Binary: {
        QByteArray compact = trimmed.toLatin1();
        // Encoders often wrap base64 into lines. The strict decoding below stops at any character
        // outside the alphabet, so inner white space has to go first.
        compact.replace(' ', QByteArray()).replace('\n', QByteArray()).replace('\r', QByteArray()).replace('\t', QByteArray());
        const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
        ok = decoded.decodingStatus == QByteArray::Base64DecodingStatus::Ok;
        v = Value::binary(decoded.decoded);
        break;
    }
    default:
        badValue(element, QStringLiteral("no value of type %1 can be read").arg(valueTypeName(type)));
    }
    // A failed conversion has still left some value in v, which is discarded here. The message
    // quotes at most 64 characters, so a huge text is not echoed whole.
    if (!ok)
        badValue(element, QStringLiteral("\"%1\" is not a valid %2").arg(trimmed.left(64), valueTypeName(type)));
    return v;
}

// Returns exactly one value per member, in declared order, whatever was left out, so callers can
// go by position. Children must follow the declared order.
std::vector<Value> SoapValueCodec::readSequence(const XmlElement &parent,
                                                const std::vector<std::pair<QString, TypeRef>> &members,
                                                const QString &what) const
{
    std::vector<Value> out;
    out.reserve(members.size());
    std::size_t next = 0;
    for (const auto &child : parent.children) {
        // The search starts after the last match and never goes back. With members A, B, C and
        // children A, C: A matches at 0, C at 2, B is filled with its empty value, and next
        // becomes 3. A later B or second C would then find nothing and be refused.
        std::size_t k = next;
        while (k < members.size() && members[k].first != child.name)
            ++k;
        if (k == members.size())
            badValue(parent, QStringLiteral("unexpected element %1 in %2 (out of order, repeated or unknown)").arg(child.name, what));
        for (; next < k; ++next)
            out.push_back(emptyValue(members[next].second));
        out.push_back(read(child, members[k].second));
        next = k + 1;
    }
    for (; next < members.size(); ++next)
        out.push_back(emptyValue(members[next].second));
    return out;
}

Value SoapValueCodec::readStruct(const XmlElement &element, const TypeRef &type) const
{
    const StructDecl &decl = structDecl(type.name);
    std::vector<std::pair<QString, TypeRef>> members;
    members.reserve(decl.fields.size());
    for (const auto &f : decl.fields)
        members.emplace_back(f.name, f.type);
    return Value::structure(StructValue{decl.name, readSequence(element, members, decl.name)});
}

Value SoapValueCodec::readArray(const XmlElement &element, const TypeRef &type) const
{
    const TypeRef item = elementType(type);
    ArrayValue a;
    a.items.reserve(element.children.size());
    for (const auto &child : element.children) {
        if (child.name != kItem)
            badValue(element, QStringLiteral("an array holds <item> elements, not <%1>").arg(child.name));
        // A nil item still takes its place as an empty value, so the array keeps its length and
        // the positions of its items.
        a.items.push_back(read(child, item));
    }
    return Value::array(std::move(a));
}

// A structure gets all its declared fields, filled recursively, so it has the same shape as one
// that was read. Arrays stay empty and end the recursion, so a structure may contain itself only
// through an array.
Value SoapValueCodec::emptyValue(const TypeRef &type) const
{
    switch (type.type) {
    case ValueType::Utf8String: return Value::utf8({});
    case ValueType::AnsiString: return Value::ansi({});
    case ValueType::WideString: return Value::wide({});
    case ValueType::Integer: return Value::integer(0);
    case ValueType::Int64: return Value::int64(0);
    case ValueType::Double: return Value::real(0);
    case ValueType::Boolean: return Value::boolean(false);
    case ValueType::DateTime: return Value::dateTime(QDateTime());
    case ValueType::Binary: return Value::binary({});
    case ValueType::Variant: return Value::variant(QVariant());
    case ValueType::Array: return Value::array({});
    case ValueType::Struct: {
        const StructDecl &decl = structDecl(type.name);
        StructValue s{decl.name, {}};
        for (const auto &f : decl.fields)
            s.fields.push_back(emptyValue(f.type));
        return Value::structure(std::move(s));
    }
    default:
        return {};
    }
}

// A missing declaration is a gap in the library and not in the caller's request, hence
// ServerError.
const StructDecl &SoapValueCodec::structDecl(const QString &name) const
{
    const StructDecl *decl = m_library.findStruct(name);
    if (!decl)
        throw RpcError(RpcError::Kind::ServerError, QStringLiteral("Structure %1 is not declared").arg(name));
    return *decl;
}

// An element type carried by the TypeRef itself wins; the name is looked up only without one, so
// an array with an inline element type needs no declaration.
TypeRef SoapValueCodec::elementType(const TypeRef &arrayType) const
{
    if (arrayType.element)
        return *arrayType.element;
    const ArrayDecl *decl = m_library.findArray(arrayType.name);
    if (!decl)
        throw RpcError(RpcError::Kind::ServerError, QStringLiteral("Array %1 is not declared").arg(arrayType.name));
    return decl->element;
}

} // namespace zelkor::rpc::soap
