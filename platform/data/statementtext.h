#pragma once
// Turns a dataset's statement into the text sent to the engine: the {Where}
// macro replaced by the request's WHERE text, and :NAME parameters replaced by
// positional markers in the order the engine binds them.

#include <QString>
#include <QStringList>

namespace zelkor::data {

// A condition a request adds beside its WHERE text: `expression = ?`, the
// value bound as the named parameter (a detail read by its master's key).
struct FieldCondition {
    QString expression;
    QString parameter;
};

struct StatementText {
    QString text;
    QStringList parameters; // names, one per '?', in order (a name may repeat)

    // The WHERE text always goes inside parentheses so that an OR in it cannot
    // escape the dataset's own conditions; a blank text becomes (1=1).
    static QString whereClause(const QString &userFilter);

    // Only the macro replaced; parameters left as written.
    static QString mergeWhere(const QString &sql, const QString &userFilter);

    // Macro replaced and parameters made positional. Parameters are read from
    // the dataset's text only, never from the user's WHERE text. Conditions go
    // inside the macro's parentheses with the WHERE text; a statement without
    // the macro cannot take them (DataError).
    static StatementText build(const QString &sql, const QString &userFilter,
                               const QList<FieldCondition> &conditions = {});
};

} // namespace zelkor::data
