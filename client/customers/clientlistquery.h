#pragma once
// The where text of the customer list: the category of the selected tree
// node, the search column and value, the operator's visibility and the
// creation-date range, joined as the list's query step says. Typed text
// reaches the SQL only as a quoted literal.

#include "client/customers/clientvisibility.h"

#include <QDate>
#include <QString>

namespace zelkor::client {

struct ClientListQuery {
    QString code;          // the tree node's classification code
    QString kind;          // its kind: 地区编码, 客户分类, 客户来源, 行业分类; other kinds add nothing
    QString searchColumn;  // empty for "无"
    QString searchValue;
    QDate from, to;
};

// The column of CLIENTINFO a classification kind files customers by (REGION for
// 地区编码, CLIENTTYPE, CLIENTSOURCE, TRADETYPE); empty for another kind.
QString ClientCategoryColumn(const QString &kind);
// The literal of a Like pattern that finds the text anywhere: '%text%', the
// text quoted and its %, _ and backslash matched as they stand (then with
// " Escape '\'" after the literal).
QString ClientLikePattern(const QString &text);
// " C.REGION Like 'code%'" and the like; empty for another kind or no code.
QString ClientCategoryText(const QString &code, const QString &kind);
// "C.CLIENTNAME Like '%value%'"; empty without a column or with a blank value.
QString ClientSearchText(const QString &column, const QString &value);
// The whole where text with the visibility of the list shape.
QString BuildClientListWhere(const ClientListQuery &query, const ClientVisibility &visibility);

} // namespace zelkor::client
