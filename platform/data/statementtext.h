#pragma once
// Turns a dataset's statement into the text sent to the engine: the {Where}
// macro replaced by the request's WHERE text, and :NAME parameters replaced by
// positional markers in the order the engine binds them.

#include <QString>
#include <QStringList>

namespace zelkor::data {

struct StatementText {
    QString text;
    QStringList parameters; // names, one per '?', in order (a name may repeat)

    // The WHERE text always goes inside parentheses so that an OR in it cannot
    // escape the dataset's own conditions; a blank text becomes (1=1).
    static QString whereClause(const QString &userFilter);

    // Only the macro replaced; parameters left as written.
    static QString mergeWhere(const QString &sql, const QString &userFilter);

    // Macro replaced and parameters made positional. Parameters are read from
    // the dataset's text only, never from the user's WHERE text.
    static StatementText build(const QString &sql, const QString &userFilter);
};

} // namespace zelkor::data
