// Scanner of SQL text.
#include "platform/data/sqlscanner.h"

#include "platform/data/dataerror.h"

namespace zelkor::data {

// Splits SQL text into a flat token list in one left-to-right pass. Whitespace and comments leave
// no token, so they show up only as gaps between one token's end and the next one's start. Start
// and length cover the source with its delimiters, while text holds the content without them,
// which lets callers cut the original text exactly. isWord and isWhereMacro then test tokens
// without regard to case.
bool SqlToken::isWord(const char *word) const
{
    return kind == Word && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

namespace {

bool isWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

bool isWordChar(QChar c)
{
    return isWordStart(c) || c.isDigit();
}

// Offset after a literal closed by `quote`, where a doubled quote stands for one.
int endOfQuoted(const QString &sql, int from, QChar quote, QString *content)
{
    int i = from + 1;
    while (i < sql.size()) {
        if (sql[i] == quote) {
            // Must be tested before the closing case: in 'it''s' the quote at index 3 is followed
            // by another, so one quote is kept and reading goes on to index 6, giving it's and end
            // offset 7.
            if (i + 1 < sql.size() && sql[i + 1] == quote) {
                content->append(quote);
                i += 2;
                continue;
            }
            return i + 1;
        }
        content->append(sql[i]);
        ++i;
    }
    throw DataError(QStringLiteral("unclosed %1 starting at position %2")
                        .arg(quote == QLatin1Char('\'') ? QStringLiteral("string literal")
                                                        : QStringLiteral("quoted name"))
                        .arg(from + 1));
}

} // namespace

QList<SqlToken> SqlScanner::scan(const QString &sql)
{
    QList<SqlToken> tokens;
    int i = 0;
    const int n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // Stops on the newline, which the whitespace branch then skips; a comment on the last line
        // simply ends with the text.
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                throw DataError(QStringLiteral("unclosed comment starting at position %1").arg(i + 1));
            i = end + 2;
            continue;
        }
        // The default is a one-character symbol, so <= gives two tokens, and a length of at least
        // 1 keeps the loop moving.
        SqlToken token{SqlToken::Symbol, i, 1, QString(c)};
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            token.kind = c == QLatin1Char('\'') ? SqlToken::String : SqlToken::QuotedName;
            // Drops the opening quote put there by the default token, since endOfQuoted appends.
            token.text.clear();
            const int end = endOfQuoted(sql, i, c, &token.text);
            token.length = end - i;
        } else if (c == QLatin1Char('{')) {
            const int end = sql.indexOf(QLatin1Char('}'), i + 1);
            if (end < 0)
                throw DataError(QStringLiteral("unclosed { starting at position %1").arg(i + 1));
            token.kind = SqlToken::Macro;
            token.length = end + 1 - i;
            token.text = sql.mid(i + 1, end - i - 1);
        } else if (c == QLatin1Char(':') && i + 1 < n && isWordStart(sql[i + 1])) {
            int j = i + 1;
            while (j < n && isWordChar(sql[j]))
                ++j;
            token.kind = SqlToken::Parameter;
            token.length = j - i;
            token.text = sql.mid(i + 1, j - i - 1);
        } else if (isWordStart(c)) {
            int j = i;
            while (j < n && isWordChar(sql[j]))
                ++j;
            token.kind = SqlToken::Word;
            token.length = j - i;
            token.text = sql.mid(i, j - i);
        } else if (c.isDigit()) {
            // 1.5 is one token, but a sign before it is a separate symbol.
            int j = i;
            while (j < n && (sql[j].isDigit() || sql[j] == QLatin1Char('.')))
                ++j;
            token.kind = SqlToken::Number;
            token.length = j - i;
            token.text = sql.mid(i, j - i);
        }
        tokens.append(token);
        i += token.length;
    }
    return tokens;
}

bool SqlScanner::isWhereMacro(const SqlToken &token)
{
    return token.kind == SqlToken::Macro
        && token.text.trimmed().compare(QLatin1String("where"), Qt::CaseInsensitive) == 0;
}

} // namespace zelkor::data
