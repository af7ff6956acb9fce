#pragma once
// PhoneBoxDriver: turns the phone box's events into call state and call-log
// rows. It reads PhoneBoxParm.ini, opens the device, keeps one call record
// per line (TCallInfo), writes one CALLLOG row per call (incoming answered,
// incoming missed, outgoing), starts and stops recordings, and tells the
// main window about incoming calls, notices and the device state through
// its signals. All of it runs on the user-interface thread.
//
// What it works with comes in as parts (clock, device, call-log store,
// lookups, sound), so tests drive it with scripts of device events.

#include "client/telephony/callerlookup.h"
#include "client/telephony/pendingcalllog.h"
#include "client/telephony/phoneboxsettings.h"
#include "client/telephony/tcallinfo.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <functional>

namespace zelkor::client {

class CallLogStore;
class PhoneDevice;
struct DeviceEvent;

class PhoneBoxDriver : public QObject
{
    Q_OBJECT
public:
    struct Parts {
        std::function<QDateTime()> Now;
        PhoneDevice *Device = nullptr;
        CallLogStore *CallLog = nullptr;
        // Who owns a number; throws when the server fails.
        std::function<bool(const QString &number, CallerInfo &info)> LookupCaller;
        std::function<QString(const QString &number)> LookupArea;
        // Plays a sound file without waiting for it.
        std::function<void(const QString &file)> PlaySound;
        std::function<int()> OperatorId;
        // The program's folder, with a trailing "/".
        std::function<QString()> Home;
        // The account logged in to: a waiting call is written only there.
        std::function<QString()> Account;
        // Whether the client is logged in and its connection alive; while it
        // is not, a call's row is not tried but kept in the queue.
        std::function<bool()> Online;
    };

    explicit PhoneBoxDriver(Parts parts, QObject *parent = nullptr);
    ~PhoneBoxDriver() override;

    // (Re)reads the settings and (re)opens the device.
    void StartPhoneBox();
    // Closes the device; nothing of it reaches the driver afterwards.
    void ClosePhoneBox();

    // One device event (the library's callback, on the user-interface thread).
    void PhoneBoxEvent(int line, int code, intptr_t param, const QByteArray &callerText = {});
    void HandleDeviceEvent(const DeviceEvent &event);

    void StartCall(int line, const QString &type);
    // written (when given) becomes false when the row could not be written.
    QString UpdateCallerId(const QString &recordId, const QString &number, bool *written = nullptr);
    void FinishIncomingCall(TCallInfo &record);
    void SaveOutgoingCall(TCallInfo &record);
    void ComputeCallDurations(TCallInfo &record);
    void PlayRingSound();

    // Calls whose row could not be written wait in a file of the home
    // (PendingCallLog) until the connection returns or the client starts again.
    int PendingCallCount() const;
    // Writes the waiting calls of the account logged in to, oldest first,
    // each removed as soon as its row is stored; stops at the first failure.
    // Returns how many still wait.
    int WritePendingCalls();
    // What was found of queue files that could not be read in this run (each
    // set aside, the error log told): DamagedCallLog::Description, oldest first.
    const QStringList &DamagedQueueNotes() const { return m_damagedQueueNotes; }

    // The dial pad sent digits (the prefix and its comma included) on a line
    // whose handset is lifted: the line's call keeps number as the number
    // dialled. An idle line starts an outgoing call; a call under way keeps
    // its record (and its recording); an answered call only heard the keys.
    void DialledFromPad(int line, const QString &number, const QString &sentDigits);
    // A call made up by the user: the caller is number, nobody's yet, and the
    // main window shows it as it shows a ringing call. No row is written.
    void SimulateIncomingCall(const QString &number);

    // State the call windows read.
    const PhoneBoxSettings &Settings() const { return m_settings; }
    PhoneDevice &Device() const { return *m_parts.Device; }
    int LineHandle1() const { return m_lineHandle1; }
    int LineHandle2() const { return m_lineHandle2; }
    TCallInfo &CallInfoLine1() { return m_callInfo1; }
    TCallInfo &CallInfoLine2() { return m_callInfo2; }
    TCallInfo &CallInfoOf(int line) { return isLine2(line) ? m_callInfo2 : m_callInfo1; }
    // The call of a number: a line's current call, line 1 first, else the
    // last call that ended on a line (a call missed while a window asked
    // about it still has its row, time and number); null when none.
    const TCallInfo *FindCall(const QString &number) const;
    const QString &IncomingNumber() const { return m_incomingNumber; }
    const QString &IncomingName() const { return m_incomingName; }
    // The recording folder, with a trailing "/".
    const QString &RecordFolder() const { return m_recordFolder; }
    // The calibration step of the settings dialog: 1 off-hook, 2 on-hook, else none.
    void SetVoltageStep(int step) { m_voltageStep = step; }
    int VoltageStep() const { return m_voltageStep; }

signals:
    // Status-bar panel 5.
    void StatusText(const QString &text);
    // A short notice toast.
    void Notice(const QString &text);
    // An incoming call rang or its number came: the main window shows it soon.
    void IncomingCall(const QString &number, const QString &name);
    // IncomingNumber or IncomingName changed (a new call's first ring clears them).
    void CallerChanged(const QString &number, const QString &name);
    // A recording of the call with this row started or stopped.
    void RecordingChanged(const QString &recordId, bool recording);
    // A voltage reading for the calibration step 1 or 2.
    void VoltageRead(int step, int value);
    // The number of calls waiting for their row changed.
    void PendingCallsChanged(int count);
    // A queue file that could not be read was set aside (DamagedQueueNotes).
    void QueueDamaged(const QString &note);

private:
    QString now() const;
    bool isLine2(int line) const { return m_lineHandle2 != 0 && line == m_lineHandle2; }
    int &ringCount(int line) { return isLine2(line) ? m_ringCount2 : m_ringCount1; }
    QString ownNumber(int line) const;
    QString recordFolder() const;
    // Sets a queue file that cannot be read aside and says so (the error log,
    // a notice, QueueDamaged), so that its calls are never silently lost.
    void setAsideDamagedQueue();
    void lineReady(int line);
    QString simulatorNote();
    void ring(int line);
    void offHook(int line);
    void hangUp(int line);
    void ringStopped(int line);
    void callerId(int line, const QByteArray &text);
    void digit(int line, intptr_t code);
    void setCaller(const QString &number, const QString &name);
    void startRecording(int line, TCallInfo &record);
    void stopRecording(int line, TCallInfo &record);
    void dropShortRecording(TCallInfo &record);
    CallerInfo lookupForRow(const QString &number);
    // The columns a new row of the call log starts with: kind, number, times, creator and the line's own number.
    void writeNewRowColumns(CallLogStore &store, const QString &type, const QString &phone, const TCallInfo &record);
    void writeTalkColumns(CallLogStore &store, const PendingCall &record);
    void writeLinkColumns(CallLogStore &store, const CallerInfo &info);
    bool online() const { return !m_parts.Online || m_parts.Online(); }
    PendingCallLog pendingLog() const { return PendingCallLog(m_parts.Home()); }
    // What the row of a call that ends now needs, as the queue keeps it.
    PendingCall pendingOf(const TCallInfo &record, const QString &type) const;
    // Writes the call's whole row (the one the first ring wrote, else a new
    // one); the row's id, empty on failure.
    QString writeCall(const PendingCall &call);
    // Writes the call's row now, or keeps it in the queue when that fails;
    // the row's id, empty when the call waits.
    QString writeOrKeep(const PendingCall &call);

    Parts m_parts;
    PhoneBoxSettings m_settings;
    QString m_recordFolder;
    int m_lineHandle1 = 0;
    int m_lineHandle2 = 0;
    int m_ringCount1 = 0;
    int m_ringCount2 = 0;
    QString m_incomingNumber;
    QString m_incomingName;
    TCallInfo m_callInfo1;
    TCallInfo m_callInfo2;
    TCallInfo m_endedCall1;
    TCallInfo m_endedCall2;
    int m_voltageStep = 0;
    bool m_deviceFaultShown = false;
    bool m_writingPending = false;
    QStringList m_damagedQueueNotes;
    // Why phonebox-sim cannot reach this client, shown after the device state; empty when it can.
    QString m_simulatorNote;
};

// "hh:mm:ss" of a span between two time texts as the call log shows it:
// "mm:ss", or "hh:mm:ss" from one hour on (hours within one day); empty
// when either text is no time.
QString CallDurationText(const QString &from, const QString &to);

} // namespace zelkor::client
