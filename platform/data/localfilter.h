#pragma once
// The local filter language of memory tables, for example
//   CLASSIFY = '地区编码' And (NAME Like '%上海%' Or CODE Is Null) And Not ID > 10
// Operators = <> < > <= >= Like (with % and _), And, Or, Not, parentheses,
// Is [Not] Null; string literals with doubled quotes, numbers, dates as quoted
// literals. Keywords and field names ignore case. A quoted literal compared
// with a numeric or date field is read as a number or date. Equality and order
// of texts are exact; Like ignores case. A comparison with NULL is false.

#include "platform/data/rowcodec.h"

#include <QString>

#include <memory>

namespace zelkor::data {

class LocalFilter {
public:
    struct Node;

    LocalFilter();
    LocalFilter(LocalFilter &&) noexcept;
    LocalFilter &operator=(LocalFilter &&) noexcept;
    ~LocalFilter();

    // Throws DataError "filter error at position N: ..." (positions count from 1).
    static LocalFilter parse(const QString &text, const FieldList &fields);

    bool isEmpty() const { return !m_root; }
    bool matches(const Row &row) const;
    // One flag per field of the list it was parsed against: the fields it reads.
    const QList<bool> &fieldsUsed() const { return m_fieldsUsed; }

private:
    std::unique_ptr<Node> m_root;
    QList<bool> m_fieldsUsed;
};

// Whether text matches a Like pattern (% any run, _ one character, a
// backslash before a character matches that character itself), ignoring case.
bool likeMatch(QStringView text, QStringView pattern);
// Typed text for a Like pattern of a local filter, matched as it stands:
// %, _ and backslash escaped. Quote the pattern with QuotedStr afterwards.
QString LikeLiteral(const QString &text);

} // namespace zelkor::data
