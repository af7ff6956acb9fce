// Pinyin codes: the documented examples and fixed readings, mixed text, the
// symbol rules, flags and length, byte-level edge cases, and the generated
// reading table against its generator.
#include "common/pinyin.h"

#include "testing/testpaths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace pinyin_test {

// The flags add up, as the cases below show: 1 writes whole syllables instead of initials, 2
// writes '?' for a character without a reading, 4 keeps blanks and symbols. So 5 means whole
// syllables with symbols kept.
QString code(const char *utf8, int flags = 0, int maxLen = 255)
{
    return zelkor::GetPYCode(QString::fromUtf8(utf8), flags, maxLen);
}

struct Case {
    const char *text;
    int flags;
    const char *expected;
};

// Checks the half-open range [begin, end) with the default length limit. EXPECT lets the remaining
// cases run after a failure.
void expectCodes(const Case *begin, const Case *end)
{
    for (const Case *c = begin; c != end; ++c)
        EXPECT_EQ(code(c->text, c->flags), QString::fromUtf8(c->expected))
            << "text '" << c->text << "' flags " << c->flags;
}

TEST(Pinyin, ExamplesWithFlags)
{
    // ASCII letters come out in upper case while full-width letters keep their case, so "Ltd"
    // gives LTD but "ａｂ" gives ab. The sound ü is written V in LV but U in NUE. Empty text stays
    // empty even with all three flags set.
    const Case cases[] = {
        {"中国 Ltd.", 0, "ZGLTD"},
        {"中国 Ltd.", 4, "ZG LTD."},
        {"中国 Ltd.", 1, "ZHONGGUOLTD"},
        {"中国 Ltd.", 5, "ZHONGGUO LTD."},
        {"ａｂ", 0, "ab"},
        {"ＡＢ１２", 0, "AB12"},
        {"客户关系管理", 0, "KHGXGL"},
        {"客户关系管理", 1, "KEHUGUANXIGUANLI"},
        {"北京2024年Abc公司", 0, "BJ2024NABCGS"},
        {"张三-李四_王五", 0, "ZSLSWW"},
        {"张三-李四_王五", 4, "ZS-LS_WW"},
        {"绿色虐待", 1, "LVSENUEDAI"},
        {"", 7, ""},
    };
    expectCodes(std::begin(cases), std::end(cases));
}

TEST(Pinyin, FixedReadings)
{
    // Several of these characters have more than one reading in use; the table settles on a single
    // one, whatever the neighbouring characters are.
    const struct { const char *character; const char *syllable; } cases[] = {
        {"中", "ZHONG"}, {"国", "GUO"}, {"人", "REN"}, {"行", "HANG"}, {"长", "CHANG"},
        {"重", "ZHONG"}, {"郑", "ZHENG"}, {"吕", "LV"}, {"女", "NV"}, {"略", "LUE"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(code(c.character, zelkor::PinyinFullSyllables), QString::fromLatin1(c.syllable)) << c.character;
        // The short code is one letter even where the initial sound has two: 郑 gives Z, not ZH.
        EXPECT_EQ(code(c.character), QString::fromLatin1(c.syllable).left(1)) << c.character;
    }
}

// Flag 2 marks only two-byte characters without a reading. The emoji has already become a one-byte
// '?', which counts as a symbol: flag 4 keeps it and flag 2 alone drops it.
TEST(Pinyin, UnknownCharacters)
{
    // Kana, box drawing and the vowel-less interjection have no reading.
    const Case cases[] = {
        {"中ぁ国", 0, "ZG"},
        {"中ぁ国", 2, "Z?G"},
        {"─嗯", 2, "??"},
        {"─嗯", 0, ""},
        // Outside GBK a character counts as the single byte '?'.
        {"中😀", 0, "Z"},
        {"中😀", 4, "Z?"},
        {"中😀", 2, "Z"},
    };
    expectCodes(std::begin(cases), std::end(cases));
}

TEST(Pinyin, NumberedSymbols)
{
    // A symbol gives its number in decimal digits, so ⅠⅫ is 1 followed by 12, "112". The number
    // stays in digits with flag 1 too.
    const Case cases[] = {
        {"ⅰⅹ", 0, "110"}, {"⒈⒛", 0, "120"}, {"⑴⒇", 0, "120"}, {"①⑩", 0, "110"},
        {"㈠㈩", 0, "110"}, {"ⅠⅫ", 0, "112"}, {"ⅤⅦ", 1, "57"}, {"⑸号", 0, "5H"},
    };
    expectCodes(std::begin(cases), std::end(cases));
    // Unassigned codes of the row give nothing, even with flag 2; trails below
    // the symbol range are unknown.
    EXPECT_EQ(zelkor::GetPYCodeOfGbk("\xA2\xAB\xA2\xFE", 2), QByteArray());
    EXPECT_EQ(zelkor::GetPYCodeOfGbk("\xA2\xA0", 2), QByteArray("?"));
}

TEST(Pinyin, FullWidthCharacters)
{
    const Case cases[] = {
        {"ａＢ", 0, "aB"}, {"！ａ＃", 0, "a"}, {"！ａ＃", 4, "!a#"}, {"（１）", 0, "1"},
    };
    expectCodes(std::begin(cases), std::end(cases));
    // Codes of the row outside the full-width forms are unknown.
    EXPECT_EQ(zelkor::GetPYCodeOfGbk("\xA3\x50", 6), QByteArray("?"));
    // With flag 4 alone an unknown code leaves nothing; the '?' in the check above comes from the
    // 2 in flags 6.
    EXPECT_EQ(zelkor::GetPYCodeOfGbk("\xA3\x80", 4), QByteArray());
}

TEST(Pinyin, GreekLetters)
{
    // Four letters give two characters each (TH, PH, KH, PS), so 24 letters make a code of 28.
    // Small letters give the same upper-case code as capitals.
    const Case cases[] = {
        {"ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ", 0, "ABGDEZETHIKLMNXOPRSTUPHKHPSO"},
        {"αβγδεζηθικλμνξοπρστυφχψω", 0, "ABGDEZETHIKLMNXOPRSTUPHKHPSO"},
        {"π值", 0, "PZ"},
    };
    expectCodes(std::begin(cases), std::end(cases));
    // Unlike the unassigned codes of the numbered-symbol row, which give nothing, those of the
    // Greek row are marked by flag 2.
    EXPECT_EQ(zelkor::GetPYCodeOfGbk("\xA6\xB9\xA6\xE0", 2), QByteArray("??"));
}

TEST(Pinyin, MaxLenAndNegativeArguments)
{
    EXPECT_EQ(code("中国人", 0, 2), QStringLiteral("ZG"));
    // The limit counts characters of the result, not of the text, and may cut inside a syllable:
    // ZHONGGUOREN cut at 7 is ZHONGGU.
    EXPECT_EQ(code("中国人", 1, 7), QStringLiteral("ZHONGGU"));
    EXPECT_EQ(code("中国人", 0, 3), QStringLiteral("ZGR"));
    EXPECT_EQ(code("中国人", 0, 0), QString());
    EXPECT_EQ(code("中国人", 0, -1), QString());
    // Negative flags are refused as a whole, not tested bit by bit: -1 has every flag bit set and
    // still gives an empty code.
    EXPECT_EQ(code("中国人", -1), QString());
    EXPECT_EQ(code("中国人", -4), QString());
}

TEST(Pinyin, ByteLevelEdges)
{
    // A lead byte pairs only with a trail of 0x40 or above. In D6 30 the lead stands alone as a
    // symbol and '0' is read separately, whereas FF 41 is taken as one unknown pair, so no 'A'
    // follows the '?'. The literal "\xD6" "0" is split because "\xD60" would be read as a single
    // hex escape.
    const struct { const char *name; QByteArray gbk; int flags; QByteArray expected; } cases[] = {
        {"lead before a low byte is single", "\xD6\x30", 0, "0"},
        {"kept with flag 4", "\xD6\x30", 4, "\xD6" "0"},
        {"lead at the end", "a\xD6", 2, "A"},
        {"lead 0xFF has no row", "\xFF\x41", 2, "?"},
        {"trail 0xFF has no column", "\xD6\xFF", 2, "?"},
        {"trail 0x7F", "\x81\x7F", 2, "?"},
        {"trail 0x40", "\x81\x40", 1, "KAO"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(zelkor::GetPYCodeOfGbk(c.gbk, c.flags), c.expected) << c.name;
}

TEST(Pinyin, ReadingTable)
{
    // An exact count, so a rebuilt table with more or fewer syllables needs this number changed
    // too.
    EXPECT_EQ(zelkor::PinyinSyllableCount(), 405);
    EXPECT_GT(zelkor::PinyinIndexedCodeCount(), 20000);
    EXPECT_EQ(zelkor::PinyinSyllableOf(0xD6, 0xD0), QByteArray("zhong"));
    EXPECT_EQ(zelkor::PinyinSyllableOf(0x81, 0x7F), QByteArray());
    // Bytes outside the table's range give an empty syllable. 0x80 lies just below the first lead
    // byte, 0x81.
    EXPECT_EQ(zelkor::PinyinSyllableOf(0x80, 0x40), QByteArray());
    EXPECT_EQ(zelkor::PinyinSyllableOf(0xFE, 0xFF), QByteArray());
}

// The committed table is exactly what its generator makes of the installed
// Unihan readings, so the table can be rebuilt and reviewed.
TEST(Pinyin, GeneratedTableMatchesGenerator)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString generated = dir.filePath(QStringLiteral("pinyin_table.inc"));
    QProcess generator;
    generator.start(QStringLiteral("/usr/bin/python3"),
                    {zelkor::testing::sourcePath(QStringLiteral("common/gen_pinyin_table.py")), generated});
    // Also false when the interpreter cannot be started, not only after two minutes without an
    // end.
    ASSERT_TRUE(generator.waitForFinished(120000));
    ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();
    QFile committed(zelkor::testing::sourcePath(QStringLiteral("common/pinyin_table.inc")));
    QFile fresh(generated);
    ASSERT_TRUE(committed.open(QIODevice::ReadOnly));
    ASSERT_TRUE(fresh.open(QIODevice::ReadOnly));
    // Compared byte for byte, line ends included. EXPECT_TRUE on the comparison keeps a mismatch
    // from printing both whole files.
    EXPECT_TRUE(committed.readAll() == fresh.readAll());
}

} // namespace pinyin_test
