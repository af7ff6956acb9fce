// The statement of the due reminders.
#include "client/framework/mainwindow/reminderduequery.h"

#include "platform/data/sqltext.h"

namespace zelkor::client {

namespace {
constexpr int kSecondsPerDay = 24 * 3600;

// DAYTIME's time of day against a bound of the window, as a TIME literal: a
// short text the database compares at once.
int secondsOfDay(const QTime &time)
{
    return time.hour() * 3600 + time.minute() * 60 + time.second();
}

QString timeLiteral(int seconds)
{
    return QStringLiteral("TIME '%1'").arg(QTime(0, 0).addSecs(seconds).toString(QStringLiteral("HH:mm:ss")));
}

QString notBefore(int seconds)
{
    return QStringLiteral("CAST(DAYTIME AS TIME) >= %1").arg(timeLiteral(seconds));
}

QString notAfter(int seconds)
{
    return QStringLiteral("CAST(DAYTIME AS TIME) <= %1").arg(timeLiteral(seconds));
}

// The repeating kinds: a day condition (empty for daily reminders) with the
// time-of-day window; across midnight, yesterday's day with the late part and
// today's with the early part.
QString repeatingCondition(const QString &dayType, const QString &dayToday, const QString &dayYesterday,
                           int fromSeconds, int toSeconds)
{
    const QString kind = QStringLiteral("DAYTYPE = ") + data::QuotedStr(dayType);
    const auto onDay = [](const QString &day) { return day.isEmpty() ? QString() : QStringLiteral(" And ") + day; };
    if (fromSeconds >= 0)
        return QStringLiteral("(%1%2 And %3 And %4)")
            .arg(kind, onDay(dayToday), notBefore(fromSeconds), notAfter(toSeconds));
    return QStringLiteral("(%1 And ((%2%3) Or (%4%5)))")
        .arg(kind, notBefore(fromSeconds + kSecondsPerDay), onDay(dayYesterday), notAfter(toSeconds),
             onDay(dayToday));
}

QString dayNameIs(const QString &name)
{
    return QStringLiteral("DAYNAME = ") + data::QuotedStr(name);
}

// A yearly reminder's day on a date: DAYTIME's month and day are the date's
// (29 February on 28 February of a year without it), and its first date has come.
QString yearlyDayIs(const QDate &date)
{
    const bool leapDayToo = date.month() == 2 && date.day() == 28 && !QDate::isLeapYear(date.year());
    const QString day = leapDayToo ? QStringLiteral("EXTRACT(DAY FROM DAYTIME) IN (28, 29)")
                                   : QStringLiteral("EXTRACT(DAY FROM DAYTIME) = %1").arg(date.day());
    return QStringLiteral("EXTRACT(MONTH FROM DAYTIME) = %1 And %2 And CAST(DAYTIME AS DATE) <= DATE '%3'")
        .arg(date.month())
        .arg(day, date.toString(QStringLiteral("yyyy-MM-dd")));
}
} // namespace

QString ReminderWeekdayName(const QDate &date)
{
    static const QString names[] = {QStringLiteral("星期日"), QStringLiteral("星期一"), QStringLiteral("星期二"),
                                     QStringLiteral("星期三"), QStringLiteral("星期四"), QStringLiteral("星期五"),
                                     QStringLiteral("星期六")};
    return names[date.dayOfWeek() % 7];
}

QString ReminderMonthdayName(const QDate &date)
{
    return QString::number(date.day()) + QStringLiteral("号");
}

QString BuildDueReminderQuery(int operId, const QDateTime &now)
{
    const QDateTime past = now.addSecs(-kReminderWindowMinutes * 60);
    const int to = secondsOfDay(now.time());
    const int from = to - kReminderWindowMinutes * 60;  // negative when the window crosses midnight
    const QDate today = now.date();
    const QDate yesterday = today.addDays(-1);

    QString sql = QStringLiteral(" SELECT ID, SUBJECT FROM OFFICELOGINFO  WHERE USERID = %1"
                                 " And PROCSTATE = 0 And ISREMINDER = 1 And (")
                      .arg(operId);
    sql += QStringLiteral("(DAYTYPE = %1 And DAYTIME <= %2 And DAYTIME >= %3)")
               .arg(data::QuotedStr(QStringLiteral("定时")), data::SqlDateTime(now), data::SqlDateTime(past));
    sql += QStringLiteral(" Or ") + repeatingCondition(QStringLiteral("每天"), QString(), QString(), from, to);
    sql += QStringLiteral(" Or ") + repeatingCondition(QStringLiteral("每周"), dayNameIs(ReminderWeekdayName(today)),
                                                         dayNameIs(ReminderWeekdayName(yesterday)), from, to);
    sql += QStringLiteral(" Or ") + repeatingCondition(QStringLiteral("每月"), dayNameIs(ReminderMonthdayName(today)),
                                                         dayNameIs(ReminderMonthdayName(yesterday)), from, to);
    sql += QStringLiteral(" Or ") + repeatingCondition(QStringLiteral("每年"), yearlyDayIs(today),
                                                         yearlyDayIs(yesterday), from, to);
    // Sorted after the employee's reminder rows were found by their index:
    // ordering along the key's index would walk every row of the table.
    sql += QStringLiteral(") ORDER BY ID + 0");
    return sql;
}

} // namespace zelkor::client
