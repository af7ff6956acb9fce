// Encoder and bounded decoder of the template stream.
#include "platform/report/reportformat.h"

#include "platform/bytes/bytereader.h"
#include "platform/bytes/bytewriter.h"

#include <cmath>

namespace zelkor::report {

namespace {

// Converts a Report to the template byte stream and back. The stream holds the magic, the version,
// the page setup and then the bands, each carrying its objects and their properties. The write and
// read functions mirror each other field by field with no field names in between, so a change to
// the order or width of a field has to be made on both sides and needs a new kTemplateVersion.
// While decoding, counts and measures are checked as they are read, and a violation ends the whole
// decode with a TemplateError, so a caller never gets a half-read report.
constexpr char kMagic[4] = {'Z', 'R', 'M', 'F'};
constexpr quint32 kMaxBands = 256;
// Counts the objects of the whole template, not of one band; readBand draws it down through
// objectsLeft.
constexpr quint32 kMaxObjects = 5000;
constexpr quint32 kMaxProps = 64;
constexpr quint32 kMaxText = 1 << 20;
constexpr quint32 kMaxBytes = 16 << 20;
constexpr double kMaxMm = 10000;

// These numbers are stored in the stream as type tags. New kinds belong at the end, as reordering
// would change the meaning of stored templates.
enum : quint8 { ValueNull, ValueBool, ValueInt, ValueDouble, ValueText, ValueBytes };

// The error hooks given to the byte reader and writer as their template argument; both end in the
// same exception, with the reason inside the user's message.
struct Errors {
    [[noreturn]] static void badBytes(const QString &reason)
    {
        throw TemplateError(QStringLiteral("打印模板已损坏，无法打开（%1）。").arg(reason));
    }
    [[noreturn]] static void badValue(const QString &reason) { badBytes(reason); }
};

using Reader = bytes::ByteReader<Errors>;
using Writer = bytes::ByteWriter<Errors>;

// ---------------------------------------------------------------- writing

void writeValue(Writer &out, const QVariant &value)
{
    // The stored type picks the tag. Int and UInt are widened to 64 bits and come back as
    // LongLong; a type without its own case, such as a date, is stored as its text and comes back
    // as a string.
    switch (value.typeId()) {
    case QMetaType::Bool:
        out.u8(ValueBool);
        out.u8(value.toBool() ? 1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        out.u8(ValueInt);
        out.i64(value.toLongLong());
        return;
    case QMetaType::Double:
        out.u8(ValueDouble);
        out.f64(value.toDouble());
        return;
    case QMetaType::QByteArray:
        out.u8(ValueBytes);
        out.blob(value.toByteArray());
        return;
    default:
        // An invalid variant has no type case of its own and must be caught here, or it would come
        // back as an empty string instead of null.
        if (!value.isValid()) {
            out.u8(ValueNull);
            return;
        }
        out.u8(ValueText);
        out.str32(value.toString());
    }
}

void writeRect(Writer &out, const QRectF &rect)
{
    out.f64(rect.x());
    out.f64(rect.y());
    out.f64(rect.width());
    out.f64(rect.height());
}

void writeObject(Writer &out, const ReportObject &object)
{
    out.u8(quint8(object.kind));
    out.str32(object.name);
    writeRect(out, object.rect);
    out.u32(quint32(object.props.size()));
    for (auto it = object.props.cbegin(); it != object.props.cend(); ++it) {
        out.str32(it.key());
        writeValue(out, it.value());
    }
}

void writeBand(Writer &out, const Band &band)
{
    out.str32(band.name);
    out.u8(quint8(band.kind));
    out.f64(band.top);
    out.f64(band.height);
    // Packs three flags into one byte: a visible band with keep-together but no blank fill stores
    // 1 + 4 = 5. readBand tests the same bits.
    out.u8(quint8((band.visible ? 1 : 0) | (band.autoAppendBlank ? 2 : 0) | (band.keepTogether ? 4 : 0)));
    out.str32(band.dataSet);
    out.str32(band.groupExpression);
    out.u32(quint32(band.objects.size()));
    for (const ReportObject &object : band.objects)
        writeObject(out, object);
}

// ---------------------------------------------------------------- reading

double readMm(Reader &in, const char *what, double low = 0)
{
    const double v = in.f64();
    // The finite check is needed besides the range: both comparisons are false for NaN, which
    // would otherwise pass.
    if (!std::isfinite(v) || v < low || v > kMaxMm)
        Reader::fail(QStringLiteral("%1 越界").arg(QString::fromLatin1(what)));
    return v;
}

QVariant readValue(Reader &in)
{
    switch (in.u8()) {
    case ValueNull: return QVariant();
    case ValueBool: return in.u8() != 0;
    case ValueInt: return QVariant(qlonglong(in.i64()));
    case ValueDouble: {
        const double v = in.f64();
        // Property numbers have no range of their own, but NaN and infinity are refused.
        if (!std::isfinite(v))
            Reader::fail(QStringLiteral("非法数值"));
        return v;
    }
    case ValueText: return in.str32(kMaxText, "text");
    case ValueBytes: return in.blob(kMaxBytes, "bytes");
    default: Reader::fail(QStringLiteral("未知的属性类型"));
    }
}

ReportObject readObject(Reader &in)
{
    ReportObject object;
    const int kind = in.u8();
    // Checked as a plain number before the cast, so the enum never holds a kind outside the known
    // range.
    if (kind < kFirstObjectKind || kind > kLastObjectKind)
        Reader::fail(QStringLiteral("未知的对象类型 %1").arg(kind));
    object.kind = ObjectKind(kind);
    object.name = in.str32(kMaxText, "name");
    // Separate variables fix the reading order to x, y, width, height; as arguments of the QRectF
    // constructor, the reads could run in any order. Positions may be negative, sizes may not.
    const double x = readMm(in, "x", -kMaxMm), y = readMm(in, "y", -kMaxMm);
    const double w = readMm(in, "width"), h = readMm(in, "height");
    object.rect = QRectF(x, y, w, h);
    const quint32 count = in.u32();
    if (count > kMaxProps)
        Reader::fail(QStringLiteral("对象属性过多"));
    for (quint32 i = 0; i < count; ++i) {
        // The key is read in its own statement because it precedes the value in the stream, and
        // the order of evaluating function arguments is not fixed.
        const QString key = in.str32(256, "key");
        object.props.insert(key, readValue(in));
    }
    return object;
}

// The object budget is shared by the bands: after a first band with 4800 objects, 200 are left and
// a second one with 201 is refused. Subtracting only after the check keeps the unsigned counter
// from wrapping.
Band readBand(Reader &in, quint32 *objectsLeft)
{
    Band band;
    band.name = in.str32(kMaxText, "band name");
    const int kind = in.u8();
    if (kind < kFirstBandKind || kind > kLastBandKind)
        Reader::fail(QStringLiteral("未知的区域类型 %1").arg(kind));
    band.kind = BandKind(kind);
    band.top = readMm(in, "top");
    band.height = readMm(in, "height");
    const quint8 flags = in.u8();
    band.visible = flags & 1;
    band.autoAppendBlank = flags & 2;
    band.keepTogether = flags & 4;
    band.dataSet = in.str32(kMaxText, "data set");
    band.groupExpression = in.str32(kMaxText, "group");
    const quint32 count = in.u32();
    if (count > *objectsLeft)
        Reader::fail(QStringLiteral("对象过多"));
    *objectsLeft -= count;
    for (quint32 i = 0; i < count; ++i)
        band.objects.append(readObject(in));
    return band;
}

} // namespace

QByteArray encodeTemplate(const Report &report)
{
    QByteArray stream;
    Writer out(stream);
    out.raw(QByteArray(kMagic, 4));
    out.u16(kTemplateVersion);
    const PageSetup &page = report.page;
    out.i32(page.paperSize);
    for (double v : {page.width, page.height})
        out.f64(v);
    out.u8(page.landscape ? 1 : 0);
    for (double v : {page.left, page.top, page.right, page.bottom})
        out.f64(v);
    out.u8(report.cutLastPage ? 1 : 0);
    out.u32(quint32(report.bands.size()));
    for (const Band &band : report.bands)
        writeBand(out, band);
    return stream;
}

Report decodeTemplate(const QByteArray &stream)
{
    Report report;
    if (stream.isEmpty())
        return report;
    // A stream of exactly the limit is still accepted. The shift by 20 turns bytes into the
    // megabytes shown in the message, here 32.
    if (stream.size() > kMaxTemplateBytes)
        throw TemplateError(QStringLiteral("打印模板超过 %1 MB，无法打开！").arg(kMaxTemplateBytes >> 20));
    // Six bytes are the magic plus the 16-bit version, so both can be read before any other check.
    if (stream.size() < 6 || !stream.startsWith(QByteArray(kMagic, 4)))
        throw TemplateError(QStringLiteral("这不是本系统的打印模板，无法打开！"));
    Reader in(stream);
    in.skip(4);
    const quint16 version = in.u16();
    // Only the exact version is accepted, and it is tested before any field whose layout could
    // depend on it.
    if (version != kTemplateVersion)
        throw TemplateError(QStringLiteral("打印模板的格式版本 %1 不受本程序支持（支持版本 %2），无法打开！")
                                .arg(version)
                                .arg(kTemplateVersion));
    PageSetup &page = report.page;
    page.paperSize = in.i32();
    page.width = readMm(in, "paper width");
    page.height = readMm(in, "paper height");
    page.landscape = in.u8() != 0;
    page.left = readMm(in, "margin");
    page.top = readMm(in, "margin");
    page.right = readMm(in, "margin");
    page.bottom = readMm(in, "margin");
    report.cutLastPage = in.u8() != 0;
    const quint32 bands = in.u32();
    if (bands > kMaxBands)
        Reader::fail(QStringLiteral("区域过多"));
    quint32 objectsLeft = kMaxObjects;
    for (quint32 i = 0; i < bands; ++i)
        report.bands.append(readBand(in, &objectsLeft));
    // Left-over bytes mean that the stream and this layout disagree, so the template is refused
    // even though every field was readable.
    if (!in.atEnd())
        Reader::fail(QStringLiteral("结尾有多余的数据"));
    return report;
}

} // namespace zelkor::report
