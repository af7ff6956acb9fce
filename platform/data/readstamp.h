#pragma once
// When rows were read, as the database counts it: every transaction numbered
// below `transaction` had ended before the read began, so the rows show what
// each of them committed. A row whose stored version was written by such a
// transaction is still the row that was read. `database` names the database
// the numbers belong to; a stamp of another database means nothing here.

#include <QtGlobal>

namespace zelkor::data {

struct ReadStamp {
    qint64 database = 0;
    qint64 transaction = 0;

    bool isKnown() const { return database != 0 && transaction > 0; }
    bool operator==(const ReadStamp &) const = default;

    // What holds for rows of both reads: the earlier stamp; unknown when
    // either is unknown or they count in different databases.
    static ReadStamp common(const ReadStamp &a, const ReadStamp &b)
    {
        if (!a.isKnown() || !b.isKnown() || a.database != b.database)
            return {};
        return {a.database, qMin(a.transaction, b.transaction)};
    }
};

} // namespace zelkor::data
