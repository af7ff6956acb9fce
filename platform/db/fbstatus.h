#pragma once
// Internal to the database layer: the process's Firebird master interface and a
// status object that turns a failed call of the object API into a DbError.

#include "platform/db/dberror.h"

#include <firebird/Interface.h>

namespace zelkor::db {

class FbStatus
{
public:
    FbStatus();
    ~FbStatus();
    FbStatus(const FbStatus &) = delete;
    FbStatus &operator=(const FbStatus &) = delete;

    static Firebird::IMaster *master();
    static Firebird::IUtil *util();

    Firebird::CheckStatusWrapper *get() { return &m_wrapper; }
    bool failed() const;

    // Throws the pending error (if any) with the caller's purpose, then is ready for the next call.
    void check(const QString &purpose, const QString &dataset = QString());
    DbError error(const QString &purpose, const QString &dataset = QString()) const;

private:
    Firebird::IStatus *m_status;
    Firebird::CheckStatusWrapper m_wrapper;
};

} // namespace zelkor::db
