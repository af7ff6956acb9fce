#pragma once
// The prefilled subject of a new suggestion: the week subject with "建议"
// ("yyyy年MM月第N周建议"), fitting the account's suggestion mask
// "9999\年99\月第9\周建议".

#include "client/framework/calendar/weeksubject.h"

namespace zelkor::client {

inline QString SuggestionWeekSubject(const QDate &day)
{
    return WeekSubject(day, QStringLiteral("建议"));
}

} // namespace zelkor::client
