// The week subject.
#include "client/framework/calendar/weeksubject.h"

namespace zelkor::client {

// Moves to the Thursday of day's week and takes year, month and number from it: Wednesday 31
// January 2024 gives 1 February, 2024年02月第1周.
QString WeekSubject(const QDate &day, const QString &suffix)
{
    const QDate thursday = day.addDays(4 - day.dayOfWeek());
    // Days 1..7 give week 1, 8..14 week 2, and 29..31 week 5.
    const int week = (thursday.day() - 1) / 7 + 1;
    return QStringLiteral("%1年%2月第%3周")
               .arg(thursday.year(), 4, 10, QLatin1Char('0'))
               .arg(thursday.month(), 2, 10, QLatin1Char('0'))
               .arg(week)
        + suffix;
}

} // namespace zelkor::client
