// Parser and evaluator of local filter texts.
#include "platform/data/localfilter.h"

#include "platform/data/dataerror.h"

#include <QDateTime>

namespace zelkor::data {

// Turns a filter text into a tree of nodes once, then evaluates that tree against one row at a
// time. The text is cut into tokens, a recursive-descent parser builds the tree, and constants are
// converted to the type of the field they are compared with, so matching only compares. Nodes hold
// fields as indexes into the list given to parse, so a filter fits only rows of that layout and
// has to be parsed again when the fields change. Errors in the text surface as DataError while
// parsing.
struct LocalFilter::Node {
    enum Kind { And, Or, Not, Compare, IsNull, Like };
    enum Op { Eq, Ne, Lt, Gt, Le, Ge };

    Kind kind = Compare;
    Op op = Eq;
    bool negated = false;      // Is Not Null, Not Like
    // And and Or own both children and Not owns only left; the comparing kinds leave both empty
    // and use the operands below.
    std::unique_ptr<Node> left, right;
    // Operands of comparisons: a field index, or a constant when field < 0.
    int leftField = -1, rightField = -1;
    // Stays invalid on a side that is a field, which is how coerce knows there is no constant to
    // convert.
    QVariant leftValue, rightValue;

};

namespace {

using Node = LocalFilter::Node;

struct Token {
    enum Kind { Word, String, Number, Symbol, End };
    // The default kind is End, which tokenize relies on for its closing token.
    Kind kind = End;
    QString text;
    int position = 0;  // from 1
};

[[noreturn]] void fail(int position, const QString &what)
{
    throw DataError(QStringLiteral("filter error at position %1: %2").arg(position).arg(what));
}

// Cuts the text into tokens and closes the list with an End token, so the parser can look at the
// next token without a bounds check. NAME Like 'a%' gives Word, Word, String, End.
QList<Token> tokenize(const QString &text)
{
    QList<Token> tokens;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        // Taken before i moves, so an error inside a long token points at its start.
        t.position = i + 1;
        if (c == QLatin1Char('\'')) {
            t.kind = Token::String;
            ++i;
            for (;;) {
                if (i >= n)
                    fail(t.position, QStringLiteral("unclosed string literal"));
                if (text[i] == QLatin1Char('\'')) {
                    // A doubled quote stands for one quote inside the literal: 'it''s' yields
                    // it's. A single quote ends it.
                    if (i + 1 < n && text[i + 1] == QLatin1Char('\'')) {
                        t.text += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                t.text += text[i++];
            }
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && text[i + 1].isDigit())) {
            t.kind = Token::Number;
            const int start = i;
            // Dots are taken freely here; 1.2.3 becomes one token, and number() refuses it later.
            while (i < n && (text[i].isDigit() || text[i] == QLatin1Char('.')))
                ++i;
            t.text = text.mid(start, i - start);
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            t.kind = Token::Word;
            const int start = i;
            while (i < n && (text[i].isLetterOrNumber() || text[i] == QLatin1Char('_') || text[i] == QLatin1Char('$')))
                ++i;
            t.text = text.mid(start, i - start);
        } else if (c == QLatin1Char('[') || c == QLatin1Char('"')) {
            // [FIELD NAME] or "FIELD": a field name that is not a plain word
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
            const int end = text.indexOf(close, i + 1);
            if (end < 0)
                fail(t.position, QStringLiteral("unclosed field name"));
            // The delimiters are dropped and the rest, spaces included, becomes one word, so
            // [FIELD NAME] is looked up as FIELD NAME.
            t.kind = Token::Word;
            t.text = text.mid(i + 1, end - i - 1);
            i = end + 1;
        } else {
            t.kind = Token::Symbol;
            static const char *twoChar[] = {"<>", "<=", ">=", "!="};
            bool matched = false;
            // Two-character operators are tried first, otherwise <= would be split into < and =.
            for (const char *op : twoChar) {
                if (text.mid(i, 2) == QLatin1String(op)) {
                    t.text = QString::fromLatin1(op);
                    i += 2;
                    matched = true;
                    break;
                }
            }
            if (!matched) {
                // A minus is a symbol of its own, joined to its number in parseOperand. A lone !
                // is refused, as it has a meaning only in !=.
                if (QStringLiteral("=<>()-").indexOf(c) < 0)
                    fail(t.position, QStringLiteral("unexpected character '%1'").arg(c));
                t.text = QString(c);
                ++i;
            }
        }
        tokens.append(t);
    }
    Token end;
    // One past the last character: for the five characters of "ID Is" the missing NULL is reported
    // at position 6.
    end.position = n + 1;
    tokens.append(end);
    return tokens;
}

// Recursive descent with one method per precedence level: Or binds loosest, then And, then Not,
// then a comparison. It keeps a reference to the field list, which must outlive the parser.
class Parser {
public:
    Parser(const QString &text, const FieldList &fields) : m_tokens(tokenize(text)), m_fields(fields) {}

    std::unique_ptr<Node> parse()
    {
        auto root = parseOr();
        // A complete expression may still be followed by leftovers: in ID = 1 2 the second number
        // is refused here instead of being ignored.
        if (peek().kind != Token::End)
            fail(peek().position, QStringLiteral("unexpected \"%1\"").arg(peek().text));
        return root;
    }

private:
    const Token &peek() const { return m_tokens[m_pos]; }
    // This can step past the End token. Both callers that may take End fail at once, before
    // anything peeks again.
    Token take() { return m_tokens[m_pos++]; }
    bool isKeyword(const Token &t, const char *word) const
    {
        return t.kind == Token::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool acceptKeyword(const char *word)
    {
        if (!isKeyword(peek(), word))
            return false;
        ++m_pos;
        return true;
    }
    bool acceptSymbol(const char *symbol)
    {
        if (peek().kind != Token::Symbol || peek().text != QLatin1String(symbol))
            return false;
        ++m_pos;
        return true;
    }

    std::unique_ptr<Node> binary(Node::Kind kind, std::unique_ptr<Node> left, std::unique_ptr<Node> right)
    {
        auto node = std::make_unique<Node>();
        node->kind = kind;
        node->left = std::move(left);
        node->right = std::move(right);
        return node;
    }

    // Operands are whole And chains, so A = 1 Or B = 2 And C = 3 reads as A = 1 Or (B = 2 And C =
    // 3). Repeated Or groups to the left.
    std::unique_ptr<Node> parseOr()
    {
        auto left = parseAnd();
        while (acceptKeyword("OR"))
            left = binary(Node::Or, std::move(left), parseAnd());
        return left;
    }

    std::unique_ptr<Node> parseAnd()
    {
        auto left = parseNot();
        while (acceptKeyword("AND"))
            left = binary(Node::And, std::move(left), parseNot());
        return left;
    }

    std::unique_ptr<Node> parseNot()
    {
        // Deep nesting would only exhaust the stack; no real filter comes near this.
        struct Depth {
            int &d;
            explicit Depth(int &d) : d(d) { ++d; }
            // Counting down in the destructor covers every return and throw, so terms side by side
            // do not add up; only nesting does.
            ~Depth() { --d; }
        } depth(m_depth);
        // The outermost term counts as 1, so a comparison inside 99 parentheses passes and one
        // inside 100 is refused.
        if (m_depth > 100)
            fail(peek().position, QStringLiteral("nested too deeply"));
        if (acceptKeyword("NOT")) {
            auto node = std::make_unique<Node>();
            node->kind = Node::Not;
            // Not applies to the next term only: Not ID > 10 And OK = 1 negates just the first
            // comparison.
            node->left = parseNot();
            return node;
        }
        if (acceptSymbol("(")) {
            // Parentheses start again at the loosest level, which lets an Or stand inside an And.
            auto inner = parseOr();
            if (!acceptSymbol(")"))
                fail(peek().position, QStringLiteral("expected \")\""));
            return inner;
        }
        return parseComparison();
    }

    // An operand: a field (index) or a constant.
    void parseOperand(int *field, QVariant *value, int *position)
    {
        const Token t = take();
        *position = t.position;
        *field = -1;
        switch (t.kind) {
        case Token::String:
            *value = t.text;
            return;
        case Token::Number:
            *value = number(t.text, t.position, false);
            return;
        case Token::Symbol:
            // A minus is accepted only before a number; in front of a field it falls through to
            // the error below.
            if (t.text == QLatin1String("-") && peek().kind == Token::Number) {
                *value = number(take().text, t.position, true);
                return;
            }
            break;
        case Token::Word:
            // These words are never field operands. NAME = Null is therefore an error, and Is Null
            // is the way to ask for it.
            if (isKeyword(t, "NULL") || isKeyword(t, "AND") || isKeyword(t, "OR") || isKeyword(t, "NOT"))
                break;
            *field = fieldIndex(m_fields, t.text);
            if (*field < 0)
                fail(t.position, QStringLiteral("unknown field %1").arg(t.text));
            return;
        case Token::End:
            fail(t.position, QStringLiteral("unexpected end of the filter"));
        }
        fail(t.position, QStringLiteral("unexpected \"%1\"").arg(t.text));
    }

    // Whole numbers stay exact as qlonglong. One that overflows, such as 99999999999999999999,
    // falls through to double, as do numbers with a dot.
    QVariant number(const QString &text, int position, bool negative)
    {
        bool ok = false;
        if (!text.contains(QLatin1Char('.'))) {
            const qlonglong n = text.toLongLong(&ok);
            if (ok)
                return negative ? -n : n;
        }
        const double d = text.toDouble(&ok);
        if (!ok)
            fail(position, QStringLiteral("\"%1\" is not a number").arg(text));
        return negative ? -d : d;
    }

    // A constant compared with a field takes the field's type: '12' against a
    // numeric field is the number 12, '2024-05-01' against a date field a date.
    void coerce(int field, QVariant *constant, int position)
    {
        // Nothing to do when the other side is no field, or when this side is a field and so has
        // no constant.
        if (field < 0 || !constant->isValid())
            return;
        const FieldDef &f = m_fields[field];
        // For text fields the conversion goes the other way: CODE = 10 compares with the text
        // "10".
        if (isTextType(f.type) || f.type == FieldType::Blob) {
            *constant = constant->toString();
            return;
        }
        bool ok = true;
        QVariant v = convertToFieldType(*constant, f.type, &ok);
        // A value that does not convert is reported while parsing, so it never reaches the
        // matching of rows.
        if (!ok)
            fail(position, QStringLiteral("\"%1\" is not a value of field %2 (%3)")
                               .arg(constant->toString(), f.name, fieldTypeName(f.type, f.size)));
        *constant = v;
    }

    // Reads one operand, then Is [Not] Null, [Not] Like with a second operand, or an operator with
    // a second operand. A lone field is refused, so a Boolean field needs a comparison.
    std::unique_ptr<Node> parseComparison()
    {
        auto node = std::make_unique<Node>();
        int leftPos = 0;
        parseOperand(&node->leftField, &node->leftValue, &leftPos);
        if (acceptKeyword("IS")) {
            node->kind = Node::IsNull;
            node->negated = acceptKeyword("NOT");
            if (!acceptKeyword("NULL"))
                fail(peek().position, QStringLiteral("expected NULL after IS"));
            return node;
        }
        const bool notLike = acceptKeyword("NOT");
        if (acceptKeyword("LIKE")) {
            // Like operands are not converted to a field type, because matching turns both sides
            // into text.
            node->kind = Node::Like;
            node->negated = notLike;
            int pos = 0;
            parseOperand(&node->rightField, &node->rightValue, &pos);
            return node;
        }
        if (notLike)
            fail(peek().position, QStringLiteral("expected LIKE after NOT"));
        const Token op = take();
        static const struct { const char *text; Node::Op op; } ops[] = {
            {"=", Node::Eq}, {"<>", Node::Ne}, {"!=", Node::Ne}, {"<", Node::Lt},
            {">", Node::Gt}, {"<=", Node::Le}, {">=", Node::Ge},
        };
        bool found = false;
        for (const auto &o : ops) {
            if (op.kind == Token::Symbol && op.text == QLatin1String(o.text)) {
                node->op = o.op;
                found = true;
            }
        }
        if (!found)
            fail(op.position, op.kind == Token::End ? QStringLiteral("expected an operator")
                                                    : QStringLiteral("expected an operator, not \"%1\"").arg(op.text));
        int rightPos = 0;
        parseOperand(&node->rightField, &node->rightValue, &rightPos);
        // Each constant takes the type of the field opposite, so '2024-05-01' <= CREATED works as
        // well as the reverse order. Between two fields both calls do nothing.
        coerce(node->leftField, &node->rightValue, rightPos);
        coerce(node->rightField, &node->leftValue, leftPos);
        return node;
    }

    QList<Token> m_tokens;
    const FieldList &m_fields;
    int m_pos = 0;
    int m_depth = 0;
};

// Returns a reference into the row or the node without copying; the row must hold a value for
// every field the filter was parsed against.
const QVariant &operand(const Row &row, int field, const QVariant &constant)
{
    return field >= 0 ? row[field] : constant;
}

// Logic has two values here, not SQL's three. With MONEY NULL, MONEY > 1 is false and so Not MONEY
// > 1 is true.
bool evaluate(const Node &node, const Row &row)
{
    switch (node.kind) {
    case Node::And: return evaluate(*node.left, row) && evaluate(*node.right, row);
    case Node::Or: return evaluate(*node.left, row) || evaluate(*node.right, row);
    case Node::Not: return !evaluate(*node.left, row);
    case Node::IsNull: return isNullValue(operand(row, node.leftField, node.leftValue)) != node.negated;
    case Node::Like: {
        const QVariant &a = operand(row, node.leftField, node.leftValue);
        const QVariant &b = operand(row, node.rightField, node.rightValue);
        // Checked before the negation, so Not Like is false for a NULL as well.
        if (isNullValue(a) || isNullValue(b))
            return false;
        return likeMatch(a.toString(), b.toString()) != node.negated;
    }
    case Node::Compare: {
        const QVariant &a = operand(row, node.leftField, node.leftValue);
        const QVariant &b = operand(row, node.rightField, node.rightValue);
        // This holds for <> too: NAME <> 'x' leaves out rows whose NAME is NULL. It also keeps
        // NULL away from compareValues, which expects two real values.
        if (isNullValue(a) || isNullValue(b))
            return false;
        const int c = compareValues(a, b);
        switch (node.op) {
        case Node::Eq: return c == 0;
        case Node::Ne: return c != 0;
        case Node::Lt: return c < 0;
        case Node::Gt: return c > 0;
        case Node::Le: return c <= 0;
        case Node::Ge: return c >= 0;
        }
    }
    }
    return false;
}

bool sameChar(QChar a, QChar b)
{
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}

} // namespace

// Matching "aab" against "%ab": % first takes nothing, "a" matches, then "b" meets the second "a".
// The match goes back, % takes one character, and "ab" fits the rest.
bool likeMatch(QStringView text, QStringView pattern)
{
    // Iterative wildcard match with backtracking to the last %. A backslash
    // makes the next pattern character a literal one (\%, \_, \\).
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        // A backslash at the very end of the pattern has nothing to escape and matches itself.
        const bool escaped = p + 1 < pattern.size() && pattern[p] == QLatin1Char('\\');
        if (!escaped && p < pattern.size() && pattern[p] == QLatin1Char('%')) {
            starP = p++;
            starT = t;
        } else if (escaped && sameChar(pattern[p + 1], text[t])) {
            p += 2;
            ++t;
        } else if (!escaped && p < pattern.size() &&
                   (pattern[p] == QLatin1Char('_') || sameChar(pattern[p], text[t]))) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            // The last % swallows one more character and the pattern after it is tried again.
            // Earlier % signs need no retry, since the last one can absorb whatever they would.
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // The text is used up; only % signs, which also match nothing, may be left in the pattern.
    while (p < pattern.size() && pattern[p] == QLatin1Char('%'))
        ++p;
    return p == pattern.size();
}

// Defined here because the header only declares Node, and unique_ptr needs the complete type to
// destroy it.
LocalFilter::LocalFilter() = default;
LocalFilter::LocalFilter(LocalFilter &&) noexcept = default;
LocalFilter &LocalFilter::operator=(LocalFilter &&) noexcept = default;
LocalFilter::~LocalFilter() = default;

namespace {

// Walks the whole tree; a side that is a constant or unused has index -1 and marks nothing.
void markFields(const Node &node, QList<bool> *used)
{
    for (const int f : {node.leftField, node.rightField}) {
        if (f >= 0)
            (*used)[f] = true;
    }
    if (node.left)
        markFields(*node.left, used);
    if (node.right)
        markFields(*node.right, used);
}

} // namespace

LocalFilter LocalFilter::parse(const QString &text, const FieldList &fields)
{
    LocalFilter filter;
    filter.m_fieldsUsed = QList<bool>(fields.size(), false);
    // A blank text gives a filter without a root: it matches every row and reports no field as
    // used.
    if (text.trimmed().isEmpty())
        return filter;
    Parser parser(text, fields);
    filter.m_root = parser.parse();
    markFields(*filter.m_root, &filter.m_fieldsUsed);
    return filter;
}

bool LocalFilter::matches(const Row &row) const
{
    return !m_root || evaluate(*m_root, row);
}

// Escapes what likeMatch treats specially: 50%_a becomes 50\%\_a and then matches only those five
// characters, ignoring case.
QString LikeLiteral(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

} // namespace zelkor::data
