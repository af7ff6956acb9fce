// The due-reminder statement on the real database: a table of reminders and
// moments, the windows across midnight included; and the texts of the other
// panel statements.
#include "client/framework/testing/clientfixture.h"

#include "client/framework/data/globals.h"
#include "client/framework/calendar/lunarcalendar.h"
#include "client/framework/mainwindow/mainpanelqueries.h"
#include "client/framework/mainwindow/reminderduequery.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"

#include <gtest/gtest.h>

namespace reminderquery_test {

using zelkor::client::BuildDueReminderQuery;
using zelkor::client::testing::ClientFixture;
namespace data = zelkor::data;

QDateTime at(const char *text)
{
    return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QList<int> dueIds(int operId, const QDateTime &now)
{
    data::MemTable table;
    EXPECT_TRUE(zelkor::client::OpenTableBySQL(BuildDueReminderQuery(operId, now), &table))
        << BuildDueReminderQuery(operId, now).toStdString();
    QList<int> ids;
    for (int row = 0; row < table.rowCount(); ++row)
        ids << table.value(row, table.fieldIndex(QStringLiteral("ID"))).toInt();
    return ids;
}

TEST(DueReminders, WindowsOfThirtyMinutesAcrossMidnightOnTheRealDatabase)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    struct Row {
        int id, user, procState, isReminder;
        const char *dayType, *dayName, *dayTime;
    };
    // 2024-05-06 is a Monday.
    const Row rows[] = {
        {101, 1, 0, 1, "定时", nullptr, "2024-05-06 10:00:00"},
        {102, 1, 0, 1, "每天", nullptr, "2020-01-01 09:05:00"},
        {103, 1, 0, 1, "每天", nullptr, "2020-01-01 23:50:00"},
        {104, 1, 0, 1, "每天", nullptr, "2020-01-01 00:05:00"},
        {105, 1, 0, 1, "每周", "星期一", "2020-01-01 23:50:00"},
        {106, 1, 0, 1, "每周", "星期一", "2020-01-01 10:00:00"},
        {107, 1, 0, 1, "每月", "6号", "2020-01-01 10:00:00"},
        {108, 1, 0, 1, "每月", "5号", "2020-01-01 23:50:00"},
        {109, 1, 0, 1, "每年", "5月6日", "2020-05-06 10:00:00"},
        {110, 2, 0, 1, "定时", nullptr, "2024-05-06 10:00:00"},
        {111, 1, 1, 1, "定时", nullptr, "2024-05-06 10:00:00"},
        {112, 1, 0, 0, "定时", nullptr, "2024-05-06 10:00:00"},
        {113, 1, 0, 1, "每年", nullptr, "2020-02-29 15:00:00"},
        {114, 1, 0, 1, "每年", nullptr, "2025-05-06 10:00:00"},
        {115, 1, 0, 1, "每年", nullptr, "2020-05-05 23:50:00"},
    };
    for (const Row &r : rows)
        f.execOnAccount(QStringLiteral("INSERT INTO OFFICELOGINFO (ID, USERID, PROCSTATE, ISREMINDER, DAYTYPE, DAYNAME, "
                                       "DAYTIME, SUBJECT) VALUES (%1, %2, %3, %4, %5, %6, %7, 'R')")
                            .arg(r.id)
                            .arg(r.user)
                            .arg(r.procState)
                            .arg(r.isReminder)
                            .arg(data::QuotedStr(QString::fromUtf8(r.dayType)),
                                 r.dayName ? data::QuotedStr(QString::fromUtf8(r.dayName)) : QStringLiteral("NULL"),
                                 data::QuotedStr(QLatin1String(r.dayTime))));

    struct Case {
        const char *name;
        const char *now;
        QList<int> due;
    };
    const Case cases[] = {
        {"a one-off twenty minutes ago, a weekly, a monthly and a yearly of today", "2024-05-06 10:20:00",
         {101, 106, 107, 109}},
        {"the window's start is included", "2024-05-06 10:30:00", {101, 106, 107, 109}},
        {"thirty-one minutes later nothing is due", "2024-05-06 10:31:00", {}},
        {"before its time nothing is due", "2024-05-06 09:59:59", {}},
        {"times of day order as times: 9:05 lies in 08:50-09:20", "2024-05-06 09:20:00", {102}},
        {"at 00:10 the window 23:40-00:10 takes yesterday's late part", "2024-05-07 00:10:00", {103, 104, 105}},
        {"yesterday's weekday, day of the month and day of the year, not today's", "2024-05-06 00:10:00",
         {103, 104, 108, 115}},
        {"a yearly before midnight of its day", "2024-05-05 23:55:00", {103, 108, 115}},
        {"a yearly falls due every year from its first date on", "2025-05-06 10:20:00", {107, 109, 114}},
        {"29 February in a leap year", "2024-02-29 15:10:00", {113}},
        {"not on 28 February of a leap year", "2024-02-28 15:10:00", {}},
        {"on 28 February of a year without the 29th", "2023-02-28 15:10:00", {113}},
        {"and not on 1 March after it", "2023-03-01 15:10:00", {}},
        {"before midnight", "2024-05-06 23:55:00", {103, 105}},
        {"23:50 has left the window 23:55-00:25", "2024-05-07 00:25:00", {104}},
        {"the first second of the day", "2024-05-07 00:00:00", {103, 105}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dueIds(1, at(c.now)), c.due);
    }
    EXPECT_EQ(dueIds(2, at("2024-05-06 10:20:00")), QList<int>{110});
}

TEST(DueReminders, TheStatementQuotesItsValuesAndWritesTheOperatorAsANumber)
{
    const QString sql = BuildDueReminderQuery(7, at("2024-05-06 10:20:05"));
    EXPECT_TRUE(sql.contains(QStringLiteral("WHERE USERID = 7 And PROCSTATE = 0 And ISREMINDER = 1")));
    EXPECT_TRUE(sql.contains(QStringLiteral("DAYTIME <= '2024-05-06 10:20:05' And DAYTIME >= '2024-05-06 09:50:05'")));
    EXPECT_TRUE(sql.contains(QStringLiteral("DAYNAME = '星期一'")));
    EXPECT_TRUE(sql.contains(QStringLiteral("DAYNAME = '6号'")));
    EXPECT_TRUE(sql.contains(QStringLiteral(">= TIME '09:50:05'")));
    EXPECT_TRUE(sql.contains(QStringLiteral("<= TIME '10:20:05'")));
    EXPECT_FALSE(sql.contains(QStringLiteral("星期日")));     // yesterday matters only across midnight
    const QString late = BuildDueReminderQuery(7, at("2024-05-06 00:10:00"));
    EXPECT_TRUE(late.contains(QStringLiteral("DAYNAME = '星期日'")));
    EXPECT_TRUE(late.contains(QStringLiteral("DAYNAME = '5号'")));
    EXPECT_TRUE(late.contains(QStringLiteral(">= TIME '23:40:00'")));
}

TEST(DueReminders, DayNamesAsTheReminderDialogStoresThem)
{
    const char *names[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    for (int i = 0; i < 7; ++i) {
        const QDate day = QDate(2024, 5, 5).addDays(i);  // a Sunday first
        EXPECT_EQ(zelkor::client::ReminderWeekdayName(day), QString::fromUtf8(names[i]));
    }
    EXPECT_EQ(zelkor::client::ReminderMonthdayName(QDate(2024, 5, 6)), QStringLiteral("6号"));
    EXPECT_EQ(zelkor::client::ReminderMonthdayName(QDate(2024, 5, 31)), QStringLiteral("31号"));
}

TEST(PanelQueries, ValuesAreQuotedAndIdsAreNumbers)
{
    const QString announcements = zelkor::client::BuildAnnouncementQuery(7, at("2024-05-06 10:20:00"));
    EXPECT_EQ(announcements,
              QStringLiteral(" SELECT ANNID, SUBJECT FROM ANNOUNCEINFO  WHERE STARTTIME<= '2024-05-06 10:20:00'"
                             " And ENDTIME>= '2024-05-06 10:20:00' And ANNSTATE = 0 And ((ANNTYPE = 0) Or (ANNTYPE Is Null)"
                             " Or (ANNTYPE = 1 And ANNDEPT = 7 )) ORDER BY ANNID "));
    EXPECT_TRUE(zelkor::client::BuildToDoQuery(12).contains(QStringLiteral("PROCSTATE = 0 And USERID = 12 ORDER BY ID")));
    EXPECT_TRUE(zelkor::client::BuildUnreadMessageQuery(12).contains(
        QStringLiteral("S.ISDELETE = 0 And R.ISREAD = 0 And R.RECVUSER = 12 ORDER BY R.ID")));
}

TEST(PanelQueries, BirthdayCountsCompareMonthAndDayTexts)
{
    using zelkor::client::BirthdayWindow;
    const QDate today(2024, 5, 6);
    const QString lunarToday = zelkor::client::GetLunarDateText(false, today);
    const QString todaySql = zelkor::client::BuildBirthdayCountQuery(BirthdayWindow::Today, today, QString());
    EXPECT_TRUE(todaySql.contains(QStringLiteral("Extract(Day From U.BIRTHDATE)) = '5-6' Or")));
    EXPECT_TRUE(todaySql.contains(QStringLiteral("Extract(Day From U.BIRTHDAY)) = '%1') ").arg(lunarToday)));
    EXPECT_TRUE(todaySql.endsWith(QStringLiteral(" And    U.USERTYPE = 3")));
    const QString tomorrow = zelkor::client::BuildBirthdayCountQuery(BirthdayWindow::Tomorrow, today, QString());
    EXPECT_TRUE(tomorrow.contains(QStringLiteral("= '5-7'")));
    const QString week =
        zelkor::client::BuildBirthdayCountQuery(BirthdayWindow::NextSevenDays, today, QStringLiteral(" And (C.X = 1)"));
    EXPECT_TRUE(week.contains(QStringLiteral("In ('5-7','5-8','5-9','5-10','5-11','5-12','5-13') ")));
    EXPECT_FALSE(week.contains(QStringLiteral("'5-6'")));
    EXPECT_TRUE(week.endsWith(QStringLiteral(" And    U.USERTYPE = 3 And (C.X = 1)")));
    EXPECT_EQ(week.count(QLatin1Char('(')), week.count(QLatin1Char(')')));
}

} // namespace reminderquery_test
