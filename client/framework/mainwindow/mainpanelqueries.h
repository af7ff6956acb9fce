#pragma once
// The statements behind the main window's right-hand panel and its birthday
// count. Each value goes in through the quoting helpers; ids are integers.
// The due reminders have their own builder (reminderduequery.h), which the
// reminder pop-up shares.

#include <QDate>
#include <QDateTime>
#include <QString>

namespace zelkor::client {

// Announcements valid at now, in state 0, for everybody (type 0 or none) or
// for the department (type 1).
QString BuildAnnouncementQuery(int deptId, const QDateTime &now);
// The operator's open office-log rows (to-dos), with the suggestion or bug
// they belong to in EXTEXT1 and EXTEXT2.
QString BuildToDoQuery(int operId);
// The operator's unread, not deleted short messages, one row per receiver row.
QString BuildUnreadMessageQuery(int operId);

// The three windows of the birthday count.
enum class BirthdayWindow { Today, Tomorrow, NextSevenDays };
// Count (column nCount) of the customer contacts whose solar or lunar birthday
// falls in the window counted from today; visibility is the customer
// visibility text appended as it stands (empty: every customer).
QString BuildBirthdayCountQuery(BirthdayWindow window, const QDate &today, const QString &visibility);
// The contacts of the same window with their customer's name (today's also
// with the contact's and the customer's ids), for the birthday list.
QString BuildBirthdayListQuery(BirthdayWindow window, const QDate &today, const QString &visibility);

} // namespace zelkor::client
