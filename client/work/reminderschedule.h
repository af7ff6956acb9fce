#pragma once
// The schedule of a reminder row of OFFICELOGINFO (DAYTYPE, DAYNAME,
// DAYTIME) as the office-log card and the set-reminder dialog show and write
// it: the kind words, the day items, and the time of day stored with a zero
// date part.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

namespace zelkor::client::work {

inline const QString kOnce = QStringLiteral("定时");
inline const QString kDaily = QStringLiteral("每天");
inline const QString kWeekly = QStringLiteral("每周");
inline const QString kMonthly = QStringLiteral("每月");
inline const QString kYearly = QStringLiteral("每年");

// "定时", "每天", "每周", "每月", "每年".
QStringList ReminderKinds();
// "星期一" … "星期日", Monday first.
QStringList WeekdayItems();
// "1号" … "31号".
QStringList MonthdayItems();
// A time of day as DAYTIME holds it for the daily, weekly and monthly kinds:
// the date part zero (1899-12-30), seconds dropped.
QDateTime TimeOfDayValue(const QTime &time);
// The kinds whose DAYTIME is a full date and time.
bool IsDatedKind(const QString &kind);
// The kinds whose DAYTIME is a time of day.
bool IsTimeOfDayKind(const QString &kind);

} // namespace zelkor::client::work
