// The program's own title.
#include "common/applicationtitle.h"

namespace zelkor {

namespace {
QString &title()
{
    static QString text;
    return text;
}
} // namespace

void SetApplicationTitle(const QString &text)
{
    title() = text;
}

QString ApplicationTitle()
{
    return title();
}

} // namespace zelkor
