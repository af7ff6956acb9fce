// The statement splitter of the script runner.
#include "platform/db/scriptparser.h"

#include "platform/db/scripterror.h"

#include <QRegularExpression>

namespace zelkor::db {

namespace {

class Splitter
{
public:
    // Both strings are held by reference and must outlive the splitter. split() meets this by
    // running it within a single expression.
    Splitter(const QString &text, const QString &name) : m_text(text), m_name(name) {}

    std::vector<ScriptStatement> run()
    {
        while (m_pos < m_text.size()) {
            // Comments and literals are passed over first, so a terminator inside one is never
            // seen by the test below.
            if (skipCommentOrLiteral())
                continue;
            if (m_text.mid(m_pos, m_terminator.size()).compare(m_terminator, Qt::CaseInsensitive) == 0) {
                finishStatement(m_pos);
                m_pos += m_terminator.size();
                continue;
            }
            const QChar c = m_text[m_pos];
            if (!c.isSpace())
                markStart();
            // Counts only the newlines met here; skipQuoted() and skipTo() count those they jump
            // over.
            if (c == QLatin1Char('\n'))
                ++m_line;
            ++m_pos;
        }
        // The last statement may end with the text instead of a terminator.
        finishStatement(m_pos);
        // Moves the result out, so a Splitter serves for one run.
        return std::move(m_statements);
    }

private:
    bool at(const char *token) const
    {
        return m_text.mid(m_pos, qsizetype(qstrlen(token))) == QLatin1String(token);
    }

    void markStart()
    {
        if (m_start >= 0)
            return;
        m_start = m_pos;
        m_startLine = m_line;
    }

    // Moves over a comment or literal; false when the current character starts neither.
    bool skipCommentOrLiteral()
    {
        if (at("--")) {
            const qsizetype end = m_text.indexOf(QLatin1Char('\n'), m_pos);
            // Stops on the newline instead of after it, so that run() counts the line. Comments
            // never call markStart(): one ahead of a statement is left out of its text, while one
            // inside it stays.
            m_pos = end < 0 ? m_text.size() : end;
            return true;
        }
        if (at("/*")) {
            skipTo(m_pos + 2, QStringLiteral("*/"), "注释没有结束");
            return true;
        }
        const QChar c = m_text[m_pos];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            markStart();
            skipQuoted(c);
            return true;
        }
        // The q must begin a word: in an identifier ending in q, the quote after it opens an
        // ordinary literal. In q'{it's}' only the pair }' closes, so the inner apostrophe is plain
        // text.
        if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && m_pos + 2 < m_text.size()
            && m_text[m_pos + 1] == QLatin1Char('\'') && !precededByWordCharacter()) {
            markStart();
            const QChar open = m_text[m_pos + 2];
            const QString close = QString(closingOf(open)) + QLatin1Char('\'');
            skipTo(m_pos + 3, close, "字符串没有结束");
            return true;
        }
        return false;
    }

    bool precededByWordCharacter() const
    {
        if (m_pos == 0)
            return false;
        const QChar p = m_text[m_pos - 1];
        return p.isLetterOrNumber() || p == QLatin1Char('_') || p == QLatin1Char('$');
    }

    static QChar closingOf(QChar open)
    {
        switch (open.unicode()) {
        case u'(': return QLatin1Char(')');
        case u'[': return QLatin1Char(']');
        case u'{': return QLatin1Char('}');
        case u'<': return QLatin1Char('>');
        // Any other delimiter closes itself, as in q'!...!'.
        default: return open;
        }
    }

    // A quoted literal or identifier; a doubled quote stands for one.
    void skipQuoted(QChar quote)
    {
        // Kept because m_line moves on while the loop runs, and an error has to name the line
        // where the literal opened.
        const int startLine = m_line;
        qsizetype i = m_pos + 1;
        for (;;) {
            const qsizetype end = m_text.indexOf(quote, i);
            if (end < 0)
                fail(startLine, "字符串没有结束");
            m_line += int(QStringView(m_text).mid(i, end - i).count(QLatin1Char('\n')));
            // In 'it''s', starting at 0, the quote at 3 is followed by another, so the search
            // resumes at 5 and finds the closing quote at 6; m_pos becomes 7.
            if (end + 1 < m_text.size() && m_text[end + 1] == quote) {
                i = end + 2;
                continue;
            }
            m_pos = end + 1;
            return;
        }
    }

    void skipTo(qsizetype from, const QString &close, const char *unterminated)
    {
        const qsizetype end = m_text.indexOf(close, from);
        if (end < 0)
            fail(m_line, unterminated);
        // Counts from the old m_pos, so this has to come before m_pos moves.
        m_line += int(QStringView(m_text).mid(m_pos, end - m_pos).count(QLatin1Char('\n')));
        m_pos = end + close.size();
    }

    [[noreturn]] void fail(int line, const char *reason) const
    {
        throw ScriptError(DbError(QStringLiteral("解析脚本"), QString::fromUtf8(reason)), m_name, line, QString());
    }

    void finishStatement(qsizetype end)
    {
        // Nothing but blanks or comments since the last terminator: no statement is recorded.
        if (m_start < 0)
            return;
        const QString sql = m_text.mid(m_start, end - m_start).trimmed();
        m_start = -1;
        // SET TERM is consumed here and never reaches the runner. The old terminator has already
        // been cut off, so "SET TERM ^ ;" is matched as "SET TERM ^" and ^ is captured.
        static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)$"),
                                                QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = setTerm.match(sql);
        if (match.hasMatch()) {
            m_terminator = match.captured(1);
            return;
        }
        m_statements.push_back({sql, m_startLine});
    }

    const QString &m_text;
    const QString &m_name;
    QString m_terminator = QStringLiteral(";");
    std::vector<ScriptStatement> m_statements;
    qsizetype m_pos = 0;
    // -1 while no statement is open; markStart() sets it only then, so the first character that
    // counts fixes both the start and its line.
    qsizetype m_start = -1;
    int m_line = 1;
    int m_startLine = 1;
};

} // namespace

std::vector<ScriptStatement> ScriptParser::split(const QString &script, const QString &scriptName)
{
    return Splitter(script, scriptName).run();
}

} // namespace zelkor::db
