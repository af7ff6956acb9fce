// The client's process-wide objects.
#include "client/framework/data/globals.h"

#include <QTimer>
#include <QWidget>

namespace zelkor::client {

// Holds the shared pointers, null until set elsewhere; CloseHostedWindow starts the timer when
// there is one, leaving its argument untouched, and otherwise closes the window directly.
TPubvars *PubVars = nullptr;
TLogData *LogData = nullptr;
TDM *DM = nullptr;
TOperData *OperData = nullptr;
QString ClientVersion;
QTimer *TabCloseTimer = nullptr;
QTabWidget *MainPageControl = nullptr;

void CloseHostedWindow(QWidget *window)
{
    if (TabCloseTimer)
        TabCloseTimer->start();
    else
        window->close();
}

} // namespace zelkor::client
