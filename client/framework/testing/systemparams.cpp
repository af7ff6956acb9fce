// A system parameter set for a test.
#include "client/framework/testing/systemparams.h"

#include "client/framework/data/remotehelpers.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"

namespace zelkor::client::testing {

// Looks the parameter up by name, then inserts a row or updates the one found.
bool StoreSystemParameter(const QString &name, const QString &value)
{
    data::MemTable found;
    // A failed read has to end here, since an empty table below means that the parameter is
    // missing.
    if (!OpenTableBySQL(QStringLiteral("Select SYSPARAMNAME From SYSPARAMINFO Where SYSPARAMNAME = %1")
                            .arg(data::QuotedStr(name)),
                        &found))
        return false;
    // The two-argument arg() fills both places in one pass, so a %2 inside the first text is left
    // as it is.
    return ExecRemoteSQL(found.isEmpty()
                             ? QStringLiteral("Insert Into SYSPARAMINFO(SYSPARAMNAME, SYSPARAMVALUE) Values(%1, %2)")
                                   .arg(data::QuotedStr(name), data::QuotedStr(value))
                             : QStringLiteral("Update SYSPARAMINFO Set SYSPARAMVALUE = %1 Where SYSPARAMNAME = %2")
                                   .arg(data::QuotedStr(value), data::QuotedStr(name)));
}

} // namespace zelkor::client::testing
