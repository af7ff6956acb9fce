// The where text of the customer list.
#include "client/customers/clientlistquery.h"

#include "platform/data/sqltext.h"

namespace zelkor::client {

namespace {

// Composes the customer list's condition from category, search text, visibility and creation
// dates. ClientCategoryText and ClientSearchText return an empty string when they have nothing to
// ask, and BuildClientListWhere joins what is left. Both pass the user's values through this
// escaping, which puts a backslash before %, _ and the backslash itself and reports whether an
// Escape clause must follow. The texts expect the customer table under the alias C.
QString escapedForLike(const QString &text, bool *escaped)
{
    QString out;
    out.reserve(text.size());
    *escaped = false;
    for (const QChar ch : text) {
        if (ch == u'%' || ch == u'_' || ch == u'\\') {
            out += u'\\';
            *escaped = true;
        }
        out += ch;
    }
    return out;
}

} // namespace

QString ClientCategoryColumn(const QString &kind)
{
    if (kind == QStringLiteral("地区编码"))
        return QStringLiteral("REGION");
    if (kind == QStringLiteral("客户分类"))
        return QStringLiteral("CLIENTTYPE");
    if (kind == QStringLiteral("客户来源"))
        return QStringLiteral("CLIENTSOURCE");
    if (kind == QStringLiteral("行业分类"))
        return QStringLiteral("TRADETYPE");
    // An unknown kind has no column, which ClientCategoryText takes as no category condition.
    return QString();
}

// The text 50% becomes '%50\%%' Escape '\', so only the outer percent signs act as wildcards.
QString ClientLikePattern(const QString &text)
{
    bool escaped = false;
    const QString body = escapedForLike(text, &escaped);
    const QString literal = data::QuotedStr(QLatin1Char('%') + body + QLatin1Char('%'));
    return escaped ? literal + QStringLiteral(" Escape '\\'") : literal;
}

QString ClientCategoryText(const QString &code, const QString &kind)
{
    const QString column = ClientCategoryColumn(kind);
    if (column.isEmpty())
        return QString();
    // A child code begins with its parent's code: the pattern takes the whole subtree.
    bool escaped = false;
    // The code A_1 gives the pattern 'A\_1%': it finds A_1 and A_102, but not AB1.
    const QString body = escapedForLike(code, &escaped);
    QString text = QStringLiteral(" C.") + column + QStringLiteral(" Like ") + data::QuotedStr(body + QLatin1Char('%'));
    if (escaped)
        text += QStringLiteral(" Escape '\\'");
    return text;
}

QString ClientSearchText(const QString &column, const QString &value)
{
    const QString typed = value.trimmed();
    if (column.isEmpty() || typed.isEmpty())
        return QString();
    return QStringLiteral("C.") + column + QStringLiteral(" Like ") + ClientLikePattern(typed);
}

QString BuildClientListWhere(const ClientListQuery &query, const ClientVisibility &visibility)
{
    const QString c1 = ClientCategoryText(query.code, query.kind);
    const QString c2 = ClientSearchText(query.searchColumn, query.searchValue);
    // With one part empty, plain concatenation yields the other one, or nothing if both are empty.
    const QString c = !c1.isEmpty() && !c2.isEmpty() ? c1 + QStringLiteral(" And ") + c2 : c1 + c2;
    const QString &v = visibility.filter;
    const QString &g = visibility.grants;
    // And binds tighter than Or, so the visibility and the grants are bracketed together;
    // otherwise granted customers would appear regardless of category and search. Without such
    // conditions the outer brackets of the return do this against the date range.
    QString w;
    if (!c.isEmpty())
        w = g.isEmpty() ? c + QStringLiteral(" And ") + v : c + QStringLiteral("And (") + v + QStringLiteral(" Or ") + g + QLatin1Char(')');
    else
        w = g.isEmpty() ? v : v + QStringLiteral(" Or ") + g;
    // A range from 1 to 31 January asks for at least 1 January 00:00:00 and less than 1 February
    // 00:00:00.
    const QString f = query.from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    // Before the next day's start: the last day's last second has fractions.
    const QString t = query.to.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    return QLatin1Char('(') + w + QLatin1Char(')') + QStringLiteral(" And ( c.CREATEDATE >= ") + data::QuotedStr(f) +
           QStringLiteral(" And  c.CREATEDATE < ") + data::QuotedStr(t) + QLatin1Char(')');
}

} // namespace zelkor::client
