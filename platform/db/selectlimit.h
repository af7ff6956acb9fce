#pragma once
// Limits a SELECT to its first n rows with Firebird's `first n`, so that the
// engine stops early instead of the reader throwing rows away.

#include <QString>

namespace zelkor::db {

class SelectLimit
{
public:
    // n < 0: the statement unchanged. "select ..." becomes "select first n ...";
    // a statement that already has FIRST/SKIP or starts with WITH is wrapped:
    // "select first n * from (...)". Leading comments are kept.
    static QString withFirst(const QString &select, int n);
};

} // namespace zelkor::db
