// GBK and GB18030 conversion through glibc's iconv: Qt 6 may be built without
// these codecs, and glibc's GBK is code page 936 (0x80 is the euro sign).
#include "common/gbk.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace zelkor {

namespace {

constexpr char kGbkCharset[] = "GBK";
constexpr char kGb18030Charset[] = "GB18030";
constexpr char kUtf8Charset[] = "UTF-8";
constexpr char kUtf8Replacement[] = "\xEF\xBF\xBD";

// One iconv conversion descriptor, closed when it goes out of scope.
class IconvDescriptor {
public:
    IconvDescriptor(const char *to, const char *from) : cd_(iconv_open(to, from)) {}
    ~IconvDescriptor()
    {
        if (isValid())
            iconv_close(cd_);
    }
    IconvDescriptor(const IconvDescriptor &) = delete;
    IconvDescriptor &operator=(const IconvDescriptor &) = delete;

    bool isValid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much of the input as it can, appending to out. False when it
    // stopped at a byte sequence it cannot convert (errno says why).
    bool convert(char *&in, size_t &inLeft, QByteArray &out)
    {
        while (inLeft > 0) {
            char buffer[4096];
            char *next = buffer;
            size_t outLeft = sizeof buffer;
            const size_t rc = iconv(cd_, &in, &inLeft, &next, &outLeft);
            out.append(buffer, next - buffer);
            if (rc == static_cast<size_t>(-1) && errno != E2BIG)
                return false;
        }
        return true;
    }

private:
    iconv_t cd_;
};

// Length of the UTF-8 sequence that starts with lead (1 for a stray byte).
size_t utf8SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0 && lead < 0xF8)
        return 4;
    if (lead >= 0xE0)
        return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

QByteArray encodeFromUtf8(const char *charset, const QByteArray &utf8)
{
    IconvDescriptor cd(charset, kUtf8Charset);
    QByteArray out;
    if (!cd.isValid())
        return out;
    char *in = const_cast<char *>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    out.reserve(utf8.size());
    while (!cd.convert(in, inLeft, out)) {
        // A character the charset cannot encode: '?' in its place.
        out.append('?');
        const size_t skip = std::min(utf8SequenceLength(static_cast<unsigned char>(*in)), inLeft);
        in += skip;
        inLeft -= skip;
    }
    return out;
}

std::optional<QString> decodeToUtf16(const char *charset, const QByteArray &bytes, bool strict)
{
    IconvDescriptor cd(kUtf8Charset, charset);
    if (!cd.isValid())
        return std::nullopt;
    QByteArray utf8;
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    utf8.reserve(bytes.size() * 3 / 2);
    while (!cd.convert(in, inLeft, utf8)) {
        if (strict)
            return std::nullopt;
        utf8.append(kUtf8Replacement);
        ++in;
        --inLeft;
    }
    return QString::fromUtf8(utf8);
}

// Bytes of the GBK character that starts with lead: GBK output holds only
// single bytes below 0x81 and pairs that start at 0x81 or above.
int gbkCharacterLength(char lead)
{
    return static_cast<unsigned char>(lead) >= 0x81 ? 2 : 1;
}

} // namespace

QByteArray ToGbk(const QString &text)
{
    return encodeFromUtf8(kGbkCharset, text.toUtf8());
}

QString FromGbk(const QByteArray &bytes)
{
    return decodeToUtf16(kGbkCharset, bytes, false).value_or(QString());
}

std::optional<QString> FromGbkStrict(const QByteArray &bytes)
{
    return decodeToUtf16(kGbkCharset, bytes, true);
}

QByteArray ToGb18030(const QString &text)
{
    return encodeFromUtf8(kGb18030Charset, text.toUtf8());
}

QString FromGb18030(const QByteArray &bytes)
{
    return decodeToUtf16(kGb18030Charset, bytes, false).value_or(QString());
}

int GbkByteLength(const QString &text)
{
    return int(ToGbk(text).size());
}

QString GbkLeft(const QString &text, int maxBytes)
{
    // Every code point of the text becomes exactly one GBK character (or '?'),
    // so the text and its GBK form are walked side by side.
    const QByteArray gbk = ToGbk(text);
    qsizetype units = 0;
    qsizetype bytes = 0;
    while (units < text.size() && bytes < gbk.size()) {
        const int length = gbkCharacterLength(gbk.at(bytes));
        if (bytes + length > maxBytes)
            break;
        bytes += length;
        const bool pair = text.at(units).isHighSurrogate() && units + 1 < text.size()
                          && text.at(units + 1).isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return text.left(units);
}

} // namespace zelkor
