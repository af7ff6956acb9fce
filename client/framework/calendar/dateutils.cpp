// Gregorian date arithmetic: day of year, leap years, adding weeks and months.
#include "client/framework/calendar/dateutils.h"

#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zelkor::client {

namespace {

constexpr std::int64_t kMsecsPerDay = 24 * 60 * 60 * 1000;
// Counts of days or months far beyond any real use, small enough that the
// arithmetic below cannot overflow: larger counts are refused as bad input.
constexpr double kMaxCount = 1e9;

bool usableCount(double count)
{
    return std::isfinite(count) && std::fabs(count) <= kMaxCount;
}

// The date and time moved by a number of days (fractions allowed) on the wall
// clock, the time zone of the input kept.
QDateTime shiftWallClock(const QDateTime &dateTime, double days)
{
    if (!dateTime.isValid() || !usableCount(days))
        return {};
    const std::int64_t msecs = dateTime.time().msecsSinceStartOfDay()
                               + std::llround(days * double(kMsecsPerDay));
    // Floor division, so that a negative shift lands on the earlier day.
    std::int64_t dayShift = msecs / kMsecsPerDay;
    std::int64_t msecsOfDay = msecs % kMsecsPerDay;
    if (msecsOfDay < 0) {
        msecsOfDay += kMsecsPerDay;
        --dayShift;
    }
    const QDate date = dateTime.date().addDays(dayShift);
    if (!date.isValid())
        return {};
    QDateTime result = dateTime;
    result.setDate(date);
    result.setTime(QTime::fromMSecsSinceStartOfDay(int(msecsOfDay)));
    return result;
}

// Year and month after adding whole months to a month number 1..12.
void stepMonths(std::int64_t &year, std::int64_t &month, std::int64_t whole)
{
    const std::int64_t n = month + whole;
    if (n > 12) {
        year += (n - 1) / 12;
        month = n % 12 == 0 ? 12 : n % 12;
    } else if (n < 1) {
        year += n / 12 - 1;
        month = 12 - (-n % 12);
    } else {
        month = n;
    }
}

} // namespace

int GetDayOfYear(const QDate &date)
{
    return date.isValid() ? date.dayOfYear() : 0;
}

bool YearIsLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

QDateTime AddWeeks(const QDateTime &date, double count)
{
    return shiftWallClock(date, 7.0 * count);
}

QDateTime AddMonths(const QDateTime &date, double count)
{
    if (!date.isValid() || !usableCount(count))
        return {};
    const double whole = std::trunc(count);
    std::int64_t year = date.date().year();
    std::int64_t month = date.date().month();
    stepMonths(year, month, std::int64_t(whole));
    const int day = std::min(date.date().day(), QDate(int(year), int(month), 1).daysInMonth());
    const QDate stepped(int(year), int(month), day);
    if (!stepped.isValid())
        return {};
    QDateTime result = date;
    result.setDate(stepped);
    return shiftWallClock(result, 30.0 * (count - whole));
}

} // namespace zelkor::client
