#pragma once
// The client's process-wide objects. The main window creates PubVars, LogData
// and OperData at start-up and frees them when it is destroyed; DM lives until
// the process ends. The last login's TOperInfo is DM->LoginOperInfo().

#include <QString>

class QTabWidget;
class QTimer;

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
// click handler that armed it has returned.
extern QTimer *TabCloseTimer;
// The main window's tab host.
extern QTabWidget *MainPageControl;

} // namespace zelkor::client
