#pragma once
// The Chinese lunisolar calendar for 1901..2050: lunar dates of Gregorian days
// and their texts, as the birthday reminders compare and show them.
//
// A lunar date value is month * 100 + day (101 .. 1230), negated inside a leap
// month (-201 is the first day of the leap second month). Dates outside
// 1901..2050 and invalid dates have the value 0 and empty texts.

#include <QDate>
#include <QString>

namespace zelkor::client {

int GetLunarDate(const QDate &date);

// Long: "二月", "冬月", "蜡月", or "闰二" inside a leap month. Short: "2" (no leap mark).
QString GetLunarMonthText(bool longText, const QDate &date);

// Long: "初一" .. "三十". Short: "1" .. "30".
QString GetLunarDayText(bool longText, const QDate &date);

// Long: "二月初一", "闰二初一". Short: "2-1" (a leap month reads as its ordinary month).
QString GetLunarDateText(bool longText, const QDate &date);

} // namespace zelkor::client
