// XmlElement: the bounded reader of envelopes.
#include "platform/rpc/soap/xmlelement.h"

#include "platform/rpc/rpcerror.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>

namespace zelkor::rpc::soap {

namespace {

[[noreturn]] void malformed(const QString &reason)
{
    throw RpcError(RpcError::Kind::Protocol, QStringLiteral("Malformed SOAP message: %1").arg(reason));
}

bool isNil(const QXmlStreamAttributes &attributes)
{
    const QStringView v = attributes.value(QLatin1String(kSchemaInstanceNamespace), QLatin1String("nil"));
    return v == QLatin1String("true") || v == QLatin1String("1");
}

// The attribute counter runs just ahead of QXmlStreamReader over the raw
// bytes. The reader takes a start tag whole and checks each attribute against
// every one before it, so one tag with many attributes costs their square; the
// counter therefore sees each start tag first and stops at the caps, before the
// reader is given the tag. It only has to be right for well-formed input: where
// the bytes stop making sense to it, it hands the rest over and the reader
// reports the fault at that point or earlier.
class AttributeCounter
{
public:
    AttributeCounter(const QByteArray &bytes, const SoapLimits &limits) : m_bytes(bytes), m_limits(limits)
    {
        // UTF-16 and UTF-32 put zero bytes between the markup characters, so
        // the counter could not find the tags: such envelopes are not read.
        const QByteArrayView head = QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), 4));
        if (head.startsWith("\xFE\xFF") || head.startsWith("\xFF\xFE") || head.contains('\0'))
            malformed(QStringLiteral("only envelopes in UTF-8 or another ASCII-based encoding are read"));
    }

    // Counts on until at least `wanted` bytes are cleared and returns how far
    // the bytes are cleared: up to the start of a tag not counted yet, or the end.
    qsizetype clear(qsizetype wanted)
    {
        const qsizetype size = m_bytes.size();
        while (m_pos < size) {
            const char *at = static_cast<const char *>(std::memchr(m_bytes.constData() + m_pos, '<', size - m_pos));
            if (!at)
                return m_pos = size;
            const qsizetype tag = at - m_bytes.constData();
            if (isStartTag(tag) && tag >= wanted)
                return m_pos = tag;
            m_pos = skipTag(tag);
        }
        return m_pos;
    }

private:
    bool isStartTag(qsizetype at) const
    {
        const char next = at + 1 < m_bytes.size() ? m_bytes[at + 1] : '\0';
        return next != '/' && next != '!' && next != '?';
    }

    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // The position just after `close` found from `from`, or the end of the bytes.
    qsizetype after(qsizetype from, QByteArrayView close) const
    {
        const qsizetype at = QByteArrayView(m_bytes).indexOf(close, std::min(from, m_bytes.size()));
        return at < 0 ? m_bytes.size() : at + close.size();
    }

    // Passes over the markup that starts at `at` ('<'), counting a start tag's attributes.
    qsizetype skipTag(qsizetype at)
    {
        const QByteArrayView rest = QByteArrayView(m_bytes).sliced(at);
        if (rest.startsWith("<!--"))
            return after(at + 4, "-->");
        if (rest.startsWith("<![CDATA["))
            return after(at + 9, "]]>");
        if (rest.startsWith("<?"))
            return after(at + 2, "?>");
        if (rest.startsWith("</")) {
            if (!m_scopes.empty()) {
                m_declarationsInScope -= m_scopes.back();
                m_scopes.pop_back();
            }
            return after(at + 2, ">");
        }
        if (rest.startsWith("<!"))
            return after(at + 2, ">");  // a document type declaration is refused by the reader anyway
        return skipStartTag(at);
    }

    qsizetype skipStartTag(qsizetype at)
    {
        const qsizetype size = m_bytes.size();
        const char *b = m_bytes.constData();
        qsizetype p = at + 1;
        while (p < size && !isSpace(b[p]) && b[p] != '>' && b[p] != '/')
            ++p;
        int count = 0;
        int declarations = 0;
        for (;;) {
            while (p < size && isSpace(b[p]))
                ++p;
            if (p >= size)
                return size;
            if (b[p] == '>') {
                // The element stays open: its declarations are in scope until its end tag.
                if (static_cast<int>(m_scopes.size()) >= m_limits.maxDepth)
                    malformed(QStringLiteral("elements nested deeper than %1 levels").arg(m_limits.maxDepth));
                m_scopes.push_back(declarations);
                m_declarationsInScope += declarations;
                return p + 1;
            }
            if (b[p] == '/')
                return p + 1 < size && b[p + 1] == '>' ? p + 2 : size;
            // An attribute: name, '=', a quoted value.
            if (++count > m_limits.maxAttributesPerElement)
                malformed(QStringLiteral("more than %1 attributes on one element (the tag at byte %2)")
                              .arg(m_limits.maxAttributesPerElement)
                              .arg(at));
            if (++m_total > m_limits.maxAttributes)
                malformed(QStringLiteral("more than %1 attributes in the envelope (the tag at byte %2)")
                              .arg(m_limits.maxAttributes)
                              .arg(at));
            const qsizetype name = p;
            while (p < size && !isSpace(b[p]) && b[p] != '=' && b[p] != '>' && b[p] != '/')
                ++p;
            // The reader looks every prefix up through all declarations in
            // scope, so those are capped as well.
            const QByteArrayView attribute(b + name, p - name);
            if ((attribute == "xmlns" || attribute.startsWith("xmlns:"))
                && m_declarationsInScope + ++declarations > m_limits.maxNamespaceDeclarations)
                malformed(QStringLiteral("more than %1 namespace declarations in scope (the tag at byte %2)")
                              .arg(m_limits.maxNamespaceDeclarations)
                              .arg(at));
            while (p < size && isSpace(b[p]))
                ++p;
            if (p >= size || b[p] != '=')
                return size;
            ++p;
            while (p < size && isSpace(b[p]))
                ++p;
            if (p >= size || (b[p] != '"' && b[p] != '\''))
                return size;
            const char *close = static_cast<const char *>(std::memchr(b + p + 1, b[p], size - p - 1));
            if (!close)
                return size;
            p = close - b + 1;
        }
    }

    const QByteArray &m_bytes;
    const SoapLimits &m_limits;
    qsizetype m_pos = 0;
    qsizetype m_total = 0;
    std::vector<int> m_scopes;  // the namespace declarations of each open element
    int m_declarationsInScope = 0;
};

} // namespace

const XmlElement *XmlElement::child(const QString &localName) const
{
    for (const auto &c : children) {
        if (c.name == localName)
            return &c;
    }
    return nullptr;
}

XmlElement XmlElement::parse(const QByteArray &bytes, const SoapLimits &limits)
{
    if (bytes.size() > limits.maxEnvelopeBytes)
        malformed(QStringLiteral("%1 bytes, more than %2").arg(bytes.size()).arg(limits.maxEnvelopeBytes));
    // The reader is given the bytes in stretches the attribute counter has
    // cleared; each stretch ends before a start tag, where a well-formed
    // document cannot be complete, and the stretches grow so that the reader's
    // own buffering stays linear.
    AttributeCounter counter(bytes, limits);
    QXmlStreamReader reader;
    qsizetype fed = 0;
    qsizetype stretch = 64 << 10;
    XmlElement root;
    std::vector<XmlElement *> open;  // the path from the root to the element being read
    int elements = 0;
    const auto feed = [&] {
        const qsizetype cleared = counter.clear(fed + stretch);
        reader.addData(bytes.sliced(fed, cleared - fed));
        fed = cleared;
        stretch *= 2;
    };
    feed();
    for (;;) {
        if (reader.atEnd()) {
            if (reader.error() == QXmlStreamReader::PrematureEndOfDocumentError && fed < bytes.size()) {
                feed();
                continue;
            }
            if (reader.tokenType() == QXmlStreamReader::EndDocument && fed < bytes.size())
                malformed(QStringLiteral("content after the document element"));
            break;
        }
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // SOAP forbids document type declarations; refusing them also rules out entity tricks.
            malformed(QStringLiteral("a document type declaration is not allowed"));
        case QXmlStreamReader::StartElement: {
            if (++elements > limits.maxElements)
                malformed(QStringLiteral("more than %1 elements").arg(limits.maxElements));
            if (static_cast<int>(open.size()) >= limits.maxDepth)
                malformed(QStringLiteral("elements nested deeper than %1 levels").arg(limits.maxDepth));
            XmlElement *element = &root;
            if (!open.empty()) {
                open.back()->children.emplace_back();
                element = &open.back()->children.back();
            }
            element->namespaceUri = reader.namespaceUri().toString();
            element->name = reader.name().toString();
            element->nil = isNil(reader.attributes());
            open.push_back(element);
            break;
        }
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            if (!open.empty())
                open.back()->text += reader.text();
            break;
        case QXmlStreamReader::EntityReference:
            malformed(QStringLiteral("unknown entity \"%1\"").arg(reader.name()));
        default:
            break;  // the declaration, comments and processing instructions carry nothing
        }
    }
    if (reader.hasError())
        malformed(QStringLiteral("%1 (line %2, column %3)")
                      .arg(reader.errorString())
                      .arg(reader.lineNumber())
                      .arg(reader.columnNumber()));
    if (root.name.isEmpty())
        malformed(QStringLiteral("no element"));
    return root;
}

} // namespace zelkor::rpc::soap
