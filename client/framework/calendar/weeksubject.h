#pragma once
// The subject of a week's plan, summary or suggestion: "yyyy年MM月第N周"
// followed by a suffix ("工作计划", "建议"). Weeks run Monday to Sunday; a week
// belongs to the month that holds its Thursday (at least four of its days) and
// is numbered within that month, so a week that starts in one month and has
// its Thursday in the next is that month's first week, and the subject fits
// the account's masks such as "9999\年99\月第9\周工作计划".

#include <QDate>
#include <QString>

namespace zelkor::client {

QString WeekSubject(const QDate &day, const QString &suffix);

} // namespace zelkor::client
