/*
 * Passes notices, phone status and caller data to the main window's public members. Without a main
 * window each call does nothing, so callers need no test of their own.
 */
#include "client/telephony/mainwindowlink.h"

#include "client/framework/mainwindow/tfrmmainform.h"

#include <QTimer>

namespace zelkor::client {

void PostMainNotice(const QString &text)
{
    if (!FrmMainForm)
        return;
    // The text must be in place before the timer that shows it starts.
    FrmMainForm->PendingNotice = text;
    FrmMainForm->TimerShowMsg->start();
}

void SetMainPhoneStatus(const QString &text)
{
    if (FrmMainForm)
        FrmMainForm->SetStatusPanel(5, text);
}

void SetMainCaller(const QString &number, const QString &name)
{
    if (!FrmMainForm)
        return;
    FrmMainForm->IncomingNumber = number;
    FrmMainForm->IncomingName = name;
}

void ArmMainCallTimer(const QString &number, const QString &name)
{
    if (!FrmMainForm)
        return;
    // The caller is set first, for the timer to find.
    SetMainCaller(number, name);
    FrmMainForm->Timercall->start();
}

} // namespace zelkor::client
