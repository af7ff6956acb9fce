#pragma once
// Where tests find files of the source tree (fixtures, schema, corpora).

#include <QString>

namespace zelkor::testing {

// The absolute path of a file or folder given relative to the source root.
QString sourcePath(const QString &relative);

} // namespace zelkor::testing
