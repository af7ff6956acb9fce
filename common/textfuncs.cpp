// Serial codes, delimited texts, the computer name and mobile-phone numbers.
#include "common/textfuncs.h"

#include <unistd.h>

#include <array>

namespace zelkor {

namespace {

// Computes the next serial code, splits delimited texts, reads the host name and tests phone
// prefixes, keeping no state but one constant prefix table. A serial code is searched from the
// right for a character that can grow, and those behind it are reset. The splitter hands one
// position by reference to its helpers, which leave it just behind what they consumed.
bool isIncrementable(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '8') || (u >= 'A' && u <= 'Y') || (u >= 'a' && u <= 'y');
}

// The character that follows a carry: the first of its range, or itself.
QChar resetAfterCarry(QChar c)
{
    const char16_t u = c.unicode();
    if (u == '9')
        return QLatin1Char('0');
    // Behind the increased character no other can grow, so of this range only 'Z' gets here.
    if (u >= 'A' && u <= 'Z')
        return QLatin1Char('A');
    if (u >= 'a' && u <= 'z')
        return QLatin1Char('a');
    return c;
}

// Blanks and control characters separate items unless quoted.
bool isDelimitedTextBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= ' ';
}

// Reads a double-quoted item starting at pos (on the opening quote); a doubled
// quote inside stands for one quote; an unclosed quote runs to the end.
QString readQuotedItem(const QString &text, qsizetype &pos)
{
    const QChar quote = QLatin1Char('"');
    QString item;
    ++pos;
    while (pos < text.size()) {
        if (text.at(pos) == quote) {
            if (pos + 1 < text.size() && text.at(pos + 1) == quote) {
                item += quote;
                pos += 2;
                continue;
            }
            ++pos;
            return item;
        }
        item += text.at(pos++);
    }
    return item;
}

void skipDelimitedTextBlanks(const QString &text, qsizetype &pos)
{
    while (pos < text.size() && isDelimitedTextBlank(text.at(pos)))
        ++pos;
}

} // namespace

QString GetNextSerialNo(const QString &code)
{
    // The carry also passes over separators: in R-9 neither '9' nor '-' can grow, so R becomes S
    // and the result is S-0.
    for (qsizetype i = code.size() - 1; i >= 0; --i) {
        if (!isIncrementable(code.at(i)))
            continue;
        QString next = code;
        next[i] = QChar(char16_t(code.at(i).unicode() + 1));
        for (qsizetype j = i + 1; j < next.size(); ++j)
            next[j] = resetAfterCarry(next.at(j));
        return next;
    }
    return QString();
}

QStringList SplitDelimitedText(QChar delimiter, const QString &text)
{
    // A NUL ends the text, as it ends a C string.
    const QString value = text.left(text.indexOf(QChar(u'\0')));
    QStringList items;
    qsizetype pos = 0;
    skipDelimitedTextBlanks(value, pos);
    while (pos < value.size()) {
        // A quote counts only where an item starts: a"b c" gives the items a"b and c".
        if (value.at(pos) == QLatin1Char('"')) {
            items << readQuotedItem(value, pos);
        } else {
            const qsizetype start = pos;
            // Stops at once on a delimiter, which yields an empty item: a,,b gives a, an empty
            // text and b.
            while (pos < value.size() && !isDelimitedTextBlank(value.at(pos)) && value.at(pos) != delimiter)
                ++pos;
            items << value.mid(start, pos - start);
        }
        // A delimiter that is itself a blank is skipped here, so a run of them adds no empty
        // items.
        skipDelimitedTextBlanks(value, pos);
        if (pos < value.size() && value.at(pos) == delimiter) {
            // Only a delimiter as the very last character adds an item: "a," gives two items, but
            // "a, " with a blank behind it gives one.
            if (pos + 1 == value.size())
                items << QString();
            ++pos;
            skipDelimitedTextBlanks(value, pos);
        }
    }
    return items;
}

QString GetLastDelimitedItem(QChar delimiter, const QString &text)
{
    const QStringList items = SplitDelimitedText(delimiter, text);
    // An empty result can also mean that the last item is empty, as for "a,".
    return items.isEmpty() ? QString() : items.last();
}

QString GetLocalComputerName()
{
    std::array<char, 256> name{};
    // The last byte is held back and stays zero, so even a cut-off name is terminated.
    if (gethostname(name.data(), name.size() - 1) != 0)
        return QString();
    return QString::fromLocal8Bit(name.data());
}

bool IsMobilePhoneNumber(const QString &number)
{
    static const QStringList prefixes = {
        QStringLiteral("130"), QStringLiteral("131"), QStringLiteral("132"), QStringLiteral("133"),
        QStringLiteral("134"), QStringLiteral("135"), QStringLiteral("136"), QStringLiteral("137"),
        QStringLiteral("138"), QStringLiteral("139"), QStringLiteral("145"), QStringLiteral("147"),
        QStringLiteral("150"), QStringLiteral("151"), QStringLiteral("152"), QStringLiteral("153"),
        QStringLiteral("155"), QStringLiteral("156"), QStringLiteral("157"), QStringLiteral("158"),
        QStringLiteral("159"), QStringLiteral("180"), QStringLiteral("182"), QStringLiteral("183"),
        QStringLiteral("185"), QStringLiteral("186"), QStringLiteral("187"), QStringLiteral("188"),
        QStringLiteral("189"),
    };
    // A number shorter than three characters matches nothing, nor does one with a country code in
    // front, such as +86138.
    return prefixes.contains(number.trimmed().left(3));
}

} // namespace zelkor
