/*
 * Wraps the device library's C functions in an object and carries the library's callbacks over to
 * that object's thread. Open makes the object the one receiver and gives the opening a new number;
 * callback copies each event and queues it with that number, and receive passes it to the sink
 * only while the number is still current. The receiver and the numbers are shared between the
 * library's thread and Open and Close, under receiverMutex. The line functions pass straight
 * through to the library and do not look at IsOpen.
 */
#include "client/telephony/phonedevice.h"

#include "platform/phonebox/ubox.h"

#include <QFile>
#include <QMetaObject>
#include <QPointer>

#include <cstring>
#include <dlfcn.h>
#include <mutex>

namespace zelkor::client {

namespace {

// The device that receives the library's callback, and the opening it
// belongs to; the callback runs on the library's thread.
std::mutex receiverMutex;
QPointer<PhoneDevice> receiver;
quint64 receiverGeneration = 0;
// Counts openings and is raised before use, so the first opening is 1 and 0 is left to mean
// closed.
quint64 lastGeneration = 0;

} // namespace

PhoneDevice::PhoneDevice(QObject *parent) : QObject(parent) {}

// The stand-in's control functions are not part of the device's interface:
// they are looked up, and a real box's library simply has none.
int PhoneDevice::SimulatorSocketProblem(QString *path) const
{
    using Problem = int (*)();
    using Path = const char *(*)();
    const auto problem = reinterpret_cast<Problem>(dlsym(RTLD_DEFAULT, "phonebox_sim_socket_problem"));
    const auto socketPath = reinterpret_cast<Path>(dlsym(RTLD_DEFAULT, "phonebox_sim_socket_path"));
    if (!problem || !IsOpen())
        return 0;
    // The path is filled in whenever the device is open and the library has the function, even if
    // the answer is then 0; otherwise the caller's string stays as it was.
    if (path && socketPath)
        *path = QFile::decodeName(socketPath());
    return problem();
}

PhoneDevice::~PhoneDevice()
{
    Close();
}

void PhoneDevice::callback(intptr_t line, intptr_t event, intptr_t param, intptr_t, intptr_t, intptr_t)
{
    DeviceEvent copy;
    copy.Line = int(line);
    copy.Code = int(event);
    copy.Param = param;
    // Here param is a pointer to text, not a number. It is zeroed in the copy so that no pointer
    // outlives the callback, and strnlen stops at kMaxCallerText if no terminator comes earlier.
    if (event == UBOX_EVENT_CALLER_ID) {
        copy.Param = 0;
        if (param) {
            const char *text = reinterpret_cast<const char *>(param);
            copy.Text = QByteArray(text, qsizetype(strnlen(text, kMaxCallerText)));
        }
    }
    std::lock_guard<std::mutex> lock(receiverMutex);
    if (!receiver)
        return;
    QPointer<PhoneDevice> target = receiver;
    const quint64 generation = receiverGeneration;
    // Queued, so the sink never runs on the library's thread. The generation is taken now, not at
    // delivery, which lets receive tell an old opening's event from a new one's.
    QMetaObject::invokeMethod(
        target.data(), [target, generation, copy] {
            if (target)
                target->receive(generation, copy);
        },
        Qt::QueuedConnection);
}

void PhoneDevice::receive(quint64 generation, const DeviceEvent &event)
{
    // An event queued under generation 1 that arrives after a reopening (m_generation 2) is
    // dropped, as is one arriving after Close (0).
    if (generation != m_generation || !m_sink)
        return;  // from an opening that was closed since
    m_sink(event);
}

void PhoneDevice::Open(EventSink sink)
{
    Close();
    {
        std::lock_guard<std::mutex> lock(receiverMutex);
        // With its generation at 0 the other object counts as closed, so its own Close or
        // destructor returns early and does not shut the box opened here.
        if (receiver && receiver != this) {
            // Another device object held the box: it loses its events.
            receiver->m_generation = 0;
            receiver->m_sink = nullptr;
        }
        receiver = this;
        m_generation = receiverGeneration = ++lastGeneration;
    }
    m_sink = std::move(sink);
    // Comes last: an event may arrive as soon as the library is open, and by then the receiver,
    // generation and sink must be set.
    ubox_open(&PhoneDevice::callback, 0);
}

void PhoneDevice::Close()
{
    if (!IsOpen())
        return;
    // Called before the mutex is taken, because a callback still running needs that mutex to
    // finish.
    ubox_close();
    std::lock_guard<std::mutex> lock(receiverMutex);
    receiver = nullptr;
    m_generation = 0;
    m_sink = nullptr;
}

bool PhoneDevice::IsOpen() const
{
    return m_generation != 0;
}

int PhoneDevice::LineState(int line) const
{
    return ubox_get_line_state(line);
}

int PhoneDevice::RecordFile(int line, const QString &path)
{
    return ubox_record_file(line, QFile::encodeName(path).constData(), UBOX_RECORD_FORMAT_MP3);
}

int PhoneDevice::StopRecord(int line)
{
    return ubox_stop_record(line);
}

int PhoneDevice::SendDtmf(int line, const QString &digits)
{
    return ubox_send_dtmf(line, digits.toLatin1().constData());
}

int PhoneDevice::StartReadLineVoltage(int line)
{
    return ubox_start_read_line_voltage(line);
}

int PhoneDevice::StopReadLineVoltage(int line)
{
    return ubox_stop_read_line_voltage(line);
}

int PhoneDevice::SetHookoffThreshold(int line, int threshold)
{
    return ubox_set_hookoff_threshold(line, threshold);
}

} // namespace zelkor::client
