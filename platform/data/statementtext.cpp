// {Where} merge and parameter positions.
#include "platform/data/statementtext.h"

#include "platform/data/dataerror.h"
#include "platform/data/sqlscanner.h"

namespace zelkor::data {

namespace {

// Merges a request's WHERE text and extra conditions into a statement and turns its named
// parameters into question marks. The WHERE text is checked and parenthesised first, then rewrite
// walks the statement's tokens, copying the stretches between replacements unchanged and
// collecting parameter names as it goes. mergeWhere and build share that walk and differ in
// whether parameters are replaced and conditions accepted. Positions in refusals count from 1
// within the trimmed WHERE text.
[[noreturn]] void refuseFilter(const QString &why, int offset)
{
    throw DataError(QStringLiteral("the WHERE text is refused: %1 at position %2").arg(why).arg(offset + 1));
}

// A WHERE text must stay inside its parentheses: balanced brackets, no comment
// that could swallow the closing one, no second statement, no macro.
void checkFilter(const QString &filter)
{
    int depth = 0;
    int covered = 0;
    for (const SqlToken &token : SqlScanner::scan(filter)) {
        // The scanner drops comments without a token, so anything but whitespace in the gap since
        // the last token is one.
        if (!QStringView(filter).mid(covered, token.start - covered).trimmed().isEmpty())
            refuseFilter(QStringLiteral("comment"), covered);
        covered = token.start + token.length;
        if (token.kind == SqlToken::Macro)
            refuseFilter(QStringLiteral("macro"), token.start);
        // Markers the dataset's own parameters would be confused with.
        if (token.kind == SqlToken::Parameter || token.isSymbol(QLatin1Char('?')))
            refuseFilter(QStringLiteral("parameter marker"), token.start);
        if (token.isSymbol(QLatin1Char(';')))
            refuseFilter(QStringLiteral("';'"), token.start);
        if (token.isSymbol(QLatin1Char('(')))
            ++depth;
        // Checked at each bracket and not just at the end: )( balances in total, yet its first
        // bracket would close the outer parenthesis.
        if (token.isSymbol(QLatin1Char(')')) && --depth < 0)
            refuseFilter(QStringLiteral("unbalanced ')'"), token.start);
    }
    // Catches a comment after the last token: in A=1 -- x the tokens end at offset 3 and the rest
    // is not blank.
    if (!QStringView(filter).mid(covered).trimmed().isEmpty())
        refuseFilter(QStringLiteral("comment"), covered);
    if (depth != 0)
        refuseFilter(QStringLiteral("unclosed '('"), filter.size() - 1);
}

StatementText rewrite(const QString &sql, const QString &userFilter, bool positional,
                      const QList<FieldCondition> &conditions = {})
{
    StatementText result;
    // Runs before the statement is scanned, so a bad WHERE text is refused even when there is no
    // macro to replace.
    QString where = StatementText::whereClause(userFilter);
    QStringList conditionParameters;
    if (!conditions.isEmpty()) {
        // With the text A=1 OR B=2 and the expression M.ID this gives ((A=1 OR B=2) AND M.ID = ?);
        // the inner parentheses keep the OR from bypassing the condition.
        for (const FieldCondition &c : conditions) {
            where += QStringLiteral(" AND ") + c.expression + QStringLiteral(" = ?");
            conditionParameters.append(c.parameter);
        }
        where = QLatin1Char('(') + where + QLatin1Char(')');
    }
    bool replaced = false;
    int copied = 0;
    for (const SqlToken &token : SqlScanner::scan(sql)) {
        const bool macro = SqlScanner::isWhereMacro(token);
        const bool param = positional && token.kind == SqlToken::Parameter;
        if (!macro && !param)
            continue;
        result.text += QStringView(sql).mid(copied, token.start - copied);
        if (macro) {
            result.text += where;
            // Added at the macro's place to match the order of the markers: X=:A AND {Where} AND
            // Y=:B with a condition bound as K lists A, K, B.
            result.parameters += conditionParameters;
            replaced = true;
        } else {
            result.text += QLatin1Char('?');
            result.parameters.append(token.text);
        }
        copied = token.start + token.length;
    }
    // Without this the condition would be dropped silently and the read would return rows it was
    // meant to exclude.
    if (!conditions.isEmpty() && !replaced)
        throw DataError(QStringLiteral("the statement has no {Where} for the condition on %1").arg(conditions[0].parameter));
    result.text += QStringView(sql).mid(copied);
    return result;
}

} // namespace

QString StatementText::whereClause(const QString &userFilter)
{
    const QString trimmed = userFilter.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("(1=1)");
    checkFilter(trimmed);
    return QLatin1Char('(') + trimmed + QLatin1Char(')');
}

QString StatementText::mergeWhere(const QString &sql, const QString &userFilter)
{
    return rewrite(sql, userFilter, false).text;
}

StatementText StatementText::build(const QString &sql, const QString &userFilter, const QList<FieldCondition> &conditions)
{
    return rewrite(sql, userFilter, true, conditions);
}

} // namespace zelkor::data
