#pragma once
// The statements and filters of the short message windows. Every text value
// goes in through QuotedStr; ids are integers.

#include <QDate>
#include <QString>

namespace zelkor::client {

// Which lines the message list shows by their read mark: the radio group's index.
enum class ReadState { Unread = 0, All = 1, Read = 2 };

// The part of the message list's condition the server applies to SMSLIST:
// the lines the operator sent or received.
QString BuildMessageListWhere(int operId);
// The local filter of the list over those lines: the creation days (both
// inclusive), the read state, not deleted, and the search text anywhere in the
// content (trimmed; none when blank).
QString BuildMessageListFilter(const QDate &from, const QDate &to, ReadState state, const QString &search);

} // namespace zelkor::client
