// Date-range presets: the ranges of the twelve combo items and the editors they set.
#include "client/framework/calendar/daterangepreset.h"

#include <QComboBox>
#include <QDateEdit>

namespace zelkor::client {

namespace {

// Turns the chosen item of a combo box into a first and last day, both included, and writes them
// into two date editors. SetDateRangeByPreset passes the item's index to DateRangeForPreset, which
// picks the range by these enum values. The values are item positions counted from 0, so their
// order must stay that of DateRangePresetTexts. An index without a preset yields no range, and the
// editors then keep their dates.
enum DateRangePreset {
    PresetToday,
    PresetYesterday,
    PresetThisWeek,
    PresetLastWeek,
    PresetThisMonth,
    PresetLastMonth,
    PresetThisYear,
    PresetLastYear,
    PresetLastSevenDays,
    PresetLastMonthSpan,
    PresetLastTwoMonths,
    PresetLastThreeMonths,
};

DateRange wholeMonthFrom(const QDate &firstDay)
{
    // From 1 February this goes to 1 March and back one day, giving 28 or 29 February as the year
    // requires; firstDay has to be the first of a month.
    return {firstDay, firstDay.addMonths(1).addDays(-1)};
}

DateRange wholeYearFrom(const QDate &firstDay)
{
    return {firstDay, firstDay.addYears(1).addDays(-1)};
}

// Monday to Sunday of the week `weeksBack` weeks before the current one. The
// week of a Sunday is the week that follows it (Sunday counts as day 0).
DateRange weekOf(const QDate &today, int weeksBack)
{
    const int w = today.dayOfWeek() % 7; // 0 Sunday, 1 Monday .. 6 Saturday
    // On a Wednesday w is 3 and the shift is -2 days. On a Sunday w is 0, so the shift is +1 for
    // the current week and -6 for the one before, which then ends today.
    const QDate monday = today.addDays(1 - w - 7 * weeksBack);
    return {monday, monday.addDays(6)};
}

} // namespace

QStringList DateRangePresetTexts()
{
    return {QStringLiteral("今天"),      QStringLiteral("昨天"),     QStringLiteral("本周"),
            QStringLiteral("上一周"),    QStringLiteral("本月"),     QStringLiteral("上一月"),
            QStringLiteral("本年"),      QStringLiteral("去年"),     QStringLiteral("最近7天"),
            QStringLiteral("最近1个月"), QStringLiteral("最近2个月"), QStringLiteral("最近3个月")};
}

std::optional<DateRange> DateRangeForPreset(int index, const QDate &today)
{
    if (!today.isValid())
        return std::nullopt;
    const QDate monthStart(today.year(), today.month(), 1);
    const QDate yearStart(today.year(), 1, 1);
    switch (index) {
    case PresetToday:
        return DateRange{today, today};
    case PresetYesterday:
        return DateRange{today.addDays(-1), today.addDays(-1)};
    case PresetThisWeek:
        return weekOf(today, 0);
    case PresetLastWeek:
        return weekOf(today, 1);
    case PresetThisMonth:
        return wholeMonthFrom(monthStart);
    case PresetLastMonth:
        return wholeMonthFrom(monthStart.addMonths(-1));
    case PresetThisYear:
        return wholeYearFrom(yearStart);
    case PresetLastYear:
        return wholeYearFrom(yearStart.addYears(-1));
    case PresetLastSevenDays:
        return DateRange{today.addDays(-7), today};
    case PresetLastMonthSpan:
    case PresetLastTwoMonths:
    case PresetLastThreeMonths: {
        // QDate::addMonths clamps to the end of a shorter month (03-31 back one is 02-29).
        const int monthsBack = index - PresetLastMonthSpan + 1;
        // Items 9, 10 and 11 give 1, 2 and 3 months, which relies on the three enum values being
        // consecutive.
        return DateRange{today.addMonths(-monthsBack), today};
    }
    default:
        return std::nullopt;
    }
}

void SetDateRangeByPreset(QComboBox *combo, QDateEdit *fromEdit, QDateEdit *toEdit)
{
    SetDateRangeByPreset(combo, fromEdit, toEdit, QDate::currentDate());
}

void SetDateRangeByPreset(QComboBox *combo, QDateEdit *fromEdit, QDateEdit *toEdit,
                          const QDate &today)
{
    if (!combo || !fromEdit || !toEdit)
        return;
    const std::optional<DateRange> range = DateRangeForPreset(combo->currentIndex(), today);
    if (!range)
        return;
    // Each setDate signals a change at once, so a slot on the first editor still sees the old end
    // date.
    fromEdit->setDate(range->from);
    toEdit->setDate(range->to);
}

} // namespace zelkor::client
