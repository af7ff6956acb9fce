#pragma once
// What the phone box does to the main window, when there is one: the
// notice toast (PendingNotice with TimerShowMsg), status-bar panel 5, and
// the incoming-call timer Timercall with the caller it shows.

#include <QString>

namespace zelkor::client {

void PostMainNotice(const QString &text);
void SetMainPhoneStatus(const QString &text);
void SetMainCaller(const QString &number, const QString &name);
void ArmMainCallTimer(const QString &number, const QString &name);

} // namespace zelkor::client
