/*
 * Drives the call records from the phone device's events and gets each finished call into the call
 * log. Device events enter PhoneBoxEvent, which works on the TCallInfo of the line: StartCall
 * begins a record, off-hook and caller ID fill it, and the ring's stop or the hang-up stores it.
 * What cannot be stored goes through writeOrKeep into the queue file, which WritePendingCalls
 * empties when the server is online. StartPhoneBox must come first, since it reads the settings
 * and sets the recording folder that the handlers use.
 */
#include "client/telephony/phoneboxdriver.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/grid/gridhelpers.h"
#include "client/telephony/calllogstore.h"
#include "client/telephony/tcallinfo.h"
#include "client/telephony/phonedevice.h"
#include "common/gbk.h"
#include "platform/data/sqltext.h"
#include "platform/phonebox/ubox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace zelkor::client {

namespace {

const QString kUnknownCaller = QStringLiteral("未知来电");
// A recording shorter than this is deleted at hang-up when DeleteRecFile is set.
constexpr qint64 kShortestRecordingSeconds = 5;

// The caller's number as text: UTF-8, or GBK from a device that sends it;
// control characters dropped.
QString callerText(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end an error at once instead of waiting for more
    // bytes, so such input also falls back to GBK.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = FromGbk(bytes);
    text.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
    return text.trimmed();
}

// Answers -1 when a time is missing or malformed, and a negative number when the end lies before
// the begin; callers take anything below 0 as no duration.
qint64 secondsBetween(const QString &from, const QString &to)
{
    const QDateTime begin = QDateTime::fromString(from, CallTimeFormat);
    const QDateTime end = QDateTime::fromString(to, CallTimeFormat);
    if (!begin.isValid() || !end.isValid())
        return -1;
    return begin.secsTo(end);
}

} // namespace

// 3725 seconds give 1, 2 and 5, so "01:02:05"; 65 seconds give "01:05", since the hours appear
// only above 0. Unusable times give an empty text.
QString CallDurationText(const QString &from, const QString &to)
{
    const qint64 seconds = secondsBetween(from, to);
    if (seconds < 0)
        return {};
    const qint64 hours = (seconds / 3600) % 24;
    const qint64 minutes = (seconds / 60) % 60;
    const qint64 secs = seconds % 60;
    if (hours > 0)
        return QString::asprintf("%.2lld:%.2lld:%.2lld", hours, minutes, secs);
    return QString::asprintf("%.2lld:%.2lld", minutes, secs);
}

PhoneBoxDriver::PhoneBoxDriver(Parts parts, QObject *parent) : QObject(parent), m_parts(std::move(parts)) {}

PhoneBoxDriver::~PhoneBoxDriver()
{
    ClosePhoneBox();
}

QString PhoneBoxDriver::now() const
{
    return m_parts.Now().toString(CallTimeFormat);
}

QString PhoneBoxDriver::ownNumber(int line) const
{
    return isLine2(line) ? m_settings.PhoneNum2 : m_settings.PhoneNum1;
}

// ---------------------------------------------------------------- start and close

// SaveRecPath when it is a folder; else Record/ of the program's folder,
// made when missing; else the program's folder.
QString PhoneBoxDriver::recordFolder() const
{
    // Reads SaveRecPath from m_settings, so the settings must be loaded before this is called.
    const QString home = m_parts.Home();
    QString folder = QString(m_settings.SaveRecPath).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = ResolveInFolder(home, QStringLiteral("Record"));
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
            folder = home;
    }
    // File names are appended directly to the folder, so it must end in a slash.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

void PhoneBoxDriver::StartPhoneBox()
{
    // Starting again also serves as a reset: an open device is closed and opened anew with freshly
    // read settings.
    const bool wasOpen = m_parts.Device->IsOpen();
    m_settings = ReadPhoneBoxSettings(m_parts.Home() + QStringLiteral("PhoneBoxParm.ini"));
    if (!m_settings.UsePhoneBox)
        emit StatusText(QString());
    m_recordFolder = recordFolder();
    if (wasOpen) {
        emit Notice(QStringLiteral("正在重置来电显示设备，请稍等..."));
        // Lets the notice appear before Close, which may keep the thread busy.
        QCoreApplication::processEvents();
        m_parts.Device->Close();
    }
    // Handles of the former session mean nothing to the newly opened device; lineReady assigns
    // them again.
    m_lineHandle1 = m_lineHandle2 = 0;
    m_simulatorNote.clear();
    if (m_settings.UsePhoneBox) {
        m_parts.Device->Open([this](const DeviceEvent &event) { HandleDeviceEvent(event); });
        // Asked after Open, since it reports on the socket of the device just opened.
        m_simulatorNote = simulatorNote();
    }
    // Calls a former run could not write wait no longer than the next start.
    WritePendingCalls();
}

void PhoneBoxDriver::ClosePhoneBox()
{
    // The destructor comes here too, so a driver without a device must pass.
    if (m_parts.Device)
        m_parts.Device->Close();
}

// ---------------------------------------------------------------- events

void PhoneBoxDriver::HandleDeviceEvent(const DeviceEvent &event)
{
    PhoneBoxEvent(event.Line, event.Code, event.Param, event.Text);
}

void PhoneBoxDriver::PhoneBoxEvent(int line, int code, intptr_t param, const QByteArray &callerTextBytes)
{
    // A std::exception from a handler ends here in the log and does not pass into the device's
    // callback; later events are handled as usual.
    try {
        switch (code) {
        case UBOX_EVENT_LINE_READY:
            lineReady(line);
            break;
        case UBOX_EVENT_DEVICE_REMOVED:
            // Only the handle of the removed line is cleared, so a second line stays assigned.
            if (m_lineHandle1 == line)
                m_lineHandle1 = 0;
            if (m_lineHandle2 == line)
                m_lineHandle2 = 0;
            emit StatusText(QStringLiteral("来电设备：设备已拔出"));
            break;
        case UBOX_EVENT_RING:
            ring(line);
            break;
        case UBOX_EVENT_OFF_HOOK:
            offHook(line);
            break;
        case UBOX_EVENT_CABLE_OUT:
            emit Notice(QStringLiteral("系统检测到电话线被拔掉，请检查！"));
            break;
        case UBOX_EVENT_RING_STOP:
            // The order matters: ringStopped still needs the record of the missed call, which
            // StartCall then replaces with an idle one of type "0".
            setCaller(QString(), QString());
            ringCount(line) = 0;
            ringStopped(line);
            StartCall(line, QStringLiteral("0"));
            break;
        case UBOX_EVENT_VOLTAGE:
            // Readings count only while a measuring step, 1 or 2, is set and the value is
            // positive.
            if (param > 0 && (m_voltageStep == 1 || m_voltageStep == 2))
                emit VoltageRead(m_voltageStep, int(param));
            break;
        case UBOX_EVENT_CALLER_ID:
            callerId(line, callerTextBytes);
            break;
        case UBOX_EVENT_DTMF:
            digit(line, param);
            break;
        case UBOX_EVENT_FAULT:
            emit StatusText(QStringLiteral("来电设备：设备故障"));
            // The status bar shows each fault, but the notice comes once while the flag is set, so
            // a repeating fault does not flood the user.
            if (!m_deviceFaultShown) {
                m_deviceFaultShown = true;
                emit Notice(QStringLiteral("未能找到来电显示设备，请重启软件并检查设备是否连接正常！"));
            }
            break;
        case UBOX_EVENT_HANG_UP:
            hangUp(line);
            break;
        default:
            break;
        }
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("处理来电设备事件%1").arg(code), error, FailureAudience::Log);
    }
}

void PhoneBoxDriver::lineReady(int line)
{
    if (m_settings.TwoLines() && m_lineHandle1 != 0 && m_lineHandle1 != line)
        m_lineHandle2 = line;
    else
        m_lineHandle1 = line;
    emit StatusText(QStringLiteral("来电设备：检测正常") + m_simulatorNote);
}

// The stand-in keeps its control socket to its user alone; where it could
// not make one, the status bar and the error log say why, since a person
// ringing with phonebox-sim would otherwise see nothing happen.
QString PhoneBoxDriver::simulatorNote()
{
    QString path;
    const int problem = m_parts.Device->SimulatorSocketProblem(&path);
    // Short for the status bar (its tooltip shows it whole); the log names the file too.
    QString reason;
    QString detail;
    switch (problem) {
    case 0: return {};
    case 1:
        reason = QStringLiteral("套接字路径过长");
        detail = QStringLiteral("套接字路径“%1”为空或过长（最多107字节）").arg(path);
        break;
    case 2:
        reason = QStringLiteral("套接字文件夹他人可访问");
        detail = QStringLiteral("套接字所在文件夹“%1”不属于当前用户或其他用户可以访问（须为当前用户所有、权限0700）")
                     .arg(QFileInfo(path).path());
        break;
    case 3:
        reason = QStringLiteral("套接字已被另一客户端占用");
        detail = QStringLiteral("另一个正在运行的客户端已在“%1”接收模拟来电").arg(path);
        break;
    default:
        reason = QStringLiteral("无法创建套接字");
        detail = QStringLiteral("无法创建套接字“%1”").arg(path);
        break;
    }
    // The log gets the long detail with the path, the status bar only the short reason returned
    // below.
    ReportFailure(QStringLiteral("来电设备模拟器"), QStringLiteral("模拟来电无法连接本程序：") + detail, FailureAudience::Log);
    return QStringLiteral("（模拟来电无法连接：") + reason + QStringLiteral("）");
}

// A missed call whose row the first ring could not write (or could not
// complete) is written whole now, or waits in the queue.
void PhoneBoxDriver::ringStopped(int line)
{
    TCallInfo &record = CallInfoOf(line);
    // A record of another type, or a missed call whose row is complete, has nothing left to write.
    if (record.CallType != QLatin1String("3") || (record.HasRow() && !record.RowUnsaved))
        return;
    // The record may carry a row's ID; pendingOf passes it on, so that row is completed rather
    // than a second one inserted.
    const QString id = writeOrKeep(pendingOf(record, QStringLiteral("3")));
    if (!id.isEmpty())
        record.RecordId = id;
}

void PhoneBoxDriver::ring(int line)
{
    // Only the first ring starts a record; the count goes back to 0 at ring stop and hang-up, so
    // the next call begins with a first ring again.
    const int count = ++ringCount(line);
    if (count == 1) {
        setCaller(QString(), QString());
        StartCall(line, QStringLiteral("3"));
    }
    // Sent at every ring: with an empty number until the caller ID has arrived, with the number
    // after that.
    emit IncomingCall(m_incomingNumber, m_incomingName);
    if (m_settings.PlayPhoneWav)
        PlayRingSound();
}

const TCallInfo *PhoneBoxDriver::FindCall(const QString &number) const
{
    const QString trimmed = number.trimmed();
    for (const TCallInfo *call : {&m_callInfo1, &m_callInfo2, &m_endedCall1, &m_endedCall2}) {
        if (call->PhoneNumber.trimmed() == trimmed)
            return call;
    }
    return nullptr;
}

void PhoneBoxDriver::DialledFromPad(int line, const QString &number, const QString &sentDigits)
{
    // The reference stays good across StartCall, which assigns a new record into the same object.
    TCallInfo &record = CallInfoOf(line);
    // A line with an incoming call, answered or ringing, keeps its caller's number.
    if (record.CallType == QLatin1String("2") || record.CallType == QLatin1String("3"))
        return;
    if (record.CallType != QLatin1String("1"))
        StartCall(line, QStringLiteral("1"));
    record.PhoneNumber = number.trimmed();
    // The device reports the dialled tones back as digits; digit compares them with this text.
    // "9,123" is kept as "9123", because the comma is dropped.
    record.PadEcho = sentDigits;
    record.PadEcho.remove(QLatin1Char(','));
}

void PhoneBoxDriver::SimulateIncomingCall(const QString &number)
{
    // Goes through the same signals as a real ring but starts no record and writes no row.
    setCaller(number.trimmed(), QString());
    if (m_settings.PlayPhoneWav)
        PlayRingSound();
    emit IncomingCall(m_incomingNumber, m_incomingName);
}

void PhoneBoxDriver::setCaller(const QString &number, const QString &name)
{
    m_incomingNumber = number;
    m_incomingName = name;
    emit CallerChanged(number, name);
}

void PhoneBoxDriver::callerId(int line, const QByteArray &bytes)
{
    TCallInfo &record = CallInfoOf(line);
    const QString number = callerText(bytes);
    record.PhoneNumber = number;
    // Starts as true because UpdateCallerId leaves it alone when there is no row; such a call is
    // written whole later anyway.
    bool written = true;
    setCaller(number, UpdateCallerId(record.RecordId, record.PhoneNumber, &written));
    // Tells the end of the call that its row still lacks the number and the owner, so the whole
    // row is written then.
    if (!written)
        record.RowUnsaved = true;
    emit IncomingCall(m_incomingNumber, m_incomingName);
}

void PhoneBoxDriver::digit(int line, intptr_t code)
{
    TCallInfo &record = CallInfoOf(line);
    if (record.CallType != QLatin1String("1"))
        return;
    // Only a printable key is a digit; anything else the device may send is dropped.
    if (code <= 0x20 || code >= 0x7F)
        return;
    const QChar key = QChar(char16_t(code));
    // With "9123" awaited, the tones 9, 1, 2 and 3 are swallowed, since DialledFromPad has already
    // stored the number. The first tone that differs drops the rest of the echo and is added as a
    // digit.
    if (!record.PadEcho.isEmpty()) {
        const bool echoed = record.PadEcho.front() == key;
        record.PadEcho.remove(0, 1);
        if (echoed)
            return;
        record.PadEcho.clear();
    }
    record.PhoneNumber += key;
    const QString &prefix = m_settings.CallAddNoValue;
    // With the prefix "9", the keys 9 and comma leave "9,", which is removed at once, so the
    // number holds what follows it.
    if (!prefix.isEmpty())
        record.PhoneNumber.remove(prefix + QLatin1Char(','));
}

// A ringing line that goes off-hook is an answered incoming call whether or
// not its row could be written at the first ring.
void PhoneBoxDriver::offHook(int line)
{
    TCallInfo &record = CallInfoOf(line);
    // Without a row or a ring before it, lifting the handset means an outgoing call.
    if (record.HasRow() || record.CallType == QLatin1String("3")) {
        record.TalkBegin = now();
        record.CallType = QStringLiteral("2");
        if (m_settings.AutoRecCallIn)
            startRecording(line, record);
        return;
    }
    // Replaces the record, so the recording must start after it or its file name would be lost.
    StartCall(line, QStringLiteral("1"));
    if (m_settings.AutoRecCallOut) {
        startRecording(line, CallInfoOf(line));
        emit Notice(QStringLiteral("系统已经检测到去电，并自动启动录音！"));
    }
}

void PhoneBoxDriver::hangUp(int line)
{
    ringCount(line) = 0;
    TCallInfo &record = CallInfoOf(line);
    if (record.HasRow() || record.CallType == QLatin1String("2")) {
        record.TalkEnd = now();
        // The recording stops before the durations are computed, since that sets RecEnd. The
        // short-recording test needs RecEnd too, and must run before the row takes the file name.
        stopRecording(line, record);
        ComputeCallDurations(record);
        dropShortRecording(record);
        FinishIncomingCall(record);
    } else if (record.CallType == QLatin1String("1")) {
        stopRecording(line, record);
        ComputeCallDurations(record);
        dropShortRecording(record);
        // An outgoing call has had no row until now; this is its first and only write from here.
        SaveOutgoingCall(record);
    }
    // Runs last, because it clears the record. A record that got its row above is first copied to
    // the ended call, where FindCall still finds it.
    StartCall(line, QStringLiteral("0"));
}

void PhoneBoxDriver::startRecording(int line, TCallInfo &record)
{
    // One reading of the clock serves both texts, so the begin time and the file name agree; the
    // milliseconds in the name keep quick successive recordings apart.
    const QDateTime at = m_parts.Now();
    record.RecBegin = at.toString(CallTimeFormat);
    record.RecFileName = m_recordFolder + at.toString(QStringLiteral("yyyyMMdd_hhmmsszzz")) + QStringLiteral(".mp3");
    record.Recording = true;
    // A recording the device refuses is named nowhere: no row points at a file that was never made.
    if (m_parts.Device->RecordFile(line, record.RecFileName) != 0) {
        record.Recording = false;
        record.RecBegin.clear();
        record.RecFileName.clear();
        return;
    }
    emit RecordingChanged(record.RecordId, true);
}

void PhoneBoxDriver::stopRecording(int line, TCallInfo &record)
{
    // Makes the call harmless for a line that does not record, so hangUp need not ask first.
    if (!record.Recording)
        return;
    record.Recording = false;
    record.RecEnd = now();
    m_parts.Device->StopRecord(line);
    emit RecordingChanged(record.RecordId, false);
}

void PhoneBoxDriver::dropShortRecording(TCallInfo &record)
{
    if (!m_settings.DeleteRecFile || record.RecFileName.isEmpty())
        return;
    // With the limit of 5, a recording of 4 seconds is deleted and one of 5 is kept. Unusable
    // times keep the file.
    const qint64 seconds = secondsBetween(record.RecBegin, record.RecEnd);
    if (seconds < 0 || seconds >= kShortestRecordingSeconds)
        return;
    QFile::remove(record.RecFileName);
    // Clears the name so that the row points at no deleted file; the begin time and total of the
    // recording stay.
    record.RecFileName.clear();
}

// ---------------------------------------------------------------- rows

void PhoneBoxDriver::StartCall(int line, const QString &type)
{
    TCallInfo &record = CallInfoOf(line);
    // Must precede the reset. A call without a row is not kept, so it does not replace the last
    // ended one.
    if (record.HasRow())
        (isLine2(line) ? m_endedCall2 : m_endedCall1) = record;
    record = TCallInfo{};
    // Set before the insert, since writeNewRowColumns reads the line and the call date from the
    // record.
    record.LineHandle = line;
    record.CallType = type;
    record.CallDate = now();
    // Offline the row is not tried: the call is written whole at its end, or waits.
    if (type == QLatin1String("0") || type == QLatin1String("1") || !online())
        return;
    // Reached for a ringing call (type "3"): its row exists from the first ring, with the
    // unknown-caller text until callerId replaces it. A failed insert leaves RecordId empty, and
    // ringStopped or FinishIncomingCall then writes the whole row.
    record.RecordId = m_parts.CallLog->Insert([&](CallLogStore &row) {
        writeNewRowColumns(row, type, kUnknownCaller, record);
        row.SetText(QStringLiteral("TALKTOTAL"), QStringLiteral("00:00"));
        row.SetText(QStringLiteral("RECTOTAL"), QStringLiteral("00:00"));
    });
}

// Who owns the number for a row; a failed lookup leaves the row without
// link data rather than losing the call.
CallerInfo PhoneBoxDriver::lookupForRow(const QString &number)
{
    CallerInfo info;
    try {
        m_parts.LookupCaller(number, info);
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("查询来电号码"), error, FailureAudience::Log);
        // The lookup may have filled some members before it failed; a fresh one keeps half an
        // answer out of the row.
        info = CallerInfo{};
    }
    return info;
}

void PhoneBoxDriver::writeNewRowColumns(CallLogStore &row, const QString &type, const QString &phone,
                                        const TCallInfo &record)
{
    row.SetInt(QStringLiteral("CALL_TYPE"), type);
    row.SetText(QStringLiteral("CALL_PHONE"), phone);
    row.SetTime(QStringLiteral("CALL_DATE"), record.CallDate);
    row.SetInt(QStringLiteral("CREATE_USERID"), QString::number(m_parts.OperatorId()));
    row.SetTime(QStringLiteral("CREATE_DATE"), now());
    row.SetText(QStringLiteral("PHONE_NUM"), ownNumber(record.LineHandle));
}

void PhoneBoxDriver::writeLinkColumns(CallLogStore &row, const CallerInfo &info)
{
    const auto orZero = [](const QString &text) { return text.isEmpty() ? QStringLiteral("0") : text; };
    row.SetInt(QStringLiteral("LINK_TYPE"), orZero(info.LinkType));
    row.SetInt(QStringLiteral("CLIENT_ID"), orZero(info.ClientId));
    row.SetInt(QStringLiteral("LINKMAN_ID"), orZero(info.LinkmanId));
    row.SetInt(QStringLiteral("MEMBER_ID"), orZero(info.MemberId));
    row.SetText(QStringLiteral("LINKNAME"), info.DisplayName);
}

void PhoneBoxDriver::writeTalkColumns(CallLogStore &row, const PendingCall &record)
{
    row.SetTime(QStringLiteral("TALKBEGIN_TIME"), record.TalkBegin);
    row.SetText(QStringLiteral("TALKTOTAL"), record.TalkTotal);
    row.SetTime(QStringLiteral("RECBEGIN_TIME"), record.RecBegin);
    row.SetText(QStringLiteral("RECTOTAL"), record.RecTotal);
    row.SetText(QStringLiteral("RECFILE_NAME"), record.RecFileName);
    // The size is read when the row is written, so for a queued call it is the file's size at that
    // later time, or empty when the file is gone by then.
    const QFileInfo file(record.RecFileName);
    row.SetText(QStringLiteral("RECFILE_SIZE"),
                !record.RecFileName.isEmpty() && file.isFile() ? FormatFileSize(file.size()) : QString());
    // Without a number the column is left alone, so an area stored earlier survives.
    if (!record.PhoneNumber.isEmpty())
        row.SetText(QStringLiteral("PHONE_AREA"), m_parts.LookupArea(record.PhoneNumber));
}

// Adds number, owner and area to a row written at the first ring and answers the owner's display
// name. Without a row the answer is empty and written is left untouched.
QString PhoneBoxDriver::UpdateCallerId(const QString &recordId, const QString &number, bool *written)
{
    const QString id = recordId.trimmed();
    if (id.isEmpty() || id == QLatin1String("0"))
        return {};
    if (!online()) {
        // The row is completed when the call ends, or waits with it.
        if (written)
            *written = false;
        return {};
    }
    // Both lookups finish before the row is opened, so the edit is not held up by them.
    const CallerInfo info = lookupForRow(number);
    const QString area = m_parts.LookupArea(number);
    const bool stored = m_parts.CallLog->Update(id, [&](CallLogStore &row) {
        row.SetText(QStringLiteral("CALL_PHONE"), number.isEmpty() ? kUnknownCaller : number);
        writeLinkColumns(row, info);
        row.SetText(QStringLiteral("PHONE_AREA"), area);
    });
    if (written)
        *written = stored;
    // The name is returned even if the update failed, so the call window can still show it.
    return info.DisplayName;
}

void PhoneBoxDriver::FinishIncomingCall(TCallInfo &record)
{
    const PendingCall call = pendingOf(record, QStringLiteral("2"));
    // The short update adds only talk and recording data, so it is enough only when the row
    // already holds the caller's data; RowUnsaved says that it does not.
    if (record.HasRow() && !record.RowUnsaved && online()) {
        const bool stored = m_parts.CallLog->Update(record.RecordId, [&](CallLogStore &row) {
            // Only a row still marked as missed becomes an answered one; another type in the row
            // stays.
            if (row.Value(QStringLiteral("CALL_TYPE")).toInt() == 3)
                row.SetInt(QStringLiteral("CALL_TYPE"), QStringLiteral("2"));
            writeTalkColumns(row, call);
        });
        if (stored)
            return;
    }
    // An answered call whose row the first ring could not write (or finish) gets it whole now, or waits.
    const QString id = writeOrKeep(call);
    if (!id.isEmpty())
        record.RecordId = id;
}

void PhoneBoxDriver::SaveOutgoingCall(TCallInfo &record)
{
    // Lifting the handset without dialling is no call: nothing is written, and its recording goes
    // too.
    if (record.PhoneNumber.trimmed().isEmpty()) {
        if (!record.RecFileName.isEmpty() && QFileInfo::exists(record.RecFileName))
            QFile::remove(record.RecFileName);
        return;
    }
    // Empty when the call went to the queue, so the record then counts as having no row.
    record.RecordId = writeOrKeep(pendingOf(record, QStringLiteral("1")));
}

// ---------------------------------------------------------------- calls waiting for their row

PendingCall PhoneBoxDriver::pendingOf(const TCallInfo &record, const QString &type) const
{
    PendingCall call;
    // The account getter is optional; without one the entry belongs to the empty account, the same
    // value WritePendingCalls compares with.
    call.Account = m_parts.Account ? m_parts.Account() : QString();
    call.RecordId = record.HasRow() ? record.RecordId.trimmed() : QString();
    call.CallType = type;
    call.PhoneNumber = record.PhoneNumber.trimmed();
    call.OwnNumber = ownNumber(record.LineHandle);
    call.CallDate = record.CallDate;
    // Fixed here and kept in the queue, so each later try has the same CREATE_DATE and can
    // recognise a row stored before.
    call.CreateDate = now();
    call.OperatorId = m_parts.OperatorId();
    call.TalkBegin = record.TalkBegin;
    call.TalkTotal = record.TalkTotal;
    call.RecBegin = record.RecBegin;
    call.RecTotal = record.RecTotal;
    call.RecFileName = record.RecFileName;
    // A missed call's row says it had no talk and no recording.
    if (type == QLatin1String("3")) {
        call.TalkTotal = QStringLiteral("00:00");
        call.RecTotal = QStringLiteral("00:00");
    }
    return call;
}

QString PhoneBoxDriver::writeCall(const PendingCall &call)
{
    // A call without a number has no owner to look up and gets empty link data.
    const CallerInfo info = call.PhoneNumber.isEmpty() ? CallerInfo{} : lookupForRow(call.PhoneNumber);
    // The row the first ring wrote; else the one an earlier try of this very
    // call stored before the client could take it off the queue (the call's
    // times and operator name it), so no call is written twice.
    bool hasId = false;
    const qlonglong id = call.RecordId.toLongLong(&hasId);
    // RecordId "512" gives "ID = 512"; an empty or zero one is matched by its times, operator and
    // numbers. COALESCE lets an empty own number match NULL as well. The texts go in together in
    // the last arg call, so a "%5" inside the number is not taken for a placeholder.
    const QString where = hasId && id != 0
        ? QStringLiteral("ID = %1").arg(id)
        : QStringLiteral("CALL_DATE = %1 AND CREATE_DATE = %2 AND CREATE_USERID = %3 AND CALL_PHONE = %4 "
                         "AND COALESCE(PHONE_NUM, '') = %5")
              .arg(data::SqlDateTime(QDateTime::fromString(call.CallDate, CallTimeFormat)),
                   data::SqlDateTime(QDateTime::fromString(call.CreateDate, CallTimeFormat)))
              .arg(call.OperatorId)
              .arg(data::QuotedStr(call.PhoneNumber.isEmpty() ? kUnknownCaller : call.PhoneNumber),
                   data::QuotedStr(call.OwnNumber));
    return m_parts.CallLog->Store(where, [&](CallLogStore &row) {
        // A found row keeps its creation data and date; only an unanswered call that was answered
        // after all changes its type.
        if (row.IsNewRow()) {
            row.SetInt(QStringLiteral("CALL_TYPE"), call.CallType);
            row.SetTime(QStringLiteral("CALL_DATE"), call.CallDate);
            row.SetInt(QStringLiteral("CREATE_USERID"), QString::number(call.OperatorId));
            row.SetTime(QStringLiteral("CREATE_DATE"), call.CreateDate);
            row.SetText(QStringLiteral("PHONE_NUM"), call.OwnNumber);
        } else if (call.CallType == QLatin1String("2") && row.Value(QStringLiteral("CALL_TYPE")).toInt() == 3) {
            row.SetInt(QStringLiteral("CALL_TYPE"), call.CallType);
        }
        row.SetText(QStringLiteral("CALL_PHONE"), call.PhoneNumber.isEmpty() ? kUnknownCaller : call.PhoneNumber);
        writeLinkColumns(row, info);
        writeTalkColumns(row, call);
    });
}

// Stores the call now, or puts it in the queue. Callers tell the two apart by the answer: the
// row's ID, or an empty text for a call that waits or could not even be queued.
QString PhoneBoxDriver::writeOrKeep(const PendingCall &call)
{
    if (online()) {
        const QString id = writeCall(call);
        if (!id.isEmpty()) {
            // The connection works: calls that wait go now too.
            WritePendingCalls();
            return id;
        }
    }
    // Done before Add, which would move a damaged file aside without taking over the calls that
    // can still be read.
    setAsideDamagedQueue();
    if (!pendingLog().Add(call))
        ReportFailure(QStringLiteral("保存通话记录"),
                      QStringLiteral("无法写入待保存的通话文件 %1").arg(pendingLog().Path()), FailureAudience::Log);
    else
        ReportFailure(QStringLiteral("保存通话记录"),
                      QStringLiteral("与应用服务器的连接不可用，通话记录（%1 %2）暂存本机，连接恢复后写入")
                          .arg(call.CallDate, call.PhoneNumber.isEmpty() ? kUnknownCaller : call.PhoneNumber),
                      FailureAudience::Log);
    emit PendingCallsChanged(PendingCallCount());
    return {};
}

int PhoneBoxDriver::PendingCallCount() const
{
    return pendingLog().Count();
}

void PhoneBoxDriver::setAsideDamagedQueue()
{
    const std::optional<DamagedCallLog> damaged = pendingLog().SetAsideIfDamaged();
    if (!damaged)
        return;
    // The text holds path and counts, so it serves as the key for what was already told; a file
    // moved aside gets a new name and thus a new note.
    const QString note = damaged->Description();
    // A file that could not even be moved aside is met again at each try: told once.
    if (m_damagedQueueNotes.contains(note))
        return;
    m_damagedQueueNotes.append(note);
    ReportFailure(QStringLiteral("读取待写入的通话"), note, FailureAudience::Log);
    emit Notice(QStringLiteral("待写入通话记录的文件已损坏，详见通话记录管理"));
    emit QueueDamaged(note);
}

// Tries the waiting calls of the current account in order and answers how many still wait, those
// of other accounts included.
int PhoneBoxDriver::WritePendingCalls()
{
    // At start and whenever the calls are written: a file that cannot be read is set aside at once.
    setAsideDamagedQueue();
    const PendingCallLog log = pendingLog();
    // A second round inside a running one would work on its own copy of the list, and each would
    // save over the other's removals.
    if (m_writingPending || !online())
        return log.Count();
    m_writingPending = true;
    const QString account = m_parts.Account ? m_parts.Account() : QString();
    QList<PendingCall> calls = log.Load();
    const qsizetype before = calls.size();
    for (qsizetype i = 0; i < calls.size();) {
        // Another account's call stays in the file until that account is in use.
        if (calls[i].Account != account) {
            ++i;
            continue;
        }
        if (!writeCall(calls[i]).isEmpty()) {
            // After a removal the next call moves to index i, so i must not advance.
            calls.removeAt(i);
            // Saved after every stored call, so an interruption leaves at most that one both
            // stored and queued; the where text of writeCall finds its row again.
            log.Save(calls);
            continue;
        }
        // A lost connection ends the round; a row the server refused waits
        // without holding up the calls after it.
        if (!online())
            break;
        ++i;
    }
    m_writingPending = false;
    // Listeners hear only of a changed count, not of a round that stored nothing.
    if (calls.size() != before)
        emit PendingCallsChanged(int(calls.size()));
    return int(calls.size());
}

// Fills in missing end times and turns the begin and end pairs into texts. A total whose begin is
// missing or whose times are unusable keeps its former value.
void PhoneBoxDriver::ComputeCallDurations(TCallInfo &record)
{
    if (record.TalkEnd.isEmpty())
        record.TalkEnd = now();
    if (!record.TalkBegin.isEmpty() && !record.TalkEnd.isEmpty()) {
        const QString total = CallDurationText(record.TalkBegin, record.TalkEnd);
        if (!total.isEmpty())
            record.TalkTotal = total;
    }
    if (!record.RecBegin.isEmpty()) {
        if (record.RecEnd.isEmpty())
            record.RecEnd = now();
        const QString total = CallDurationText(record.RecBegin, record.RecEnd);
        if (!total.isEmpty())
            record.RecTotal = total;
    }
}

void PhoneBoxDriver::PlayRingSound()
{
    const QString file = ResolveInFolder(m_parts.Home(), m_settings.PhoneWav.trimmed());
    // A missing file, or a path that leads to a folder, is passed over in silence; the player
    // itself is optional.
    if (QFileInfo(file).isFile() && m_parts.PlaySound)
        m_parts.PlaySound(file);
}

} // namespace zelkor::client
