// Day of year, leap years, and adding (fractional) weeks and months.
#include "client/framework/calendar/dateutils.h"

#include <gtest/gtest.h>

#include <QTime>

#include <limits>

namespace dateutils_test {

using zelkor::client::AddMonths;
using zelkor::client::AddWeeks;

// Checks the day-of-year, leap-year, month and week functions against tables of fixed dates. The
// helper at builds the date-times and text names a failing case. The last test turns to input that
// has no answer, where the result must be an invalid date-time and not some wrong date.
QDateTime at(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hh, mm, ss));
}

// An invalid QDateTime formats as an empty string, so it gets a word that shows in the failure
// message.
std::string text(const QDateTime &dt)
{
    return dt.isValid() ? dt.toString(Qt::ISODate).toStdString() : std::string("invalid");
}

TEST(DateUtils, DayOfYear)
{
    // The leap day shifts the days after it by one: 1 March is day 60 in 2023 and 1900 but day 61
    // in 2024 and 2000.
    const struct { QDate date; int day; } cases[] = {
        {{2024, 1, 1}, 1},   {{2024, 2, 29}, 60},  {{2024, 3, 1}, 61},
        {{2023, 3, 1}, 60},  {{2024, 12, 31}, 366}, {{2023, 12, 31}, 365},
        {{1900, 3, 1}, 60},  {{2000, 3, 1}, 61},
    };
    for (const auto &c : cases)
        EXPECT_EQ(zelkor::client::GetDayOfYear(c.date), c.day) << c.date.toString(Qt::ISODate).toStdString();
    // Days count from 1, so 0 cannot be mistaken for a real day.
    EXPECT_EQ(zelkor::client::GetDayOfYear(QDate()), 0);
}

TEST(DateUtils, YearIsLeap)
{
    // A century year is leap when 400 divides it: 1600 and 2000 are, 1900 and 2100 are not.
    const struct { int year; bool leap; } cases[] = {
        {2024, true}, {2000, true}, {1600, true}, {2023, false}, {1900, false}, {2100, false}, {1901, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(zelkor::client::YearIsLeap(c.year), c.leap) << c.year;
}

TEST(DateUtils, AddMonths)
{
    // Whole months move first, with the day clamped to the month's length, and the fraction
    // follows as part of 30 days. So 10 May less 1.5 is 10 April less 15 days, 26 March; the other
    // order would give 25 March. A hundredth of a month is 7 hours 12 minutes, which takes 20:00
    // to 03:12 the next day.
    const struct { QDateTime from; double count; QDateTime to; } cases[] = {
        {at(2024, 1, 31), 1, at(2024, 2, 29)},
        {at(2023, 1, 31), 1, at(2023, 2, 28)},
        {at(2024, 3, 31), 1, at(2024, 4, 30)},
        {at(2024, 1, 15), -1, at(2023, 12, 15)},
        {at(2024, 5, 10), 1.5, at(2024, 6, 25)},
        {at(2024, 2, 29), 12, at(2025, 2, 28)},
        {at(2024, 5, 10), 0, at(2024, 5, 10)},
        {at(2024, 1, 10), 11, at(2024, 12, 10)},
        {at(2024, 1, 10), 12, at(2025, 1, 10)},
        {at(2024, 1, 10), 23, at(2025, 12, 10)},
        {at(2024, 1, 10), 24, at(2026, 1, 10)},
        {at(2024, 1, 10), -12, at(2023, 1, 10)},
        {at(2024, 1, 10), -13, at(2022, 12, 10)},
        {at(2024, 3, 31), -1, at(2024, 2, 29)},
        {at(2024, 8, 31), -2, at(2024, 6, 30)},
        // The time of day is kept, and a fraction of a month is 30 days.
        {at(2024, 5, 10, 13, 45, 30), 1.5, at(2024, 6, 25, 13, 45, 30)},
        {at(2024, 5, 10), -1.5, at(2024, 3, 26)},
        {at(2024, 5, 10), 0.5, at(2024, 5, 25)},
        {at(2024, 5, 10, 20), 0.01, at(2024, 5, 11, 3, 12)},
        {at(2024, 5, 10, 4), -0.01, at(2024, 5, 9, 20, 48)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AddMonths(c.from, c.count), c.to) << text(c.from) << " + " << c.count;
}

TEST(DateUtils, AddWeeks)
{
    // A fraction of a week is exact time: 0.5 is 84 hours, so midnight on 1 January becomes noon
    // on the 4th, and -0.25 is 42 hours back, to 06:00 on 30 December.
    const struct { QDateTime from; double count; QDateTime to; } cases[] = {
        {at(2024, 2, 26), 1, at(2024, 3, 4)},
        {at(2024, 1, 1), 0.5, at(2024, 1, 4, 12)},
        {at(2024, 1, 1, 9, 30), -2, at(2023, 12, 18, 9, 30)},
        {at(2023, 12, 28, 18), 1, at(2024, 1, 4, 18)},
        {at(2024, 1, 1), -0.25, at(2023, 12, 30, 6)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AddWeeks(c.from, c.count), c.to) << text(c.from) << " + " << c.count;
}

TEST(DateUtils, BadInputGivesInvalidDate)
{
    // Ordinary input must give a valid result, so that the invalid ones below come from the bad
    // input.
    ASSERT_TRUE(AddMonths(at(2024, 1, 1), 1).isValid());
    ASSERT_TRUE(AddWeeks(at(2024, 1, 1), 1).isValid());
    const double inf = std::numeric_limits<double>::infinity();
    // A count of 0 must not turn an invalid date into a valid one. 1e300 is finite, so a test for
    // infinity alone would let it through to a conversion no integer type can hold.
    const struct { const char *name; QDateTime from; double count; } cases[] = {
        {"invalid date", QDateTime(), 1},
        {"invalid date, no count", QDateTime(), 0},
        {"nan", at(2024, 1, 1), std::numeric_limits<double>::quiet_NaN()},
        {"infinity", at(2024, 1, 1), inf},
        {"minus infinity", at(2024, 1, 1), -inf},
        {"huge", at(2024, 1, 1), 1e300},
        {"huge negative", at(2024, 1, 1), -1e300},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(AddMonths(c.from, c.count).isValid()) << c.name;
        EXPECT_FALSE(AddWeeks(c.from, c.count).isValid()) << c.name;
    }
}

} // namespace dateutils_test
