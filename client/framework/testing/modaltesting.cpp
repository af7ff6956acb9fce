// The file-opener stand-in of the widget tests.
#include "client/framework/testing/modaltesting.h"

#include <QDesktopServices>

namespace zelkor::client::testing {

OpenedUrls::OpenedUrls()
{
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
}

OpenedUrls::~OpenedUrls()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

} // namespace zelkor::client::testing
