#pragma once
// Where tests find files of the source tree (fixtures, schema, corpora).

#include <QString>

namespace zelkor::testing {

inline QString sourcePath(const QString &relative)
{
    return QStringLiteral(ZELKOR_SOURCE_DIR "/") + relative;
}

} // namespace zelkor::testing
