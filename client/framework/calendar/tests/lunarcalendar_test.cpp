// The lunar calendar: the table's encoding, every day of 1901..2050 against a
// fixture of the months the generator reckoned from the new moons, the months
// python3-lunardate starts a day off, the texts, and dates out of range.
#include "client/framework/calendar/lunarcalendar.h"
#include "client/framework/calendar/lunaryeartable.h"
#include "testing/testpaths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTextStream>

#include <vector>

namespace lunarcalendar_test {

using zelkor::client::GetLunarDate;
using zelkor::client::GetLunarDateText;
using zelkor::client::GetLunarDayText;
using zelkor::client::GetLunarMonthText;

// Checks the lunar calendar in three ways: some rows of the year table byte for byte, each day of
// 1901..2050 against a text fixture of lunar months, and chosen dates with their values and texts
// written out here. readLunarMonths loads the fixture into LunarMonth records, which must follow
// one another without a gap so that walking them meets each Gregorian day once. A missing or
// malformed fixture comes back as an empty list, and the size check stops the walk before it
// starts.
struct LunarMonth
{
    // The Gregorian date of the month's first lunar day.
    QDate start;
    // 1..12; a leap month has the number of the month it follows and is told apart by the leap
    // flag.
    int number = 0;
    bool leap = false;
    // In days, 29 or 30; start plus length is the start of the next record.
    int length = 0;
};

// Reads one month per line as four fields split by spaces: ISO start date, month number, leap flag
// ("1" for leap) and length. Blank lines and lines starting with # are skipped. A line with
// another number of fields discards what was read so far, so that a damaged file fails the test
// and does not merely shorten it.
std::vector<LunarMonth> readLunarMonths()
{
    std::vector<LunarMonth> months;
    QFile file(zelkor::testing::sourcePath(QStringLiteral("client/framework/calendar/tests/data/lunar_months.txt")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return months;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
        if (f.size() != 4)
            return {};
        // Nothing is checked here: a bad date becomes an invalid QDate and a bad number becomes 0,
        // and the day-by-day test rejects both.
        months.push_back({QDate::fromString(f[0], Qt::ISODate), f[1].toInt(), f[2] == u"1", f[3].toInt()});
    }
    return months;
}

TEST(LunarCalendar, TableKeepsTheKnownRows)
{
    const struct { int year; zelkor::client::LunarYearRow row; } known[] = {
        {1901, {0x0B, 0x52, 0xBA, 0x00}}, {2017, {0x84, 0xA9, 0x5D, 0x06}},
        {2020, {0x87, 0xBA, 0x55, 0x04}}, {2023, {0x8A, 0xA6, 0xD5, 0x02}},
        {2024, {0x14, 0x52, 0xDA, 0x00}}, {2033, {0x81, 0xA5, 0x75, 0x0B}},
        {2050, {0x88, 0x2A, 0xD8, 0x03}},
    };
    // Row 0 is 1901, so 2024 is row 123 and 2050 the last row, 149.
    for (const auto &k : known)
        EXPECT_EQ(zelkor::client::kLunarYearTable[k.year - zelkor::client::kLunarFirstYear], k.row) << k.year;
}

// Every day of 1901..2050 against the months of the fixture; the fixture lists
// the months the generator reckoned, not the table's bytes.
TEST(LunarCalendar, EveryDayMatchesReferenceCalendar)
{
    const std::vector<LunarMonth> months = readLunarMonths();
    // A lunar year averages about 12.37 months, so 150 years hold some 1855; a count of 1800 or
    // less means that part of the fixture is missing.
    ASSERT_GT(months.size(), 1800u) << "fixture missing or malformed";
    const QDate first(1901, 1, 1), last(2050, 12, 31);
    // The fixture has to cover both ends of the range. Its first month may begin in 1900 and its
    // last may run into 2051; the loop skips those days.
    ASSERT_LE(months.front().start, first);
    ASSERT_GT(months.back().start.addDays(months.back().length), last);

    int mismatches = 0;
    qint64 daysChecked = 0;
    for (std::size_t i = 0; i < months.size(); ++i) {
        const LunarMonth &m = months[i];
        ASSERT_TRUE(m.start.isValid() && m.number >= 1 && m.number <= 12) << "fixture row " << i;
        ASSERT_TRUE(m.length == 29 || m.length == 30) << "fixture row " << i;
        if (i > 0) {
            // A month of 30 days from 25 November 1954 must be followed by one from 25 December. A
            // gap would leave days unchecked, and an overlap would expect two values for one day.
            ASSERT_EQ(months[i - 1].start.addDays(months[i - 1].length), m.start) << "gap before row " << i;
        }
        for (int day = 1; day <= m.length; ++day) {
            const QDate date = m.start.addDays(day - 1);
            if (date < first || date > last)
                continue;
            ++daysChecked;
            // The sign applies to the whole value: the first day of a leap second month is -(2 *
            // 100 + 1) = -201.
            const int expected = (m.leap ? -1 : 1) * (m.number * 100 + day);
            // The short text carries no leap mark, so the expected text is built without looking
            // at m.leap.
            const QString expectedText = QStringLiteral("%1-%2").arg(m.number).arg(day);
            const int got = GetLunarDate(date);
            const QString gotText = GetLunarDateText(false, date);
            if (got == expected && gotText == expectedText)
                continue;
            // One wrong table row can spoil many days, so ten are reported in full and the rest
            // are just counted.
            if (++mismatches <= 10)
                ADD_FAILURE() << date.toString(Qt::ISODate).toStdString() << ": expected " << expected
                              << " got " << got << " (" << gotText.toStdString() << ")";
        }
    }
    // daysTo leaves out the first day, hence the 1: the range has 54787 days. This shows that the
    // walk really reached them and did not pass by skipping.
    EXPECT_EQ(daysChecked, first.daysTo(last) + 1);
    EXPECT_EQ(mismatches, 0);
}

TEST(LunarCalendar, KnownDates)
{
    // The leap second month of 2023 has 29 days: -201 on 22 March, -229 on 19 April, then 301 on
    // 20 April. 31 December and 1 January are described by different table rows, yet the lunar day
    // must run on, as from 1121 to 1122.
    const struct { QDate date; int value; } cases[] = {
        {{2024, 2, 9}, 1230},    {{2024, 2, 10}, 101},    {{2023, 3, 22}, -201},
        {{2023, 4, 19}, -229},   {{2023, 4, 20}, 301},    {{2020, 5, 23}, -401},
        {{2017, 7, 23}, -601},   {{2033, 12, 22}, -1101}, {{1901, 1, 1}, 1111},
        {{1901, 2, 19}, 101},    {{1901, 2, 18}, 1230},   {{2023, 2, 20}, 201},
        // Year ends, including a year that begins inside a leap month.
        {{1901, 12, 31}, 1121},  {{1902, 1, 1}, 1122},    {{2024, 12, 31}, 1201},
        {{2025, 1, 1}, 1202},    {{2033, 12, 31}, -1110}, {{2034, 1, 1}, -1111},
        {{2034, 1, 19}, -1129},  {{2034, 1, 20}, 1201},   {{2050, 12, 31}, 1118},
        // Into and out of a leap month.
        {{2025, 7, 24}, 630},    {{2025, 7, 25}, -601},   {{2025, 8, 23}, 701},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetLunarDate(c.date), c.value) << c.date.toString(Qt::ISODate).toStdString();
}

// Months that begin on the day of their new moon in Beijing time, where
// python3-lunardate begins them a day early (1933-07, 1978-09) or a day late
// (1954-11, 1956-12); and new moons just after midnight in 1914, 1916 and 1920,
// which fell before midnight in Beijing local mean time, the calendars' time then.
TEST(LunarCalendar, MonthsBeginOnTheDayOfTheNewMoon)
{
    // Each month is probed on the day before it, on its first day and, for most, at its end, so a
    // shift by one day either way fails. In 1933 the fifth month ends with day 30 on 22 July, and
    // the sixth runs from 23 July to day 29 on 20 August.
    const struct { QDate date; int value; } cases[] = {
        // New moon 1933-07-23 00:03.
        {{1933, 7, 22}, -530},   {{1933, 7, 23}, 601},    {{1933, 8, 20}, 629},
        {{1933, 8, 21}, 701},
        // New moon 1954-11-25 20:30.
        {{1954, 11, 24}, 1029},  {{1954, 11, 25}, 1101},  {{1954, 12, 24}, 1130},
        {{1954, 12, 25}, 1201},
        // New moon 1956-12-02 16:12.
        {{1956, 12, 1}, 1029},   {{1956, 12, 2}, 1101},   {{1956, 12, 31}, 1130},
        {{1957, 1, 1}, 1201},
        // New moon 1978-09-03 00:08.
        {{1978, 9, 2}, 730},     {{1978, 9, 3}, 801},     {{1978, 10, 1}, 829},
        {{1978, 10, 2}, 901},
        // New moons 1914-11-18 00:01, 1916-02-04 00:05 and 1920-11-11 00:04 at
        // UTC+8, the evening before in local mean time (UTC+7:45:40).
        {{1914, 11, 16}, 929},   {{1914, 11, 17}, 1001},  {{1914, 11, 18}, 1002},
        {{1916, 2, 2}, 1229},    {{1916, 2, 3}, 101},     {{1916, 2, 4}, 102},
        {{1920, 11, 9}, 929},    {{1920, 11, 10}, 1001},  {{1920, 11, 11}, 1002},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetLunarDate(c.date), c.value) << c.date.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(GetLunarDateText(true, QDate(1954, 11, 25)), QStringLiteral("冬月初一"));
    EXPECT_EQ(GetLunarDateText(true, QDate(1956, 12, 2)), QStringLiteral("冬月初一"));
    EXPECT_EQ(GetLunarDateText(true, QDate(1933, 7, 23)), QStringLiteral("六月初一"));
    EXPECT_EQ(GetLunarDateText(true, QDate(1978, 9, 3)), QStringLiteral("八月初一"));
}

TEST(LunarCalendar, Texts)
{
    // The cases stand where the wording changes: day 10 is 初十, 11 is 十一, 20 is 二十, 21 is 廿一 and 30
    // is 三十. Months 11 and 12 have names of their own in the long form and plain numbers in the
    // short one.
    const struct { QDate date; const char16_t *longText; const char16_t *shortText; } cases[] = {
        {{2023, 2, 20}, u"二月初一", u"2-1"},
        {{2023, 3, 22}, u"闰二初一", u"2-1"},
        {{2023, 4, 19}, u"闰二廿九", u"2-29"},
        {{2024, 2, 9}, u"蜡月三十", u"12-30"},
        {{2024, 2, 10}, u"一月初一", u"1-1"},
        {{2024, 12, 30}, u"冬月三十", u"11-30"},
        {{2024, 2, 19}, u"一月初十", u"1-10"},
        {{2024, 2, 20}, u"一月十一", u"1-11"},
        {{2024, 2, 29}, u"一月二十", u"1-20"},
        {{2024, 3, 1}, u"一月廿一", u"1-21"},
        {{2024, 11, 10}, u"十月初十", u"10-10"},
    };
    for (const auto &c : cases) {
        const std::string name = c.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(GetLunarDateText(true, c.date), QString::fromUtf16(c.longText)) << name;
        EXPECT_EQ(GetLunarDateText(false, c.date), QString::fromUtf16(c.shortText)) << name;
    }
    // The first day of a leap month: the long text puts 闰 in front and drops 月, while the short
    // one equals that of the ordinary second month.
    const QDate leapDay(2023, 3, 22);
    EXPECT_EQ(GetLunarMonthText(true, leapDay), QStringLiteral("闰二"));
    EXPECT_EQ(GetLunarMonthText(false, leapDay), QStringLiteral("2"));
    EXPECT_EQ(GetLunarDayText(true, leapDay), QStringLiteral("初一"));
    EXPECT_EQ(GetLunarDayText(false, leapDay), QStringLiteral("1"));
    EXPECT_EQ(GetLunarMonthText(true, QDate(2024, 12, 30)), QStringLiteral("冬月"));
}

TEST(LunarCalendar, DatesOutsideTheTableHaveNoLunarDate)
{
    // The first and last days of the range do have a value, so the zeros expected below begin
    // exactly one day outside it.
    ASSERT_NE(GetLunarDate(QDate(1901, 1, 1)), 0);
    ASSERT_NE(GetLunarDate(QDate(2050, 12, 31)), 0);
    // 30 February makes an invalid QDate, while the distant years are valid dates whose table
    // index would lie far outside the array.
    const struct { const char *name; QDate date; } cases[] = {
        {"1900-12-31", {1900, 12, 31}}, {"2051-01-01", {2051, 1, 1}},
        {"invalid", {}},                {"2023-02-30", {2023, 2, 30}},
        {"year 1", {1, 1, 1}},          {"year -4713", {-4713, 1, 2}},
        {"year 9999", {9999, 12, 31}},  {"year 2100", {2100, 6, 1}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(GetLunarDate(c.date), 0) << c.name;
        // Both forms must be empty, so that a value of 0 never shows as a text such as "0-0".
        for (bool longText : {true, false}) {
            EXPECT_TRUE(GetLunarDateText(longText, c.date).isEmpty()) << c.name;
            EXPECT_TRUE(GetLunarMonthText(longText, c.date).isEmpty()) << c.name;
            EXPECT_TRUE(GetLunarDayText(longText, c.date).isEmpty()) << c.name;
        }
    }
}

} // namespace lunarcalendar_test
