// SQL literal helpers.
#include "platform/data/sqltext.h"

namespace zelkor::data {

// Builds SQL literals: a time is formatted to whole seconds and then quoted, and quoting turns
// it's into 'it''s'.
QString QuotedStr(const QString &text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QString SqlDateTimeText(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString SqlDateTime(const QDateTime &time)
{
    return QuotedStr(SqlDateTimeText(time));
}

} // namespace zelkor::data
