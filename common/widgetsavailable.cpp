// The test for a widget application and the log of windowless messages.
#include "common/widgetsavailable.h"

#include <QApplication>

namespace zelkor {

Q_LOGGING_CATEGORY(lcMessages, "zelkor.messages")

bool WidgetsAvailable()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

} // namespace zelkor
