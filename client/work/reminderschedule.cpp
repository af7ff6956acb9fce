// The schedule of a reminder.
#include "client/work/reminderschedule.h"

namespace zelkor::client::work {

QStringList ReminderKinds()
{
    return {kOnce, kDaily, kWeekly, kMonthly, kYearly};
}

QStringList WeekdayItems()
{
    return {QStringLiteral("星期一"), QStringLiteral("星期二"), QStringLiteral("星期三"), QStringLiteral("星期四"),
            QStringLiteral("星期五"), QStringLiteral("星期六"), QStringLiteral("星期日")};
}

QStringList MonthdayItems()
{
    QStringList items;
    for (int day = 1; day <= 31; ++day)
        items << QString::number(day) + QStringLiteral("号");
    return items;
}

QDateTime TimeOfDayValue(const QTime &time)
{
    const QTime valid = time.isValid() ? time : QTime(0, 0);
    // The editors show hours and minutes: no second the user cannot see is stored.
    return QDateTime(QDate(1899, 12, 30), QTime(valid.hour(), valid.minute()));
}

bool IsDatedKind(const QString &kind)
{
    return kind == kOnce || kind == kYearly;
}

bool IsTimeOfDayKind(const QString &kind)
{
    return kind == kDaily || kind == kWeekly || kind == kMonthly;
}

} // namespace zelkor::client::work
