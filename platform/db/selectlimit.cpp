// `first n` for SELECT statements.
#include "platform/db/selectlimit.h"

#include <QRegularExpression>

namespace zelkor::db {

QString SelectLimit::withFirst(const QString &select, int n)
{
    if (n < 0)
        return select;
    // Leading blanks and comments, then the first keyword and what follows it.
    static const QRegularExpression head(
        QStringLiteral("^((?:\\s+|--[^\\n]*(?:\\n|$)|/\\*.*?\\*/)*)(select)\\b(\\s*)(first|skip)?\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = head.match(select);
    const QString first = QStringLiteral("first %1").arg(n);
    // "select a from t" with n = 5 becomes "select first 5 a from t". The word boundary keeps a
    // column such as firstname from passing for FIRST.
    if (match.hasMatch() && match.captured(4).isEmpty()) {
        QString limited = select;
        limited.insert(match.capturedEnd(2), QLatin1Char(' ') + first);
        return limited;
    }
    QString inner = select.trimmed();
    // A semicolon cannot stand inside the parentheses.
    while (inner.endsWith(QLatin1Char(';')))
        inner.chop(1);
    // The newline before the closing parenthesis keeps a trailing -- comment from swallowing it.
    return QStringLiteral("select %1 * from (\n%2\n)").arg(first, inner);
}

} // namespace zelkor::db
