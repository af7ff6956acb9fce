#pragma once
// The launcher of the administration module's data-dictionary window, which
// many cards open beside a dictionary-backed combo box.

#include <QString>

namespace zelkor::client {

// Opens the data-dictionary window of the administration module for one
// dictionary type, modally; does nothing while it is open, and says that the
// module is not available when it is not registered.
void ShowDataDictInfo(const QString &dictType);

} // namespace zelkor::client
