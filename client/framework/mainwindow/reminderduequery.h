#pragma once
// The one statement that finds the reminders of an operator that are due now:
// the right-hand panel of the main window lists them and the reminder pop-up
// reads the same rows, so both agree on what "due" means.
//
// A reminder (an OFFICELOGINFO row with ISREMINDER 1 and PROCSTATE 0) is due
// when its moment lies in the last kReminderWindowMinutes minutes, both ends
// included: a one-off (定时) by its date and time, a daily one (每天) by its time
// of day, a weekly one (每周) by its weekday name and time of day, a monthly one
// (每月) by its day of the month ("5号") and time of day, a yearly one (每年) by
// the month and day of its stored date and its time of day, every year from
// that date on (one of 29 February on 28 February in a year without that
// day). Times of day are
// compared as TIME values, so 9:05 and 10:20 order as times do; a
// window that crosses midnight takes the part before midnight from yesterday
// (yesterday's weekday, day of the month, month and day for the weekly,
// monthly and yearly kinds).

#include <QDate>
#include <QDateTime>
#include <QString>

namespace zelkor::client {

inline constexpr int kReminderWindowMinutes = 30;

// SELECT ID, SUBJECT of the due reminders of the operator at the local time now.
QString BuildDueReminderQuery(int operId, const QDateTime &now);

// "星期日" .. "星期六", the names the reminder dialog stores in DAYNAME.
QString ReminderWeekdayName(const QDate &date);
// "5号": the day of the month as the reminder dialog stores it in DAYNAME.
QString ReminderMonthdayName(const QDate &date);

} // namespace zelkor::client
