// The week subject of suggestions.
#include "client/collaboration/suggestweek.h"

namespace zelkor::client {

QString SuggestionWeekSubject(const QDate &day)
{
    // The week's Thursday decides the month: Sunday 2026-03-01 goes back to Thursday 02-26, and
    // (26 - 1) / 7 + 1 gives week 4.
    const QDate thursday = day.addDays(4 - day.dayOfWeek());
    const int week = (thursday.day() - 1) / 7 + 1;
    return QStringLiteral("%1年%2月第%3周建议")
        .arg(thursday.year(), 4, 10, QLatin1Char('0'))
        .arg(thursday.month(), 2, 10, QLatin1Char('0'))
        .arg(week);
}

} // namespace zelkor::client
