#pragma once
// Whether this process can show widgets at all. Corvane may run headless (a
// QCoreApplication without a display): there the message boxes, the corner
// notice and the wait window write their text to the log ("zelkor.messages")
// instead, since creating a widget without a QApplication aborts the program.

#include <QLoggingCategory>

namespace zelkor {

Q_DECLARE_LOGGING_CATEGORY(lcMessages)

// True when a QApplication exists (not merely a QCoreApplication).
bool WidgetsAvailable();

} // namespace zelkor
