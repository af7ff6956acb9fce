// The source root that test programs read fixtures from, fixed when the test
// library is built.
#include "testing/testpaths.h"

namespace zelkor::testing {

QString sourcePath(const QString &relative)
{
    return QStringLiteral(ZELKOR_SOURCE_DIR "/") + relative;
}

} // namespace zelkor::testing
