/*
 * Keeps the state of one phone box under a single mutex and turns changes to it into events for
 * the client's callback. Device calls find a line by its handle, control calls by its number, and
 * what they cause goes through raise into one queue. deliver empties that queue with the mutex
 * released around the callback, on the delivery thread or, in synchronous mode, on the raising
 * thread. Voltage readings and recording lengths both come from nowMs, so a manual clock steers
 * them together. Open gives the lines their handles; before it and after Close the lookups find no
 * line.
 */
#include "platform/phonebox/simulator.h"

#include "platform/phonebox/controlsocket.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace zelkor::phonebox {

namespace {

// Line states: what ubox_get_line_state answers.
constexpr int kLineOnHook = 1;
constexpr int kLineRinging = 2;
constexpr int kLineCableOut = 0;
constexpr int64_t kReadingIntervalMs = 100;

std::string defaultSocketPath()
{
    // This variable counts even when it is set but empty, and Open then makes no socket. An empty
    // XDG_RUNTIME_DIR is passed over instead, as it would put the socket in the root folder.
    if (const char *path = std::getenv("ZELKOR_PHONEBOX_SOCKET"))
        return path;
    if (const char *runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return std::string(runtime) + "/zelkor-phonebox.sock";
    return "/tmp/zelkor-phonebox-" + std::to_string(getuid()) + "/phonebox.sock";
}

bool isDialDigit(char c)
{
    // Upper case A to D pass, lower case does not. The comma is left out because SendDtmf treats
    // it as a pause and not as a key.
    return (c >= '0' && c <= '9') || c == '*' || c == '#' || (c >= 'A' && c <= 'D');
}

} // namespace

Simulator &Simulator::Instance()
{
    // Built at the first call, which C++ makes safe between threads, and destroyed at program
    // exit, where the destructor stops a delivery thread still running.
    static Simulator simulator;
    return simulator;
}

// Defined here and not in the header because the unique_ptr member needs the full ControlSocket
// type, which the header only declares.
Simulator::Simulator() = default;

Simulator::~Simulator()
{
    // Destroying a std::thread that is still joinable ends the program, so the thread has to be
    // stopped and joined first.
    Close();
}

int64_t Simulator::nowMs() const
{
    // The manual clock starts at 0 and the steady clock at some point of the system's own, so
    // times taken from one mean nothing on the other. SetManualClock rebases the stored times for
    // that reason.
    if (m_manualClock)
        return m_manualMs;
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

Simulator::Line *Simulator::lineByHandle(int handle)
{
    // Closed and removed lines hold handle 0, so without this check a caller's 0 would match one
    // of them.
    if (!m_open || handle == 0)
        return nullptr;
    for (int i = 0; i < m_lineCount; ++i) {
        if (m_lines[i].handle == handle)
            return &m_lines[i];
    }
    return nullptr;
}

Simulator::Line *Simulator::lineByNumber(int lineNumber)
{
    // The handle check also refuses a line after RemoveDevice, when the device still counts as
    // open but its lines are gone.
    if (!m_open || lineNumber < 1 || lineNumber > m_lineCount || m_lines[lineNumber - 1].handle == 0)
        return nullptr;
    return &m_lines[lineNumber - 1];
}

// ---------------------------------------------------------------- delivery

void Simulator::raise(std::unique_lock<std::mutex> &lock, Event event)
{
    // Needs the lock held. In synchronous mode deliver lets go of it during the callback, which
    // may call Close or change a line, so callers must not rely on line state they read before the
    // raise.
    m_queue.push_back(std::move(event));
    ++m_raised;
    if (m_synchronous)
        deliver(lock);
    else
        m_wake.notify_all();
}

// Hands queued events to the callback in order, without the lock, so the
// callback may call the device functions. An event raised by the callback
// itself waits for the loop that is already running.
void Simulator::deliver(std::unique_lock<std::mutex> &lock)
{
    // Set while a callback runs: a nested raise in synchronous mode ends here, which keeps the
    // events in order and the callback from being entered within itself.
    if (m_delivering)
        return;
    m_delivering = true;
    // Checked afresh after each callback, since the callback may have closed the device, and Close
    // empties the queue and clears m_open.
    while (!m_queue.empty() && !m_stop && m_open) {
        Event event = std::move(m_queue.front());
        m_queue.pop_front();
        const ubox_event_callback callback = m_callback;
        lock.unlock();
        // The text belongs to the local event, so the pointer is good until the callback returns;
        // a client that wants it longer must copy it.
        const intptr_t param = event.hasText ? reinterpret_cast<intptr_t>(event.text.c_str()) : event.param;
        if (callback)
            callback(event.handle, event.code, param, 0, 0, 0);
        lock.lock();
        // Counted after the callback has returned and not when the event is taken, so that Flush
        // waits for the callback's work as well.
        ++m_handed;
    }
    m_delivering = false;
    m_delivered.notify_all();
}

void Simulator::dueReadings(std::deque<Event> &into)
{
    const int64_t now = nowMs();
    for (int i = 0; i < m_lineCount; ++i) {
        Line &line = m_lines[i];
        // Makes up for every interval missed. With nextReadingMs 100 and a clock at 350 it adds
        // readings for 100, 200 and 300 and leaves 400 as the next. All of them carry the voltage
        // of the hook state at this moment.
        while (line.reading && line.handle != 0 && line.nextReadingMs <= now) {
            Event event;
            event.handle = line.handle;
            event.code = UBOX_EVENT_VOLTAGE;
            event.param = line.offHook ? line.offHookVoltage : line.onHookVoltage;
            into.push_back(std::move(event));
            line.nextReadingMs += kReadingIntervalMs;
        }
    }
}

void Simulator::deliveryLoop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        // The readings are collected first and raised afterwards, so the walk over the lines is
        // finished before raise is called.
        std::deque<Event> readings;
        dueReadings(readings);
        for (Event &event : readings)
            raise(lock, std::move(event));
        deliver(lock);
        if (m_stop)
            break;
        bool reading = false;
        for (const Line &line : m_lines)
            reading = reading || (line.reading && line.handle != 0);
        // Half an interval, 50 ms, bounds how long a due reading waits for the loop to look. A
        // wake-up without cause does no harm, as the loop checks the queue and the clock again.
        // With the manual clock no timeout is needed: AdvanceClock raises the readings itself.
        if (reading && !m_manualClock)
            m_wake.wait_for(lock, std::chrono::milliseconds(kReadingIntervalMs / 2));
        else
            // A reading started meanwhile wakes the loop too: its readings are due by the clock.
            m_wake.wait(lock, [this] {
                bool reading = false;
                for (const Line &line : m_lines)
                    reading = reading || (line.reading && line.handle != 0);
                return m_stop || !m_queue.empty() || (reading && !m_manualClock);
            });
    }
    m_delivered.notify_all();
}

void Simulator::Flush()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // On the delivery thread this call comes from within a callback, whose event is counted as
    // handed over only after it returns, so waiting here would never end.
    if (std::this_thread::get_id() == m_threadId)
        return;
    // Close throws queued events away, so m_handed may never catch up with m_raised; the other two
    // conditions let the waiter go in that case.
    m_delivered.wait(lock, [this] { return m_handed >= m_raised || !m_open || m_stop; });
}

// ---------------------------------------------------------------- device side

int Simulator::Open(ubox_event_callback callback)
{
    if (!callback)
        return -1;
    // A second Open starts afresh: the earlier thread and socket must be gone before the state
    // they use is set again.
    Close();
    std::string socketPath;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_callback = callback;
        m_open = true;
        m_stop = false;
        m_queue.clear();
        // Both counters restart together, since events dropped by the last Close would otherwise
        // leave them apart and make Flush wait without end.
        m_raised = m_handed = 0;
        ++m_opens;
        if (!m_synchronous) {
            // The new thread first needs the lock held here, so it sees nothing until the lines,
            // the ready events and m_threadId are in place.
            m_thread = std::thread([this] { deliveryLoop(); });
            m_threadId = m_thread.get_id();
        }
        for (int i = 0; i < 2; ++i) {
            Line &line = m_lines[i];
            line.handle = i < m_lineCount ? intptr_t(0x100 * (1 + m_opens % 1000) + i + 1) : 0;
            // Hook, ring, cable and reading state start anew. Voltages, threshold and sound source
            // are left alone, so a test may set voltages and sound before it opens the device.
            line.offHook = line.ringing = line.cableOut = line.reading = false;
            line.lastDtmf.clear();
        }
        for (int i = 0; i < m_lineCount; ++i) {
            Event ready;
            ready.handle = m_lines[i].handle;
            ready.code = UBOX_EVENT_LINE_READY;
            raise(lock, std::move(ready));
        }
        socketPath = m_socketPathSet ? m_socketPath : defaultSocketPath();
    }
    int problem = 0;
    if (!socketPath.empty()) {
        auto socket = std::make_unique<ControlSocket>();
        const ControlSocket::Result result = socket->Listen(socketPath);
        // A socket that fails does not fail the open: the box works without it, and the reason is
        // kept for SocketProblem.
        problem = int(result);
        if (result == ControlSocket::Result::Listening) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_socket = std::move(socket);
            // Keeps a resolved default path as well. m_socketPathSet stays as it was, so the next
            // Open works the default out again.
            m_socketPath = socketPath;
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_socketProblem = problem;
    }
    return 0;
}

void Simulator::Close()
{
    std::unique_ptr<ControlSocket> socket;
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Socket and thread are moved out under the lock but ended after it is released. The
        // delivery thread needs the lock to see m_stop, so joining it with the lock held would
        // hang both.
        socket = std::move(m_socket);
        m_open = false;
        m_stop = true;
        m_queue.clear();
        for (Line &line : m_lines) {
            // A recording still running ends with the length reached so far, as StopRecord would
            // end it.
            if (line.recording.Active())
                finishRecording(line);
            line.handle = 0;
            line.reading = false;
        }
        thread = std::move(m_thread);
        m_wake.notify_all();
        m_delivered.notify_all();
    }
    socket.reset();
    if (thread.joinable()) {
        // Closed from the callback itself: that thread ends when the callback returns.
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_threadId = {};
}

int Simulator::LineState(int handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Line *line = lineByHandle(handle);
    if (!line)
        return -1;
    // The order decides when several flags are set: off-hook comes before cable out, and cable out
    // before ringing.
    if (line->offHook)
        return UBOX_LINE_OFF_HOOK;
    if (line->cableOut)
        return kLineCableOut;
    return line->ringing ? kLineRinging : kLineOnHook;
}

int Simulator::RecordFile(int handle, const char *path, int format)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Line *line = lineByHandle(handle);
    if (!line || !path || !*path || format != UBOX_RECORD_FORMAT_MP3)
        return -1;
    // A new recording on a busy line first ends the old one, whose length must be reckoned from
    // the old start time before that is overwritten below.
    if (line->recording.Active())
        finishRecording(*line);
    if (!line->recording.Start(path, line->source))
        return -2;
    line->recordStartMs = nowMs();
    return 0;
}

void Simulator::finishRecording(Line &line)
{
    // The length is clock time, not sound received: started at 0 on the manual clock and advanced
    // by 1500, the recording is finished with 1500 ms.
    line.recording.Finish(nowMs() - line.recordStartMs);
}

int Simulator::StopRecord(int handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Line *line = lineByHandle(handle);
    if (!line || !line->recording.Active())
        return -1;
    finishRecording(*line);
    return 0;
}

int Simulator::SendDtmf(int handle, const char *digits)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    Line *line = lineByHandle(handle);
    if (!line || !digits)
        return -1;
    if (!line->offHook)
        return -2;
    if (m_dtmfFails)
        return -3;
    // The whole string is checked before anything is stored or raised, so "12x" answers -4, sends
    // no echo and leaves lastDtmf as it was.
    for (const char *c = digits; *c; ++c) {
        if (*c != ',' && !isDialDigit(*c))
            return -4;
    }
    line->lastDtmf = digits;
    if (!m_dtmfEcho)
        return 0;
    // Copied because the callback may run inside raise and close the device, which sets the line's
    // handle to 0.
    const intptr_t lineHandle = line->handle;
    // For "12,3" this raises three events, with params 49, 50 and 51, the character codes of the
    // keys; lastDtmf keeps the comma.
    for (const char *c = digits; *c; ++c) {
        if (*c == ',')
            continue;  // a pause: nothing is heard
        Event event;
        event.handle = lineHandle;
        event.code = UBOX_EVENT_DTMF;
        event.param = static_cast<unsigned char>(*c);
        raise(lock, std::move(event));
    }
    return 0;
}

int Simulator::SetReadingVoltage(int handle, bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Line *line = lineByHandle(handle);
    if (!line)
        return -1;
    line->reading = on;
    // The first reading comes a full interval after the call, and switching on again restarts that
    // interval. In synchronous mode no thread watches the clock, so there readings come from
    // AdvanceClock alone.
    line->nextReadingMs = nowMs() + kReadingIntervalMs;
    m_wake.notify_all();
    return 0;
}

int Simulator::SetHookoffThreshold(int handle, int threshold)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Line *line = lineByHandle(handle);
    if (!line)
        return -1;
    if (m_thresholdFails)
        return -2;
    // 5 and 48 themselves are accepted; 4 or 49 answers -3 and leaves the earlier threshold in
    // place.
    if (threshold < 5 || threshold > 48)
        return -3;
    line->threshold = threshold;
    return 0;
}

// ---------------------------------------------------------------- control side

void Simulator::SetSynchronous(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_synchronous = on;
}

void Simulator::SetLineCount(int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Every count but 1 becomes 2, so 0 or 7 gives two lines and m_lines is not overrun.
    m_lineCount = count == 1 ? 1 : 2;
}

void Simulator::SetSocketPath(const char *path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_socketPathSet = true;
    m_socketPath = path ? path : "";
}

std::string Simulator::SocketPath()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_socket)
        return m_socketPath;
    return m_socketPathSet ? m_socketPath : defaultSocketPath();
}

int Simulator::SocketProblem()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A problem left over from an earlier open is hidden once the device is closed.
    return m_open ? m_socketProblem : 0;
}

bool Simulator::IsOpen()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_open;
}

intptr_t Simulator::Handle(int lineNumber)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Line *line = lineByNumber(lineNumber);
    return line ? line->handle : 0;
}

int Simulator::Happen(int lineNumber, int code, intptr_t param, const char *text)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    Line *line = lineByNumber(lineNumber);
    if (!line)
        return -1;
    switch (code) {
    case UBOX_EVENT_RING:
        // A ring on a line that is off-hook still raises its event, but the line does not become
        // ringing.
        line->ringing = !line->offHook;
        break;
    case UBOX_EVENT_OFF_HOOK:
        line->offHook = true;
        line->ringing = false;
        line->cableOut = false;
        break;
    case UBOX_EVENT_RING_STOP:
        line->ringing = false;
        break;
    case UBOX_EVENT_HANG_UP:
        line->offHook = false;
        line->ringing = false;
        break;
    case UBOX_EVENT_CABLE_OUT:
        line->cableOut = true;
        line->ringing = false;
        break;
    default:
        break;
    }
    Event event;
    event.handle = line->handle;
    event.code = code;
    event.param = param;
    if (code == UBOX_EVENT_CALLER_ID) {
        event.hasText = true;
        // The event owns a copy, since the caller's buffer may be gone by the time the delivery
        // thread hands it over. A null number becomes an empty text, so the callback gets a valid
        // pointer.
        event.text = text ? text : "";
    }
    raise(lock, std::move(event));
    return 0;
}

int Simulator::RemoveDevice()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_open)
        return -1;
    for (int i = 0; i < m_lineCount; ++i) {
        Line &line = m_lines[i];
        if (line.handle == 0)
            continue;
        Event event;
        event.handle = line.handle;
        event.code = UBOX_EVENT_DEVICE_REMOVED;
        // Raised while the handle is still set, so in synchronous mode the client can still use
        // the line from its callback. m_open stays true: deliver stops when it is false, and the
        // removal events would be lost.
        raise(lock, std::move(event));
        if (line.recording.Active())
            finishRecording(line);
        line.handle = 0;
        line.reading = false;
    }
    return 0;
}

int Simulator::RawEvent(intptr_t handle, int code, intptr_t param)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_open)
        return -1;
    Event event;
    event.handle = handle;
    event.code = code;
    event.param = param;
    raise(lock, std::move(event));
    return 0;
}

void Simulator::SetDtmfEcho(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dtmfEcho = on;
}

void Simulator::SetDtmfFails(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dtmfFails = on;
}

void Simulator::SetThresholdFails(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_thresholdFails = on;
}

int Simulator::SetVoltage(int lineNumber, int onHook, int offHook)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Checks the number alone and not lineByNumber, so the setting can be made while the device is
    // closed.
    if (lineNumber < 1 || lineNumber > 2)
        return -1;
    m_lines[lineNumber - 1].onHookVoltage = onHook;
    m_lines[lineNumber - 1].offHookVoltage = offHook;
    return 0;
}

int Simulator::SetRecordTone(int lineNumber, int hz)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (lineNumber < 1 || lineNumber > 2 || hz <= 0 || hz >= 4000)
        return -1;
    // A fresh source drops a WAV set before; otherwise the new tone would share the source with
    // it.
    m_lines[lineNumber - 1].source = SoundSource{};
    m_lines[lineNumber - 1].source.toneHz = hz;
    return 0;
}

int Simulator::SetRecordWav(int lineNumber, const char *path)
{
    SoundSource source;
    // The file is read before the lock is taken, so a slow disk does not hold up events. A null or
    // empty path leaves the source at its defaults, which also undoes an earlier SetRecordTone.
    if (path && *path && !ReadWavFile(path, source))
        return -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (lineNumber < 1 || lineNumber > 2)
        return -1;
    m_lines[lineNumber - 1].source = std::move(source);
    return 0;
}

std::string Simulator::LastDtmf(int lineNumber)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    Line *line = lineByNumber(lineNumber);
    return line ? line->lastDtmf : std::string();
}

int Simulator::HookoffThreshold(int lineNumber)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (lineNumber < 1 || lineNumber > 2)
        return 0;
    return m_lines[lineNumber - 1].threshold;
}

void Simulator::SetManualClock(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Setting the same mode again must not put a running manual clock back to 0.
    if (on == m_manualClock)
        return;
    m_manualClock = on;
    m_manualMs = 0;
    // Readings and recordings go on from the new clock's present.
    const int64_t now = nowMs();
    // A recording begun at 5000000 on the real clock would get a negative length at manual time 0,
    // so its start becomes 0 and the time before the switch is not counted.
    for (Line &line : m_lines) {
        line.nextReadingMs = now + kReadingIntervalMs;
        line.recordStartMs = now;
    }
    m_wake.notify_all();
}

void Simulator::AdvanceClock(int64_t milliseconds)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_manualClock || milliseconds <= 0)
        return;
    // Example: reading switched on at 0 and the clock advanced by 250 gives the readings due at
    // 100 and 200, with 300 next. Without synchronous mode they are merely queued here, so a test
    // calls Flush before it looks.
    m_manualMs += milliseconds;
    std::deque<Event> readings;
    dueReadings(readings);
    for (Event &event : readings)
        raise(lock, std::move(event));
}

} // namespace zelkor::phonebox
