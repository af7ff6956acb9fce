#pragma once
// Sets a system parameter of the logged-in account for a test, as an
// administrator's 系统参数设置 would have stored it: through the server, on
// the data module's channel. The client itself writes parameters only
// through that window's compared writes.

#include <QString>

namespace zelkor::client::testing {

// Inserts the parameter (SYSPARAMINFO) when missing, else sets its value;
// false when the read or the write fails.
bool StoreSystemParameter(const QString &name, const QString &value);

} // namespace zelkor::client::testing
