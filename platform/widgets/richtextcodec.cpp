// The stored form of rich text: encoder and bounded decoder.
#include "platform/widgets/richtextcodec.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <stdexcept>

namespace zelkor::widgets {

namespace {

// Turns rich text into one block of bytes and back: a header, the HTML, then the pictures, with
// each size written ahead of its bytes. Decoding sorts the input into our format, plain text or
// unreadable, and reports failure as a result with a reason, while encoding throws
// std::length_error. Both directions apply the same caps and the same PNG signature test, so a
// change to the layout or the rules has to be made on both sides.
constexpr char magic[4] = {'Z', 'K', 'R', 'T'};
constexpr quint16 currentVersion = 1;
const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);

// Reads little-endian numbers and byte runs, refusing to read past the end.
class BoundedReader
{
public:
    explicit BoundedReader(const QByteArray &bytes) : m_bytes(bytes) {}

    bool u16(quint16 *value)
    {
        // The position moves only after a successful read, here and in the methods below.
        if (remaining() < 2)
            return false;
        // Unsigned bytes keep values from 0x80 up from turning negative: 0x34 0x12 reads as
        // 0x1234.
        const auto *p = reinterpret_cast<const uchar *>(m_bytes.constData() + m_pos);
        *value = quint16(p[0] | (p[1] << 8));
        m_pos += 2;
        return true;
    }
    bool u32(quint32 *value)
    {
        if (remaining() < 4)
            return false;
        const auto *p = reinterpret_cast<const uchar *>(m_bytes.constData() + m_pos);
        *value = quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
        m_pos += 4;
        return true;
    }
    bool take(qsizetype count, QByteArray *out)
    {
        // Comparing with what remains, rather than adding count to the position, cannot overflow.
        if (count < 0 || remaining() < count)
            return false;
        *out = m_bytes.mid(m_pos, count);
        m_pos += count;
        return true;
    }
    qsizetype remaining() const { return m_bytes.size() - m_pos; }

private:
    // A reference, not a copy: the array must outlive the reader, so a temporary must not be
    // passed.
    const QByteArray &m_bytes;
    qsizetype m_pos = 0;
};

void putU16(QByteArray &out, quint16 value)
{
    out.append(char(value & 0xff));
    out.append(char(value >> 8));
}

void putU32(QByteArray &out, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((value >> shift) & 0xff));
}

bool decodeUtf8(const QByteArray &bytes, QString *text)
{
    // Stateless makes a sequence cut off at the end an error instead of holding it back for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    *text = decoder.decode(bytes);
    // The conversion runs when the decoded data is assigned to the string, so the error can be
    // asked for only afterwards. The text is written even when this returns false.
    return !decoder.hasError();
}

DecodedRichText unreadable(const QString &reason)
{
    // Starts from a fresh result, so a document decoded halfway is not handed out with the
    // failure.
    DecodedRichText result;
    result.kind = StoredTextKind::Unreadable;
    result.reason = reason;
    return result;
}

// The old editor's stored documents begin with a line of numbers ("-8 1 17");
// they are text, but not text anybody wrote.
bool looksLikeOldEditorFormat(const QString &text)
{
    // Needs at least two whole numbers, one space apart, filling the first line: "-8 1 17"
    // matches, "17" or "3 apples" does not.
    static const QRegularExpression header(QStringLiteral("^-?\\d+( -?\\d+)+\\r?(\\n|$)"));
    return header.match(text).hasMatch();
}

DecodedRichText decodeOurs(const QByteArray &bytes)
{
    BoundedReader reader(bytes);
    QByteArray head;
    // The result needs no check, as DecodeRichText calls this only after finding the four magic
    // bytes.
    reader.take(4, &head);
    quint16 version = 0, reserved = 0;
    if (!reader.u16(&version) || !reader.u16(&reserved))
        return unreadable(QStringLiteral("header cut short"));
    if (version != currentVersion || reserved != 0)
        return unreadable(QStringLiteral("version %1 is not known").arg(version));
    quint32 htmlBytes = 0;
    if (!reader.u32(&htmlBytes))
        return unreadable(QStringLiteral("document size cut short"));
    if (htmlBytes > RichTextLimits::maxHtmlBytes)
        return unreadable(QStringLiteral("document of %1 bytes passes the cap").arg(htmlBytes));
    QByteArray html;
    if (!reader.take(qsizetype(htmlBytes), &html))
        return unreadable(QStringLiteral("document cut short"));
    DecodedRichText result;
    result.kind = StoredTextKind::Document;
    if (!decodeUtf8(html, &result.content.html))
        return unreadable(QStringLiteral("document is not UTF-8"));
    quint32 count = 0;
    if (!reader.u32(&count))
        return unreadable(QStringLiteral("picture count cut short"));
    // Checked before the loop, so a damaged count cannot drive it past the cap.
    if (count > RichTextLimits::maxPictures)
        return unreadable(QStringLiteral("%1 pictures pass the cap").arg(count));
    for (quint32 i = 0; i < count; ++i) {
        quint16 nameBytes = 0;
        QByteArray name;
        // The order matters: the length must be read and held against the cap before it is used to
        // take the name.
        if (!reader.u16(&nameBytes) || nameBytes > RichTextLimits::maxNameBytes || !reader.take(nameBytes, &name))
            return unreadable(QStringLiteral("picture %1: bad name").arg(i));
        RichTextPicture picture;
        if (!decodeUtf8(name, &picture.name) || picture.name.isEmpty())
            return unreadable(QStringLiteral("picture %1: bad name").arg(i));
        quint32 pngBytes = 0;
        if (!reader.u32(&pngBytes) || pngBytes > RichTextLimits::maxPictureBytes)
            return unreadable(QStringLiteral("picture %1: bad size").arg(i));
        // Only the signature is tested, so the picture may still fail to load. A size of zero is
        // refused here too, since no signature fits in it.
        if (!reader.take(qsizetype(pngBytes), &picture.png) || !picture.png.startsWith(pngSignature))
            return unreadable(QStringLiteral("picture %1: not PNG bytes").arg(i));
        result.content.pictures.append(picture);
    }
    // The sizes must account for the whole input; one spare byte makes it unreadable.
    if (reader.remaining() != 0)
        return unreadable(QStringLiteral("bytes after the last picture"));
    return result;
}

} // namespace

bool LooksLikeRichText(const QByteArray &bytes)
{
    // Tells only how the bytes begin; the rest may still turn out unreadable.
    return bytes.size() >= 4 && bytes.startsWith(QByteArray(magic, 4));
}

DecodedRichText DecodeRichText(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    if (bytes.size() > RichTextLimits::maxBlobBytes)
        return unreadable(QStringLiteral("%1 bytes pass the cap").arg(bytes.size()));
    // Once the magic matches there is no way back to plain text: a damaged document is reported as
    // unreadable, not shown as raw bytes.
    if (LooksLikeRichText(bytes))
        return decodeOurs(bytes);
    DecodedRichText result;
    // A zero byte is valid UTF-8, so the decoder alone would let it through.
    if (bytes.contains('\0') || !decodeUtf8(bytes, &result.plainText))
        return unreadable(QStringLiteral("neither our format nor UTF-8 text"));
    if (looksLikeOldEditorFormat(result.plainText))
        return unreadable(QStringLiteral("the old editor's format"));
    result.kind = StoredTextKind::PlainText;
    return result;
}

QByteArray EncodeRichText(const RichTextContent &content)
{
    const QByteArray html = content.html.toUtf8();
    // The caps are checked before the sizes are narrowed to the fixed-width numbers of the format.
    // An empty document without pictures takes 4 + 2 + 2 + 4 + 4 = 16 bytes.
    if (html.size() > RichTextLimits::maxHtmlBytes)
        throw std::length_error("the document passes the size cap of rich text");
    if (content.pictures.size() > RichTextLimits::maxPictures)
        throw std::length_error("the document holds more pictures than rich text keeps");
    QByteArray out(magic, 4);
    putU16(out, currentVersion);
    putU16(out, 0);
    putU32(out, quint32(html.size()));
    out.append(html);
    putU32(out, quint32(content.pictures.size()));
    for (const RichTextPicture &picture : content.pictures) {
        const QByteArray name = picture.name.toUtf8();
        // The length counts UTF-8 bytes, not characters, as the decoder does.
        if (name.isEmpty() || name.size() > RichTextLimits::maxNameBytes)
            throw std::length_error("a picture name of rich text is empty or too long");
        if (picture.png.size() > RichTextLimits::maxPictureBytes || !picture.png.startsWith(pngSignature))
            throw std::length_error("a picture of rich text is too large or not PNG");
        putU16(out, quint16(name.size()));
        out.append(name);
        putU32(out, quint32(picture.png.size()));
        out.append(picture.png);
    }
    // Parts that each keep to their own cap can still add up to more than DecodeRichText accepts.
    if (out.size() > RichTextLimits::maxBlobBytes)
        throw std::length_error("the document passes the size cap of rich text");
    return out;
}

} // namespace zelkor::widgets
