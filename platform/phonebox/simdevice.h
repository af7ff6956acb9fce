#pragma once
// How the device library reaches the simulated box in the simulator's
// library: one table of the device functions, so that the device library
// itself exports nothing but the functions of ubox.h.

#include "platform/phonebox/phonebox_sim.h"
#include "platform/phonebox/ubox.h"

extern "C" {

struct phonebox_sim_device_functions {
    int (*open)(ubox_event_callback callback);
    void (*close)(void);
    int (*get_line_state)(int line);
    int (*record_file)(int line, const char *path, int format);
    int (*stop_record)(int line);
    int (*send_dtmf)(int line, const char *digits);
    int (*read_line_voltage)(int line, int on);
    int (*set_hookoff_threshold)(int line, int threshold);
};

PHONEBOX_SIM_EXPORT const struct phonebox_sim_device_functions *phonebox_sim_device(void);
}
