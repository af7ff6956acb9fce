#pragma once
// Reads the select list and the FROM clause of a dataset's statement, so that
// the schema knows each field's name and whether it is a plain column of the
// target table (written back) or joined/computed (read-only).

#include "platform/data/sqlscanner.h"

#include <QList>
#include <QString>

namespace zelkor::data {

struct SelectItem {
    QString name;       // the field's name (alias, or the column's name)
    QString qualifier;  // "C" of C.CLIENTID; empty for a bare column or an expression
    QString column;     // the column referenced, empty for an expression
    bool star = false;  // * or ALIAS.*
};

struct FromSource {
    QString name;   // table or procedure name
    QString alias;  // alias, or the name itself
    bool procedure = false;
};

struct SelectShape {
    QList<SelectItem> items;
    QList<FromSource> sources;

    // The column of the target table that a select item writes, or empty when
    // the item is joined or computed.
    QString targetColumn(const SelectItem &item, const QString &targetTable) const;
    bool starOnly() const { return items.size() == 1 && items[0].star; }
};

class SelectAnalyzer {
public:
    // Throws DataError when the text is not a SELECT with a FROM clause, or a
    // select item has no name.
    static SelectShape analyze(const QList<SqlToken> &tokens);
};

} // namespace zelkor::data
