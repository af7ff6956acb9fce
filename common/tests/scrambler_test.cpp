// The password scrambler: known values, round trips over every byte, random
// first bytes, and malformed scrambled texts.
#include "common/scrambler.h"

#include "common/gbk.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace scrambler_test {

// The default key as a QByteArray: texts scrambled with it are read back by UnscrambleText when no
// key is passed.
const QByteArray kKey(zelkor::kScrambleKey);

TEST(Scrambler, KnownValue)
{
    // s = 0; 'a': (0 + 97) xor 'k' = 0x0A; 'b': (10 + 98) xor 'b' = 0x0E; 'c': (14 + 99) xor 'm' = 0x1C
    EXPECT_EQ(zelkor::ScrambleBytes("abc", kKey, 0), QStringLiteral("000A0E1C"));
    EXPECT_EQ(zelkor::UnscrambleText(QStringLiteral("000A0E1C")), QStringLiteral("abc"));
    // Hex digits are accepted in lower case, although scrambling writes upper case only.
    EXPECT_EQ(zelkor::UnscrambleText(QStringLiteral("000a0e1c")), QStringLiteral("abc"));
    // The key cycles: the seventh byte is mixed with 'k' again.
    EXPECT_EQ(zelkor::ScrambleBytes(QByteArray(7, '\x01'), kKey, 0).right(2), QStringLiteral("2A"));
}

TEST(Scrambler, ShapeAndRandomFirstByte)
{
    // Two digits for the first byte and two for each of the three characters make eight.
    const QRegularExpression shape(QStringLiteral("^[0-9A-F]{8}$"));
    QSet<QString> firstBytes;
    for (int i = 0; i < 64; ++i) {
        const QString scrambled = zelkor::ScrambleText(QStringLiteral("abc"));
        EXPECT_TRUE(shape.match(scrambled).hasMatch()) << scrambled.toStdString();
        EXPECT_EQ(zelkor::UnscrambleText(scrambled), QStringLiteral("abc"));
        firstBytes.insert(scrambled.left(2));
    }
    // The first byte is random, so the scrambled texts themselves cannot be compared. All 64 draws
    // being equal is too unlikely to matter.
    EXPECT_GT(firstBytes.size(), 1);
}

TEST(Scrambler, EveryByteRoundTripsAfterEveryFirstByte)
{
    QByteArray all;
    // NUL is left out because sums are taken mod 255, where 0 and 255 are the same; the scrambled
    // form could not tell them apart.
    for (int b = 1; b <= 255; ++b)
        all.append(char(b));
    QByteArray reversed = all;
    // The reversed run gives the bytes other predecessors and other positions in the key.
    std::reverse(reversed.begin(), reversed.end());
    for (int first = 0; first <= 255; ++first) {
        for (const QByteArray &bytes : {all, reversed}) {
            const QString hex = zelkor::ScrambleBytes(bytes, kKey, std::uint8_t(first));
            ASSERT_EQ(hex.size(), 2 + 2 * bytes.size());
            ASSERT_EQ(zelkor::UnscrambleBytes(hex, kKey), bytes) << "first " << first;
        }
        // In the long runs only the leading byte is mixed with the first byte directly. Here each
        // of the 255 values follows each of the 256 first bytes.
        for (int b = 1; b <= 255; ++b) {
            const QByteArray one(1, char(b));
            ASSERT_EQ(zelkor::UnscrambleBytes(zelkor::ScrambleBytes(one, kKey, std::uint8_t(first)), kKey), one)
                << "first " << first << " byte " << b;
        }
    }
}

TEST(Scrambler, ByteAfterPreviousValue255IsNotNul)
{
    // (255 + 255) mod 255 = 0, xor 'k' = 0x6B: read back as 255, never as NUL.
    EXPECT_EQ(zelkor::ScrambleBytes("\xFF", kKey, 255), QStringLiteral("FF6B"));
    // Reading back, 0x6B xor 'k' is 0, and 0 - 255 is 0 mod 255; that result has to be taken as
    // 255.
    EXPECT_EQ(zelkor::UnscrambleBytes(QStringLiteral("FF6B"), kKey), QByteArray("\xFF"));
}

// With an empty key only the running sum is left. Starting from 1, 'a' gives 1 + 97 = 98 = 0x62,
// and 'b' gives 98 + 98 = 196 = 0xC4.
TEST(Scrambler, ChineseTextRoundTripsOverGbkBytes)
{
    const QString password = QStringLiteral("密码Abc123！");
    const QString scrambled = zelkor::ScrambleText(password);
    // The length follows the GBK bytes, not the characters: three wide characters at 2 bytes and
    // six ASCII ones make 12 bytes, so 2 + 24 = 26 digits.
    EXPECT_EQ(scrambled.size(), 2 + 2 * zelkor::GbkByteLength(password));
    EXPECT_EQ(zelkor::UnscrambleText(scrambled), password);
    EXPECT_EQ(zelkor::UnscrambleText(zelkor::ScrambleText(password, QStringLiteral("其他")), QStringLiteral("其他")),
              password);
    // An empty key leaves bytes unmixed but still round trips.
    EXPECT_EQ(zelkor::ScrambleBytes("ab", QByteArray(), 1), QStringLiteral("0162C4"));
    EXPECT_EQ(zelkor::UnscrambleText(zelkor::ScrambleText(password, QString()), QString()), password);
}

TEST(Scrambler, EmptyTextStaysEmpty)
{
    EXPECT_EQ(zelkor::ScrambleText(QString()), QString());
    const std::optional<QString> plain = zelkor::UnscrambleText(QString());
    // Empty text is a valid value and must differ from a refusal, which is an empty optional. A
    // lone first byte, "00", is refused below.
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(*plain, QString());
}

TEST(Scrambler, MalformedTextsAreRefused)
{
    // The control case: several of the texts below are this one with a single thing broken, so
    // their refusal comes from that change.
    ASSERT_TRUE(zelkor::UnscrambleText(QStringLiteral("000A0E1C")).has_value());
    const struct { const char *name; QString text; } cases[] = {
        {"one digit", QStringLiteral("0")},
        {"first byte only", QStringLiteral("00")},
        {"odd length", QStringLiteral("000A0")},
        {"not hex", QStringLiteral("000G0E1C")},
        {"not hex in first byte", QStringLiteral("Z00A0E1C")},
        {"blank inside", QStringLiteral("000A 0E1")},
        {"sign", QStringLiteral("-00A0E1C")},
        {"full-width digits", QStringLiteral("００0A0E1C")},
        {"Chinese", QStringLiteral("密码")},
        {"not GBK text", zelkor::ScrambleBytes("\x81\x20", kKey, 7)},
        {"trailing lead byte", zelkor::ScrambleBytes("a\xD6", kKey, 7)},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(zelkor::UnscrambleText(c.text).has_value()) << c.name;
    // The same hex is accepted at byte level. What refuses it above is the step from bytes to
    // text, since 0x20 cannot follow the lead byte 0x81 in GBK.
    EXPECT_TRUE(zelkor::UnscrambleBytes(zelkor::ScrambleBytes("\x81\x20", kKey, 7), kKey).has_value());
}

} // namespace scrambler_test
