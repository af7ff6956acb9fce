// Serial codes, delimited texts, the computer name and mobile-phone numbers.
#include "common/textfuncs.h"

#include <gtest/gtest.h>

#include <QSysInfo>

namespace textfuncs_test {

TEST(TextFuncs, NextSerialNoIncrementsWithCarries)
{
    // Counting runs from the right; each character wraps within its own range and carries to the
    // left, passing over characters such as '-'. In "x9Z" the Z becomes A, the 9 becomes 0 and x
    // becomes y. A code never grows: when the carry runs off the left end, as in "999", the result
    // is empty.
    const struct { const char *code; const char *next; } cases[] = {
        {"001", "002"}, {"009", "010"}, {"0A9", "0B0"}, {"AZ", "BA"},
        {"az9", "ba0"}, {"R-12", "R-13"}, {"Zy", "Zz"}, {"A-9", "B-0"},
        {"1-", "2-"}, {"0099", "0100"}, {"x9Z", "y0A"}, {"8", "9"},
        // nothing can be increased
        {"999", ""}, {"9", ""}, {"", ""}, {"zZ9", ""}, {"--", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(zelkor::GetNextSerialNo(QString::fromLatin1(c.code)), QString::fromLatin1(c.next))
            << "code '" << c.code << "'";
}

TEST(TextFuncs, NextSerialNoKeepsCharactersOutsideTheRanges)
{
    EXPECT_EQ(zelkor::GetNextSerialNo(QStringLiteral("客户09")), QStringLiteral("客户10"));
    // The carry passes over the Chinese character and leaves it in place: 9 becomes 0, then 1
    // becomes 2.
    EXPECT_EQ(zelkor::GetNextSerialNo(QStringLiteral("1客9")), QStringLiteral("2客0"));
    // One carry has to run through 300 nines. No built-in integer holds such a number, so the code
    // must be treated as characters.
    const QString longCode = QString(300, QLatin1Char('9')).prepend(QLatin1Char('1'));
    EXPECT_EQ(zelkor::GetNextSerialNo(longCode), QString(300, QLatin1Char('0')).prepend(QLatin1Char('2')));
}

TEST(TextFuncs, SplitDelimitedTextFollowsQuotesAndBlanks)
{
    // Blanks outside quotes separate items just as the delimiter does, but blanks beside a
    // delimiter add no empty item. Two delimiters in a row, or one at the end, do add one. A
    // closing quote ends its item, so "ab"cd gives two. Empty text gives an empty list, not a list
    // with one empty item.
    const struct { const char *name; QChar delimiter; QString text; QStringList items; } cases[] = {
        {"plain", u',', QStringLiteral("a,b,c"), {"a", "b", "c"}},
        {"empty item", u',', QStringLiteral("a,,b"), {"a", "", "b"}},
        {"trailing delimiter", u',', QStringLiteral("a,b,"), {"a", "b", ""}},
        {"blanks split", u',', QStringLiteral("a,b c"), {"a", "b", "c"}},
        {"blanks around items", u',', QStringLiteral("  a , b  "), {"a", "b"}},
        {"quoted", u',', QStringLiteral("a,\"b c,d\""), {"a", "b c,d"}},
        {"doubled quote", u',', QStringLiteral("\"say \"\"hi\"\"\""), {"say \"hi\""}},
        {"unclosed quote", u',', QStringLiteral("a,\"b c"), {"a", "b c"}},
        {"text after quote", u',', QStringLiteral("\"ab\"cd,e"), {"ab", "cd", "e"}},
        {"other delimiter", u'|', QStringLiteral("中国|上海 浦东"), {"中国", "上海", "浦东"}},
        {"nul ends the text", u',', QStringLiteral("a,b") + QChar(u'\0') + QStringLiteral(",c"), {"a", "b"}},
        {"empty", u',', QString(), {}},
        {"only blanks", u',', QStringLiteral(" \t "), {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(zelkor::SplitDelimitedText(c.delimiter, c.text), c.items) << c.name;
}

TEST(TextFuncs, LastDelimitedItem)
{
    EXPECT_EQ(zelkor::GetLastDelimitedItem(u'\\', QStringLiteral("D:\\Docs\\合同.doc")), QStringLiteral("合同.doc"));
    EXPECT_EQ(zelkor::GetLastDelimitedItem(u',', QStringLiteral("a,\"b c\"")), QStringLiteral("b c"));
    // An empty result has two meanings: here the last item is empty, while in the next check there
    // are no items at all.
    EXPECT_EQ(zelkor::GetLastDelimitedItem(u',', QStringLiteral("a,b,")), QString());
    EXPECT_EQ(zelkor::GetLastDelimitedItem(u',', QString()), QString());
}

TEST(TextFuncs, LocalComputerNameIsTheHostName)
{
    const QString name = zelkor::GetLocalComputerName();
    // Checked separately, because two empty names would pass the comparison below.
    EXPECT_FALSE(name.isEmpty());
    EXPECT_EQ(name, QSysInfo::machineHostName());
}

TEST(TextFuncs, MobilePhoneNumbers)
{
    // These 29 prefixes are the accepted ones. Neighbours missing from the list, such as 140, 144,
    // 154, 170 and 181, appear among the refused numbers below.
    const char *prefixes[] = {"130", "131", "132", "133", "134", "135", "136", "137", "138", "139",
                              "145", "147", "150", "151", "152", "153", "155", "156", "157", "158",
                              "159", "180", "182", "183", "185", "186", "187", "188", "189"};
    for (const char *prefix : prefixes)
        EXPECT_TRUE(zelkor::IsMobilePhoneNumber(QString::fromLatin1(prefix) + QStringLiteral("12345678"))) << prefix;
    EXPECT_TRUE(zelkor::IsMobilePhoneNumber(QStringLiteral(" 13912345678")));
    // Only the prefix decides, after leading blanks are skipped. Neither the length nor the
    // characters after it are examined, so a caller that needs a complete number must check that
    // itself.
    EXPECT_TRUE(zelkor::IsMobilePhoneNumber(QStringLiteral("139")));
    EXPECT_TRUE(zelkor::IsMobilePhoneNumber(QStringLiteral("139-abc")));

    // The prefix must come first: a leading 0 or +86 makes an otherwise good number fail, and "13"
    // is too short to hold a prefix.
    const char *others[] = {"14012345678", "13", "", "   ", "0139123456", "14412345678", "15412345678",
                            "18112345678", "17012345678", "+8613912345678"};
    for (const char *number : others)
        EXPECT_FALSE(zelkor::IsMobilePhoneNumber(QString::fromLatin1(number))) << "'" << number << "'";
}

} // namespace textfuncs_test
