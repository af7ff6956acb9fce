#pragma once
// The prefilled subject of a new suggestion: "yyyy年MM月第N周建议". Weeks run
// Monday to Sunday; a week belongs to the month that holds at least four of
// its days (the month of its Thursday) and is numbered within that month, so
// the text fits the account's suggestion mask "9999\年99\月第9\周建议".

#include <QDate>
#include <QString>

namespace zelkor::client {

QString SuggestionWeekSubject(const QDate &day);

} // namespace zelkor::client
