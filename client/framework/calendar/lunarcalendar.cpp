// Decoding of the lunar year table into lunar date values and their texts.
#include "client/framework/calendar/lunarcalendar.h"

#include "client/framework/calendar/lunaryeartable.h"

#include <cstdlib>

namespace zelkor::client {

namespace {

const LunarYearRow *lunarRowOf(int year)
{
    if (year < kLunarFirstYear || year > kLunarLastYear)
        return nullptr;
    return &kLunarYearTable[static_cast<std::size_t>(year - kLunarFirstYear)];
}

int lunarSlotLength(const LunarYearRow &row, int slot)
{
    const unsigned mask = (unsigned(row[1]) << 8) | row[2];
    return (mask >> (15 - slot)) & 1u ? 30 : 29;
}

// The leap month follows the month of the row's leap byte and carries that
// number negated; otherwise the months count on from 1 after 12.
int nextLunarMonth(int month, int leapAfter)
{
    if (month == leapAfter)
        return -leapAfter;
    const int next = std::abs(month) + 1;
    return next == 13 ? 1 : next;
}

int encodeLunarDate(int month, int day)
{
    return month > 0 ? month * 100 + day : month * 100 - day;
}

// Slot 0 is the month in progress on 1 January; the row cannot tell whether it
// is a leap month, the previous year's last day can.
bool yearBeginsInLeapMonth(int year)
{
    return year > kLunarFirstYear && GetLunarDate(QDate(year - 1, 12, 31)) < 0;
}

QString longLunarMonthName(int month)
{
    static const char16_t *const names[12] = {u"一", u"二", u"三", u"四", u"五", u"六",
                                              u"七", u"八", u"九", u"十", u"冬", u"蜡"};
    return QString::fromUtf16(names[month - 1]);
}

QString longLunarDayName(int day)
{
    static const char16_t *const names[30] = {
        u"初一", u"初二", u"初三", u"初四", u"初五", u"初六", u"初七", u"初八", u"初九", u"初十",
        u"十一", u"十二", u"十三", u"十四", u"十五", u"十六", u"十七", u"十八", u"十九", u"二十",
        u"廿一", u"廿二", u"廿三", u"廿四", u"廿五", u"廿六", u"廿七", u"廿八", u"廿九", u"三十"};
    return QString::fromUtf16(names[day - 1]);
}

// The texts of a lunar date value; 0 (no date) gives empty texts.
QString lunarMonthText(bool longText, int lunarDate)
{
    const int month = lunarDate / 100;
    if (month == 0)
        return {};
    if (!longText)
        return QString::number(std::abs(month));
    if (month < 0)
        return QStringLiteral("闰") + longLunarMonthName(-month);
    return longLunarMonthName(month) + QStringLiteral("月");
}

QString lunarDayText(bool longText, int lunarDate)
{
    const int day = std::abs(lunarDate) % 100;
    if (day == 0)
        return {};
    return longText ? longLunarDayName(day) : QString::number(day);
}

} // namespace

int GetLunarDate(const QDate &date)
{
    if (!date.isValid())
        return 0;
    const LunarYearRow *row = lunarRowOf(date.year());
    if (!row)
        return 0;

    const int firstMonth = ((*row)[0] & 0x80) ? 12 : 11;
    const int firstDay = (*row)[0] & 0x7F;
    const int leapAfter = (*row)[3];
    const int offset = date.dayOfYear() - 1;

    int passed = lunarSlotLength(*row, 0) - firstDay; // days of the year in slot 0, after 1 January
    if (offset <= passed) {
        const int month = yearBeginsInLeapMonth(date.year()) ? -firstMonth : firstMonth;
        return encodeLunarDate(month, firstDay + offset);
    }
    int month = firstMonth;
    for (int slot = 1; slot < kLunarSlotCount; ++slot) {
        month = nextLunarMonth(month, leapAfter);
        const int length = lunarSlotLength(*row, slot);
        if (offset <= passed + length)
            return encodeLunarDate(month, offset - passed);
        passed += length;
    }
    return 0; // a row too short for its year: no date rather than a read past the row
}

QString GetLunarMonthText(bool longText, const QDate &date)
{
    return lunarMonthText(longText, GetLunarDate(date));
}

QString GetLunarDayText(bool longText, const QDate &date)
{
    return lunarDayText(longText, GetLunarDate(date));
}

QString GetLunarDateText(bool longText, const QDate &date)
{
    const int lunarDate = GetLunarDate(date);
    if (lunarDate == 0)
        return {};
    const QString separator = longText ? QString() : QStringLiteral("-");
    return lunarMonthText(longText, lunarDate) + separator + lunarDayText(longText, lunarDate);
}

} // namespace zelkor::client
