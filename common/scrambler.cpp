// The reversible password scrambler shared by the client and the server.
#include "common/scrambler.h"

#include "common/gbk.h"

#include <QRandomGenerator>

namespace zelkor {

namespace {

constexpr int kScrambleModulus = 255;

// The key's bytes taken cyclically; an empty key mixes nothing in.
class KeyStream {
public:
    explicit KeyStream(const QByteArray &key) : key_(key) {}
    int next()
    {
        if (key_.isEmpty())
            return 0;
        const int k = static_cast<unsigned char>(key_.at(position_));
        position_ = (position_ + 1) % key_.size();
        return k;
    }

private:
    QByteArray key_;
    qsizetype position_ = 0;
};

void appendScrambledByte(QString &out, int value)
{
    static const char digits[] = "0123456789ABCDEF";
    out += QLatin1Char(digits[(value >> 4) & 0xF]);
    out += QLatin1Char(digits[value & 0xF]);
}

int scramblerHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// The byte written by the hex pair at index, or -1 when it is not hex.
int scrambledByteAt(const QString &hex, qsizetype index)
{
    const int high = scramblerHexDigit(hex.at(index));
    const int low = scramblerHexDigit(hex.at(index + 1));
    return high < 0 || low < 0 ? -1 : (high << 4) | low;
}

} // namespace

QString ScrambleBytes(const QByteArray &bytes, const QByteArray &key, std::uint8_t first)
{
    if (bytes.isEmpty())
        return QString();
    QString out;
    out.reserve(2 + 2 * bytes.size());
    KeyStream keys(key);
    int s = first;
    appendScrambledByte(out, s);
    for (const char byte : bytes) {
        s = ((s + static_cast<unsigned char>(byte)) % kScrambleModulus) ^ keys.next();
        appendScrambledByte(out, s);
    }
    return out;
}

std::optional<QByteArray> UnscrambleBytes(const QString &hex, const QByteArray &key)
{
    if (hex.isEmpty())
        return QByteArray();
    if (hex.size() % 2 != 0 || hex.size() < 4)
        return std::nullopt;
    int previous = scrambledByteAt(hex, 0);
    if (previous < 0)
        return std::nullopt;
    QByteArray out;
    out.reserve(hex.size() / 2 - 1);
    KeyStream keys(key);
    for (qsizetype i = 2; i < hex.size(); i += 2) {
        const int b = scrambledByteAt(hex, i);
        if (b < 0)
            return std::nullopt;
        const int c = b ^ keys.next();
        // The scrambled sum lies in 0..254, so the byte is the difference taken
        // into 1..255. This also reads back byte 255 after a previous value of
        // 255, where a plain "c - p + 255" would give NUL.
        const int value = (c - previous + 2 * kScrambleModulus - 1) % kScrambleModulus + 1;
        out.append(static_cast<char>(value));
        previous = b;
    }
    return out;
}

QString ScrambleText(const QString &text, const QString &key)
{
    const auto first = static_cast<std::uint8_t>(QRandomGenerator::global()->bounded(256));
    return ScrambleBytes(ToGbk(text), ToGbk(key), first);
}

std::optional<QString> UnscrambleText(const QString &text, const QString &key)
{
    const std::optional<QByteArray> bytes = UnscrambleBytes(text, ToGbk(key));
    if (!bytes)
        return std::nullopt;
    return FromGbkStrict(*bytes);
}

} // namespace zelkor
