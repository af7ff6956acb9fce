// The client's process-wide objects.
#include "client/framework/data/globals.h"

namespace zelkor::client {

TPubvars *PubVars = nullptr;
TLogData *LogData = nullptr;
TDM *DM = nullptr;
TOperData *OperData = nullptr;
QString ClientVersion;
QTimer *TabCloseTimer = nullptr;
QTabWidget *MainPageControl = nullptr;

} // namespace zelkor::client
