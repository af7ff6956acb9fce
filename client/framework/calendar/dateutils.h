#pragma once
// Gregorian date arithmetic shared by the deadline filters and date ranges.
//
// Weeks and months may be fractional, so they work on QDateTime and keep the
// time of day; the arithmetic is on the wall clock (a day is 24 hours even
// across a daylight-saving change). An invalid date, a count that is not a
// finite number or a result beyond QDate's range gives an invalid QDateTime.

#include <QDate>
#include <QDateTime>

namespace zelkor::client {

// Day number within the Gregorian year, 1 for 1 January; 0 for an invalid date.
int GetDayOfYear(const QDate &date);

// Divisible by 4 and not by 100, or divisible by 400.
bool YearIsLeap(int year);

// date + 7 * count days.
QDateTime AddWeeks(const QDateTime &date, double count);

// Whole months by the calendar (the day clamped to the new month's length),
// then 30 days for every whole month of the fraction: 2024-05-10 + 1.5 gives
// 2024-06-25.
QDateTime AddMonths(const QDateTime &date, double count);

} // namespace zelkor::client
