/* ubox.h: the phone-box device library as the client reaches it.
 *
 * The device is a USB caller-display and recording box on one or two
 * telephone lines. A line is addressed by the handle that event 1 reports.
 * Integer arguments are 32-bit; the event callback's arguments are
 * pointer-sized, because event 21 passes a pointer to the caller's number
 * (zero-terminated text that lives only until the callback returns).
 *
 * Events (callback arguments: line handle, code, parameter, three unused):
 *    1 a line is ready              16 a voltage reading (parameter: the value)
 *    2 the device (line) was removed  21 caller number (parameter: text pointer)
 *   11 the line rings (once a ring)   22 a DTMF digit (parameter: its character code)
 *   12 the handset went off-hook      24 device fault
 *   13 the cable was unplugged        30 the handset was put down
 *   15 ringing stopped unanswered
 * Events come in the device's order from one thread of the library and never
 * after ubox_close has returned.
 */
#ifndef ZELKOR_UBOX_H
#define ZELKOR_UBOX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define UBOX_EXPORT __attribute__((visibility("default")))

typedef void (*ubox_event_callback)(intptr_t line, intptr_t event, intptr_t param, intptr_t reserved1,
                                    intptr_t reserved2, intptr_t reserved3);

enum {
    UBOX_EVENT_LINE_READY = 1,
    UBOX_EVENT_DEVICE_REMOVED = 2,
    UBOX_EVENT_RING = 11,
    UBOX_EVENT_OFF_HOOK = 12,
    UBOX_EVENT_CABLE_OUT = 13,
    UBOX_EVENT_RING_STOP = 15,
    UBOX_EVENT_VOLTAGE = 16,
    UBOX_EVENT_CALLER_ID = 21,
    UBOX_EVENT_DTMF = 22,
    UBOX_EVENT_FAULT = 24,
    UBOX_EVENT_HANG_UP = 30
};

/* The line state while the handset is off-hook. */
#define UBOX_LINE_OFF_HOOK 3
/* The recording format the client passes to ubox_record_file (MP3). */
#define UBOX_RECORD_FORMAT_MP3 38

/* Opens the device; its lines report event 1. 0 on success. */
UBOX_EXPORT int ubox_open(ubox_event_callback callback, int reserved);
/* Closes the device; no event comes after it returns. */
UBOX_EXPORT void ubox_close(void);
UBOX_EXPORT int ubox_get_line_state(int line);
/* Records the line into the file (format 38: MP3) until ubox_stop_record. 0 on success. */
UBOX_EXPORT int ubox_record_file(int line, const char *path, int format);
UBOX_EXPORT int ubox_stop_record(int line);
/* Dials the digits ("," pauses) on an off-hook line. 0 when done, else failure. */
UBOX_EXPORT int ubox_send_dtmf(int line, const char *digits);
UBOX_EXPORT int ubox_start_read_line_voltage(int line);
UBOX_EXPORT int ubox_stop_read_line_voltage(int line);
/* Sets the off-hook voltage threshold; negative on failure. */
UBOX_EXPORT int ubox_set_hookoff_threshold(int line, int threshold);

#ifdef __cplusplus
}
#endif

#endif
