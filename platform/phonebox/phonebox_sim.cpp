// The stand-in's exported functions: the control functions of phonebox_sim.h
// over the one simulated box.
#include "platform/phonebox/phonebox_sim.h"

#include "platform/phonebox/controlsocket.h"
#include "platform/phonebox/simdevice.h"
#include "platform/phonebox/simulator.h"

#include <cstring>
#include <string>

using zelkor::phonebox::Simulator;

namespace {
// The exported functions below reach the box through this one accessor, so that the C interface
// keeps no state of its own apart from the text buffers it returns.
Simulator &sim()
{
    return Simulator::Instance();
}
} // namespace

extern "C" {

// C callers pass a flag as an int, so any value but 0 counts as on: 2 or -1 switches it on just as
// 1 does.
void phonebox_sim_set_synchronous(int on) { sim().SetSynchronous(on != 0); }
void phonebox_sim_set_line_count(int count) { sim().SetLineCount(count); }
void phonebox_sim_set_socket_path(const char *path) { sim().SetSocketPath(path); }

const char *phonebox_sim_socket_path(void)
{
    // SocketPath returns a string by value, whose text would be gone after the return, so it is
    // kept here. With one buffer a thread, a call on another thread does not change the text a
    // caller still reads.
    static thread_local std::string path;
    path = sim().SocketPath();
    return path.c_str();
}

int phonebox_sim_socket_problem(void) { return sim().SocketProblem(); }
int phonebox_sim_is_open(void) { return sim().IsOpen() ? 1 : 0; }
intptr_t phonebox_sim_line_handle(int line) { return sim().Handle(line); }

int phonebox_sim_ring(int line) { return sim().Happen(line, UBOX_EVENT_RING); }
// The 0 fills the event's param, which goes unused here: for a caller ID the callback gets a
// pointer to the number's text instead.
int phonebox_sim_caller_id(int line, const char *number) { return sim().Happen(line, UBOX_EVENT_CALLER_ID, 0, number); }
int phonebox_sim_off_hook(int line) { return sim().Happen(line, UBOX_EVENT_OFF_HOOK); }
int phonebox_sim_ring_stop(int line) { return sim().Happen(line, UBOX_EVENT_RING_STOP); }
int phonebox_sim_hang_up(int line) { return sim().Happen(line, UBOX_EVENT_HANG_UP); }
int phonebox_sim_digit(int line, int code) { return sim().Happen(line, UBOX_EVENT_DTMF, code); }
int phonebox_sim_cable_out(int line) { return sim().Happen(line, UBOX_EVENT_CABLE_OUT); }
int phonebox_sim_remove_device(void) { return sim().RemoveDevice(); }
int phonebox_sim_fault(int line) { return sim().Happen(line, UBOX_EVENT_FAULT); }
// Unlike the happenings above, this looks up no line and changes no line state; the device must
// still be open.
int phonebox_sim_raw_event(intptr_t handle, int code, intptr_t param) { return sim().RawEvent(handle, code, param); }

void phonebox_sim_set_dtmf_echo(int on) { sim().SetDtmfEcho(on != 0); }
void phonebox_sim_set_dtmf_fails(int on) { sim().SetDtmfFails(on != 0); }
void phonebox_sim_set_threshold_fails(int on) { sim().SetThresholdFails(on != 0); }
int phonebox_sim_set_voltage(int line, int on_hook, int off_hook) { return sim().SetVoltage(line, on_hook, off_hook); }
int phonebox_sim_set_record_tone(int line, int hz) { return sim().SetRecordTone(line, hz); }
int phonebox_sim_set_record_wav(int line, const char *path) { return sim().SetRecordWav(line, path); }
int phonebox_sim_hookoff_threshold(int line) { return sim().HookoffThreshold(line); }

const char *phonebox_sim_last_dtmf(int line)
{
    static thread_local std::string text;
    text = sim().LastDtmf(line);
    return text.c_str();
}

void phonebox_sim_set_manual_clock(int on) { sim().SetManualClock(on != 0); }
void phonebox_sim_advance_clock(int64_t milliseconds) { sim().AdvanceClock(milliseconds); }
void phonebox_sim_flush(void) { sim().Flush(); }

const phonebox_sim_device_functions *phonebox_sim_device(void)
{
    // The entries fill the struct by position, so their order must stay that of the fields in
    // simdevice.h. The lambdas capture nothing, which lets them convert to plain C function
    // pointers. The table is static, so the returned pointer stays good after the call.
    static const phonebox_sim_device_functions functions = {
        [](ubox_event_callback callback) { return sim().Open(callback); },
        [] { sim().Close(); },
        [](int line) { return sim().LineState(line); },
        [](int line, const char *path, int format) { return sim().RecordFile(line, path, format); },
        [](int line) { return sim().StopRecord(line); },
        [](int line, const char *digits) { return sim().SendDtmf(line, digits); },
        [](int line, int on) { return sim().SetReadingVoltage(line, on != 0); },
        [](int line, int threshold) { return sim().SetHookoffThreshold(line, threshold); },
    };
    return &functions;
}

int phonebox_sim_command(const char *line, char *answer, int answer_size)
{
    std::string text;
    // A null line is run as an empty command. The command runs even when there is no room for an
    // answer, and the return value then still tells how it went.
    const bool ok = zelkor::phonebox::RunCommand(line ? line : "", text);
    if (answer && answer_size > 0) {
        // Keeps one byte for the closing zero: with answer_size 8 and the text "ok 12345", n is
        // min(8, 7) = 7 and the caller gets "ok 1234".
        const size_t n = std::min(text.size(), size_t(answer_size - 1));
        std::memcpy(answer, text.data(), n);
        answer[n] = '\0';
    }
    return ok ? 0 : -1;
}

} // extern "C"
