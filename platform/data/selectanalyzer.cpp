// Select-list and FROM-clause reading.
#include "platform/data/selectanalyzer.h"

#include "platform/data/dataerror.h"

namespace zelkor::data {

namespace {

using TokenList = QList<SqlToken>;

// Works out the shape of a SELECT statement from its tokens: which fields it yields and which
// sources it reads. analyze finds the top-level FROM and the end of that clause, then passes each
// part of the select list to readItem and the clause to readFrom. Parenthesis depth is tracked
// along the way, so commas and keywords inside calls and subselects do not split anything.
// targetColumn later uses the recorded names and aliases to decide whether a field can be written
// back to the target table.
bool isClauseEnd(const SqlToken &t)
{
    for (const char *w : {"WHERE", "GROUP", "ORDER", "HAVING", "UNION", "ROWS", "PLAN", "FOR"}) {
        if (t.isWord(w))
            return true;
    }
    return false;
}

// Words that may directly follow a source and so must not be taken for its alias: in "A LEFT JOIN
// B", LEFT is not an alias of A.
bool isJoinWord(const SqlToken &t)
{
    for (const char *w : {"LEFT", "RIGHT", "FULL", "INNER", "OUTER", "CROSS", "JOIN", "ON", "NATURAL"}) {
        if (t.isWord(w))
            return true;
    }
    return false;
}

// Keywords are words too, so callers that could meet one must rule it out themselves.
bool isName(const SqlToken &t)
{
    return t.kind == SqlToken::Word || t.kind == SqlToken::QuotedName;
}

// Splits tokens [from, to) at top-level commas.
QList<TokenList> splitTopLevel(const TokenList &tokens, int from, int to)
{
    // Starting with one empty part keeps last() valid. "A,,B" gives three parts, and readItem
    // refuses the empty middle one.
    QList<TokenList> parts(1);
    int depth = 0;
    for (int i = from; i < to; ++i) {
        const SqlToken &t = tokens[i];
        if (t.isSymbol(QLatin1Char('(')))
            ++depth;
        else if (t.isSymbol(QLatin1Char(')')))
            --depth;
        if (depth == 0 && t.isSymbol(QLatin1Char(','))) {
            parts.append(TokenList());
            continue;
        }
        parts.last().append(t);
    }
    return parts;
}

SelectItem readItem(const TokenList &item, int position)
{
    SelectItem result;
    const int n = item.size();
    if (n == 0)
        throw DataError(QStringLiteral("select item %1 is empty").arg(position));
    if (item.last().isSymbol(QLatin1Char('*'))) {
        result.star = true;
        if (n == 3 && isName(item[0]) && item[1].isSymbol(QLatin1Char('.')))
            result.qualifier = item[0].text;
        return result;
    }
    int exprEnd = n;
    // A closing name is an alias unless a dot precedes it, as in "C.ID", where it is the column
    // itself. exprEnd then leaves out the alias and an AS before it.
    if (n >= 2 && isName(item[n - 1]) && !item[n - 2].isSymbol(QLatin1Char('.'))) {
        result.name = item[n - 1].text;
        exprEnd = item[n - 2].isWord("AS") ? n - 2 : n - 1;
    }
    if (exprEnd == 1 && isName(item[0])) {
        result.column = item[0].text;
    } else if (exprEnd == 3 && isName(item[0]) && item[1].isSymbol(QLatin1Char('.')) && isName(item[2])) {
        result.qualifier = item[0].text;
        result.column = item[2].text;
    }
    if (result.name.isEmpty())
        result.name = result.column;
    if (result.name.isEmpty())
        throw DataError(QStringLiteral("select item %1 has no name (give it an alias)").arg(position));
    return result;
}

// Reads "name [alias]" or "name(args) [alias]" starting at tokens[i].
int readSource(const TokenList &tokens, int i, int end, QList<FromSource> *sources)
{
    // The alias starts out as the source's own name, so a qualifier can be compared with the alias
    // whether or not one was written.
    FromSource source{tokens[i].text, tokens[i].text, false};
    ++i;
    if (i < end && tokens[i].isSymbol(QLatin1Char('('))) {
        source.procedure = true;
        int depth = 0;
        for (; i < end; ++i) {
            if (tokens[i].isSymbol(QLatin1Char('(')))
                ++depth;
            else if (tokens[i].isSymbol(QLatin1Char(')')) && --depth == 0) {
                // Steps past the parenthesis that closes the argument list, so that an alias after
                // it can be read.
                ++i;
                break;
            }
        }
    }
    if (i < end && tokens[i].isWord("AS"))
        ++i;
    if (i < end && isName(tokens[i]) && !isJoinWord(tokens[i]) && !isClauseEnd(tokens[i])) {
        source.alias = tokens[i].text;
        ++i;
    }
    sources->append(source);
    // The index of the first token not used, where readFrom carries on.
    return i;
}

// A name counts as a source only at the start or right after a top-level JOIN or comma. In "A JOIN
// B ON A.ID = B.ID" that gives A and B, and the names of the condition are passed over. A
// subselect in parentheses adds no source.
QList<FromSource> readFrom(const TokenList &tokens, int from, int to)
{
    QList<FromSource> sources;
    int i = from;
    bool expectSource = true;
    int depth = 0;
    while (i < to) {
        const SqlToken &t = tokens[i];
        if (depth == 0 && expectSource && isName(t)) {
            expectSource = false;
            i = readSource(tokens, i, to, &sources);
            continue;
        }
        expectSource = false;
        if (t.isSymbol(QLatin1Char('(')))
            ++depth;
        else if (t.isSymbol(QLatin1Char(')')))
            --depth;
        if (depth == 0 && (t.isWord("JOIN") || t.isSymbol(QLatin1Char(','))))
            expectSource = true;
        ++i;
    }
    return sources;
}

} // namespace

QString SelectShape::targetColumn(const SelectItem &item, const QString &targetTable) const
{
    if (item.star || item.column.isEmpty() || targetTable.isEmpty())
        return {};
    for (const FromSource &source : sources) {
        if (source.procedure || source.name.compare(targetTable, Qt::CaseInsensitive) != 0)
            continue;
        // With several sources an unqualified column could belong to any of them, so it is treated
        // as not writable.
        if (item.qualifier.isEmpty())
            return sources.size() == 1 ? item.column : QString();
        // Compares with the alias: in "CLIENT C JOIN CLIENT P" with the target CLIENT, C.NAME is
        // writable and P.NAME is not.
        if (item.qualifier.compare(source.alias, Qt::CaseInsensitive) == 0)
            return item.column;
        return {};  // the first occurrence of the target table owns its rows
    }
    return {};
}

SelectShape SelectAnalyzer::analyze(const TokenList &tokens)
{
    if (tokens.isEmpty() || !tokens[0].isWord("SELECT"))
        throw DataError(QStringLiteral("the statement does not begin with SELECT"));
    int start = 1;
    // FIRST n / SKIP n / DISTINCT come before the list.
    while (start < tokens.size()) {
        const SqlToken &t = tokens[start];
        // Each of these words takes the token after it along: for "SELECT FIRST 10 SKIP 20 ID",
        // start moves from 1 to 3 and then to 5, where ID stands.
        if ((t.isWord("FIRST") || t.isWord("SKIP")) && start + 1 < tokens.size()) {
            start += 2;
        } else if (t.isWord("DISTINCT") || t.isWord("ALL")) {
            start += 1;
        } else {
            break;
        }
    }
    int depth = 0;
    int fromAt = -1;
    for (int i = start; i < tokens.size(); ++i) {
        if (tokens[i].isSymbol(QLatin1Char('(')))
            ++depth;
        else if (tokens[i].isSymbol(QLatin1Char(')')))
            --depth;
        else if (depth == 0 && tokens[i].isWord("FROM")) {
            fromAt = i;
            break;
        }
    }
    if (fromAt < 0)
        throw DataError(QStringLiteral("the statement has no FROM clause"));
    int fromEnd = fromAt + 1;
    depth = 0;
    // Without a following clause the loop runs to the end of the tokens, and the FROM clause takes
    // all that is left.
    for (; fromEnd < tokens.size(); ++fromEnd) {
        if (tokens[fromEnd].isSymbol(QLatin1Char('(')))
            ++depth;
        else if (tokens[fromEnd].isSymbol(QLatin1Char(')')))
            --depth;
        else if (depth == 0 && isClauseEnd(tokens[fromEnd]))
            break;
    }
    SelectShape shape;
    const QList<TokenList> items = splitTopLevel(tokens, start, fromAt);
    for (int i = 0; i < items.size(); ++i)
        shape.items.append(readItem(items[i], i + 1));
    shape.sources = readFrom(tokens, fromAt + 1, fromEnd);
    // Also the outcome when the clause consists of a subselect alone, since readFrom records no
    // source for it.
    if (shape.sources.isEmpty())
        throw DataError(QStringLiteral("the FROM clause names no table"));
    return shape;
}

} // namespace zelkor::data
