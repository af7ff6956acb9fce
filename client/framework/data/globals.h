#pragma once
// The client's process-wide objects by the names every window knows them.
// PubVars, LogData, DM and OperData point at the objects of the one
// ClientContext (clientcontext.h), which owns them; they are null while no
// context exists. The last login's TOperInfo is DM->LoginOperInfo().

#include <QString>

class QTabWidget;
class QTimer;
class QWidget;

namespace zelkor::client {

class TDM;
class TLogData;
class TOperData;
class TPubvars;

extern TPubvars *PubVars;
extern TLogData *LogData;
extern TDM *DM;
extern TOperData *OperData;
// The program's version as major.minor.release, set by the login dialog.
extern QString ClientVersion;
// The main window's one-shot timer that closes the active tab after the
// click handler that armed it has returned; the main window owns it.
extern QTimer *TabCloseTimer;
// The main window's tab host, which the main window owns.
extern QTabWidget *MainPageControl;

// The close button of a window hosted in a tab: the main window's one-shot
// timer closes the active tab after the running handler has returned; a
// window outside the main window simply closes.
void CloseHostedWindow(QWidget *window);

} // namespace zelkor::client
