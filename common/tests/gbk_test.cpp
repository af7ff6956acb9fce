// GBK and GB18030 conversion: known bytes, characters outside GBK, invalid
// input, and the byte-length helpers of typed-text limits.
#include "common/gbk.h"

#include <gtest/gtest.h>

namespace gbk_test {

// Checks the conversions between QString and GBK or GB18030 bytes against fixed byte strings, in
// both directions. Encoding to GBK replaces what it cannot express by a question mark, while
// decoding has a lenient form that inserts U+FFFD and a strict form that gives no result. The
// length helpers count those same encoded bytes, so a replaced character counts as one.
TEST(Gbk, EncodesAndDecodesKnownBytes)
{
    const QString text = QStringLiteral("中国 Ltd.①ａ€");
    // Two bytes for each Chinese, circled or full-width character, but the single byte 80 for the
    // euro sign.
    const QByteArray bytes("\xD6\xD0\xB9\xFA Ltd.\xA2\xD9\xA3\xE1\x80");
    EXPECT_EQ(zelkor::ToGbk(text), bytes);
    EXPECT_EQ(zelkor::FromGbk(bytes), text);
    EXPECT_EQ(zelkor::FromGbkStrict(bytes), text);
    EXPECT_EQ(zelkor::ToGbk(QString()), QByteArray());
    EXPECT_EQ(zelkor::FromGbk(QByteArray()), QString());
}

TEST(Gbk, CharactersOutsideGbkBecomeQuestionMarks)
{
    // The emoji is two UTF-16 units but one character, so it gives one question mark.
    EXPECT_EQ(zelkor::ToGbk(QStringLiteral("a😀b")), QByteArray("a?b"));
    EXPECT_EQ(zelkor::ToGbk(QStringLiteral("中\u0E01国")), QByteArray("\xD6\xD0?\xB9\xFA"));
    // Built from an array to hold half a surrogate pair, which also becomes one question mark.
    const QChar lone[] = {QChar(u'x'), QChar(char16_t(0xD800)), QChar(u'y')};
    EXPECT_EQ(zelkor::ToGbk(QString(lone, 3)), QByteArray("x?y"));
}

TEST(Gbk, InvalidBytesAreReplacedOrRefused)
{
    const QString replacement(QChar(char16_t(0xFFFD)));
    // The literal is split after FF because b is a hex digit and would join the escape. In the
    // last case the lead byte alone is replaced and the control byte survives.
    const struct { const char *name; QByteArray bytes; QString lenient; } cases[] = {
        {"byte 0xFF", QByteArray("a\xFF" "b"), QStringLiteral("a") + replacement + QStringLiteral("b")},
        {"lead at the end", QByteArray("a\xD6"), QStringLiteral("a") + replacement},
        {"lead before a control byte", QByteArray("\xD6\x01"), replacement + QStringLiteral("\x01")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(zelkor::FromGbk(c.bytes), c.lenient) << c.name;
        EXPECT_FALSE(zelkor::FromGbkStrict(c.bytes).has_value()) << c.name;
    }
}

TEST(Gbk, Gb18030CoversAllOfUnicode)
{
    const QString text = QStringLiteral("客户😀\u0E01");
    const QByteArray bytes = zelkor::ToGb18030(text);
    // GB18030 keeps the two-byte GBK codes, so the first two characters fill four bytes; the emoji
    // then takes a four-byte code.
    EXPECT_EQ(bytes.left(4), zelkor::ToGbk(QStringLiteral("客户")));
    EXPECT_EQ(bytes.mid(4, 4), QByteArray("\x94\x39\xFC\x36"));
    EXPECT_EQ(zelkor::FromGb18030(bytes), text);
    EXPECT_EQ(zelkor::FromGb18030(QByteArray("\xFF")), QString(QChar(char16_t(0xFFFD))));
}

TEST(Gbk, ByteLengthAndLeftPart)
{
    EXPECT_EQ(zelkor::GbkByteLength(QStringLiteral("中国ab")), 6);
    EXPECT_EQ(zelkor::GbkByteLength(QStringLiteral("😀")), 1);
    EXPECT_EQ(zelkor::GbkByteLength(QString()), 0);

    // The characters cost 1, 1, 2, 2 and 1 bytes, 7 together. A limit of 3 gives the same as 2,
    // because the next character needs two bytes and is not split; a negative limit acts like 0.
    const QString text = QStringLiteral("a😀中国b");
    const struct { int maxBytes; QString expected; } cases[] = {
        {100, text},
        {7, text},
        {6, QStringLiteral("a😀中国")},
        {5, QStringLiteral("a😀中")},
        {3, QStringLiteral("a😀")},
        {2, QStringLiteral("a😀")},
        {1, QStringLiteral("a")},
        {0, QString()},
        {-1, QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(zelkor::GbkLeft(text, c.maxBytes), c.expected) << "maxBytes " << c.maxBytes;
}

} // namespace gbk_test
