// The device library: the nine functions of ubox.h and nothing else. It is a
// library of its own so that what the client links at load time is exactly
// the device's interface; the box behind it is the simulator's.
#include "platform/phonebox/ubox.h"

#include "platform/phonebox/simdevice.h"

namespace {
const phonebox_sim_device_functions &box()
{
    static const phonebox_sim_device_functions *functions = phonebox_sim_device();
    return *functions;
}
} // namespace

extern "C" {

int ubox_open(ubox_event_callback callback, int) { return box().open(callback); }
void ubox_close(void) { box().close(); }
int ubox_get_line_state(int line) { return box().get_line_state(line); }
int ubox_record_file(int line, const char *path, int format) { return box().record_file(line, path, format); }
int ubox_stop_record(int line) { return box().stop_record(line); }
int ubox_send_dtmf(int line, const char *digits) { return box().send_dtmf(line, digits); }
int ubox_start_read_line_voltage(int line) { return box().read_line_voltage(line, 1); }
int ubox_stop_read_line_voltage(int line) { return box().read_line_voltage(line, 0); }
int ubox_set_hookoff_threshold(int line, int threshold) { return box().set_hookoff_threshold(line, threshold); }

} // extern "C"
