#pragma once
// The one place where SQL literals are written: every piece of code that puts a
// value into SQL text goes through these helpers (or binds a parameter).

#include <QDateTime>
#include <QString>

namespace zelkor::data {

// 'text' with every single quote inside doubled.
QString QuotedStr(const QString &text);

// A time as the system writes it into SQL and text-time columns: yyyy-mm-dd hh:mm:ss.
QString SqlDateTimeText(const QDateTime &time);

// The same, quoted as an SQL literal: 'yyyy-mm-dd hh:mm:ss'.
QString SqlDateTime(const QDateTime &time);

} // namespace zelkor::data
