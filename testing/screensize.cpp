// The offscreen platform keeps its screens in a configuration object (the
// same JSON its "configfile" option reads), which its native interface reads
// and replaces while the program runs.
#include "testing/screensize.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QScreen>

QT_BEGIN_NAMESPACE
// The platform's native interface as Qt declares it, up to the one function
// used here (Qt installs the rest of the declaration among its private headers).
class QPlatformNativeInterface : public QObject
{
public:
    virtual void *nativeResourceForIntegration(const QByteArray &resource);
};
QT_END_NAMESPACE

namespace zelkor::testing {

namespace {

using ReadConfiguration = QJsonObject (*)(QPlatformNativeInterface *);
using WriteConfiguration = void (*)(const QJsonObject &, QPlatformNativeInterface *);

// Gives the primary screen a size; false where the platform has no such setting.
bool resizeScreen(const QSize &size)
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen") || !QGuiApplication::primaryScreen())
        return false;
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    if (!native)
        return false;
    const auto read = reinterpret_cast<ReadConfiguration>(native->nativeResourceForIntegration("configuration"));
    const auto write = reinterpret_cast<WriteConfiguration>(native->nativeResourceForIntegration("setConfiguration"));
    if (!read || !write)
        return false;
    QJsonObject configuration = read(native);
    QJsonArray screens = configuration.value(QLatin1String("screens")).toArray();
    if (screens.isEmpty())
        return false;
    QJsonObject first = screens.first().toObject();
    first.insert(QLatin1String("width"), size.width());
    first.insert(QLatin1String("height"), size.height());
    screens.replace(0, first);
    configuration.insert(QLatin1String("screens"), screens);
    write(configuration, native);
    // The screen hears of its new geometry through the window-system events.
    QCoreApplication::processEvents();
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen->geometry().size() == size && screen->availableGeometry().size() == size;
}

} // namespace

ScreenSize::ScreenSize(const QSize &size)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        m_old = screen->geometry().size();
    m_ok = resizeScreen(size);
}

ScreenSize::~ScreenSize()
{
    if (m_ok)
        resizeScreen(m_old);
}

} // namespace zelkor::testing
