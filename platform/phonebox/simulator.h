#pragma once
// The phone-box stand-in's engine: one simulated box with one or two lines,
// behind both the device functions (ubox.h) and the control functions
// (phonebox_sim.h). Events are raised under the engine's lock and handed to
// the client's callback without it, from the delivery thread or, in
// synchronous mode, from the caller's thread.

#include "platform/phonebox/mp3recording.h"
#include "platform/phonebox/ubox.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace zelkor::phonebox {

class ControlSocket;

class Simulator
{
public:
    static Simulator &Instance();

    // Device side.
    int Open(ubox_event_callback callback);
    void Close();
    int LineState(int line);
    int RecordFile(int line, const char *path, int format);
    int StopRecord(int line);
    int SendDtmf(int line, const char *digits);
    int SetReadingVoltage(int line, bool on);
    int SetHookoffThreshold(int line, int threshold);

    // Control side; lines by number (1 or 2).
    void SetSynchronous(bool on);
    void SetLineCount(int count);
    void SetSocketPath(const char *path);
    std::string SocketPath();
    // Why the open device's control socket does not listen (0: it does, or is off).
    int SocketProblem();
    bool IsOpen();
    intptr_t Handle(int lineNumber);
    int Happen(int lineNumber, int code, intptr_t param = 0, const char *text = nullptr);
    int RemoveDevice();
    int RawEvent(intptr_t handle, int code, intptr_t param);
    void SetDtmfEcho(bool on);
    void SetDtmfFails(bool on);
    void SetThresholdFails(bool on);
    int SetVoltage(int lineNumber, int onHook, int offHook);
    int SetRecordTone(int lineNumber, int hz);
    int SetRecordWav(int lineNumber, const char *path);
    int HookoffThreshold(int lineNumber);
    std::string LastDtmf(int lineNumber);
    void SetManualClock(bool on);
    void AdvanceClock(int64_t milliseconds);
    void Flush();

private:
    struct Event {
        intptr_t handle = 0;
        int code = 0;
        intptr_t param = 0;
        bool hasText = false;
        std::string text;
    };
    struct Line {
        intptr_t handle = 0;
        bool offHook = false;
        bool ringing = false;
        bool cableOut = false;
        bool reading = false;
        int64_t nextReadingMs = 0;
        int onHookVoltage = 48;
        int offHookVoltage = 9;
        int threshold = 0;
        std::string lastDtmf;
        SoundSource source;
        Mp3Recording recording;
        int64_t recordStartMs = 0;
    };

    Simulator();
    ~Simulator();
    Line *lineByHandle(int handle);
    Line *lineByNumber(int lineNumber);
    int64_t nowMs() const;
    void raise(std::unique_lock<std::mutex> &lock, Event event);
    void deliver(std::unique_lock<std::mutex> &lock);
    void deliveryLoop();
    void dueReadings(std::deque<Event> &into);
    void finishRecording(Line &line);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_delivered;
    std::deque<Event> m_queue;
    std::thread m_thread;
    std::thread::id m_threadId;
    std::unique_ptr<ControlSocket> m_socket;
    ubox_event_callback m_callback = nullptr;
    Line m_lines[2];
    bool m_open = false;
    bool m_stop = false;
    bool m_synchronous = false;
    bool m_dtmfEcho = true;
    bool m_dtmfFails = false;
    bool m_thresholdFails = false;
    bool m_manualClock = false;
    bool m_socketPathSet = false;
    int m_lineCount = 2;
    int m_opens = 0;
    int64_t m_manualMs = 0;
    uint64_t m_raised = 0;
    uint64_t m_handed = 0;
    bool m_delivering = false;
    std::string m_socketPath;
    int m_socketProblem = 0;
};

} // namespace zelkor::phonebox
