/* phonebox_sim.h: control of the phone-box stand-in, which simulates a box
 * behind the functions of ubox.h so that every step of the client runs and
 * tests without hardware, and people can ring a running client.
 *
 * Lines are named by their number (1 or 2); phonebox_sim_line_handle gives
 * the handle the client sees. Each event function raises what a real box
 * would raise for that happening and updates the line's state; it answers
 * 0, or -1 when the device is not open or the line does not exist.
 *
 * Delivery: by default events go to the callback in order from the
 * library's own thread. In synchronous mode (for unit tests) each event
 * function calls the callback itself before it returns.
 *
 * Clock: recordings last as long as the simulator's clock says, and voltage
 * readings come every 100 ms of it. It is the real monotonic clock unless a
 * test takes it over with phonebox_sim_set_manual_clock and moves it with
 * phonebox_sim_advance_clock.
 *
 * Control socket: while the device is open it listens on a Unix socket that
 * only its user can open (phonebox_sim_socket_path) for the text commands
 * of the command phonebox-sim, one a line, each answered by one line.
 */
#ifndef ZELKOR_PHONEBOX_SIM_H
#define ZELKOR_PHONEBOX_SIM_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PHONEBOX_SIM_EXPORT __attribute__((visibility("default")))

/* Settings that take effect at the next ubox_open. */
PHONEBOX_SIM_EXPORT void phonebox_sim_set_synchronous(int on);
PHONEBOX_SIM_EXPORT void phonebox_sim_set_line_count(int count); /* 1 or 2 (default 2) */
/* The control socket's path; NULL or "" switches the socket off. The
 * default is $ZELKOR_PHONEBOX_SOCKET, else $XDG_RUNTIME_DIR/zelkor-phonebox.sock,
 * else /tmp/zelkor-phonebox-<uid>/phonebox.sock. */
PHONEBOX_SIM_EXPORT void phonebox_sim_set_socket_path(const char *path);
/* The path in use (empty when off); the text stays valid until the next call. */
PHONEBOX_SIM_EXPORT const char *phonebox_sim_socket_path(void);
/* Why the open device's control socket does not listen, so that the client
 * can tell its user: 0 it listens (or is switched off, or the device is
 * closed), 1 the path is empty or too long for a Unix socket, 2 its folder
 * is not the user's or others may open it (it must be 0700), 3 another
 * running client answers there, 4 the socket could not be made. */
PHONEBOX_SIM_EXPORT int phonebox_sim_socket_problem(void);

PHONEBOX_SIM_EXPORT int phonebox_sim_is_open(void);
/* The handle of line 1 or 2 of the open device, 0 when there is none. */
PHONEBOX_SIM_EXPORT intptr_t phonebox_sim_line_handle(int line);

/* Happenings on a line. */
PHONEBOX_SIM_EXPORT int phonebox_sim_ring(int line);               /* 11 */
PHONEBOX_SIM_EXPORT int phonebox_sim_caller_id(int line, const char *number); /* 21 */
PHONEBOX_SIM_EXPORT int phonebox_sim_off_hook(int line);           /* 12 */
PHONEBOX_SIM_EXPORT int phonebox_sim_ring_stop(int line);          /* 15 */
PHONEBOX_SIM_EXPORT int phonebox_sim_hang_up(int line);            /* 30 */
PHONEBOX_SIM_EXPORT int phonebox_sim_digit(int line, int code);    /* 22, a key pressed on the handset */
PHONEBOX_SIM_EXPORT int phonebox_sim_cable_out(int line);          /* 13 */
PHONEBOX_SIM_EXPORT int phonebox_sim_remove_device(void);          /* 2 for every line, then closed lines */
PHONEBOX_SIM_EXPORT int phonebox_sim_fault(int line);              /* 24 */
/* Any event as it stands, for handles and codes no box would send. */
PHONEBOX_SIM_EXPORT int phonebox_sim_raw_event(intptr_t handle, int code, intptr_t param);

/* Settings of the box. */
PHONEBOX_SIM_EXPORT void phonebox_sim_set_dtmf_echo(int on);        /* sent digits come back as 22 (default on) */
PHONEBOX_SIM_EXPORT void phonebox_sim_set_dtmf_fails(int on);       /* ubox_send_dtmf fails */
PHONEBOX_SIM_EXPORT void phonebox_sim_set_threshold_fails(int on);  /* ubox_set_hookoff_threshold fails */
/* The voltage readings of a line on-hook and off-hook (default 48 and 9). */
PHONEBOX_SIM_EXPORT int phonebox_sim_set_voltage(int line, int on_hook, int off_hook);
/* What a line records: a sine tone of hz (default 440), or a 16-bit PCM WAV
 * file played in a loop (NULL or "" goes back to the tone). -1 when the WAV
 * cannot be read. */
PHONEBOX_SIM_EXPORT int phonebox_sim_set_record_tone(int line, int hz);
PHONEBOX_SIM_EXPORT int phonebox_sim_set_record_wav(int line, const char *path);
/* The last threshold set on a line (0 when none). */
PHONEBOX_SIM_EXPORT int phonebox_sim_hookoff_threshold(int line);
/* The digits last dialled on a line through ubox_send_dtmf ("" when none);
 * the text lives until the next call. */
PHONEBOX_SIM_EXPORT const char *phonebox_sim_last_dtmf(int line);

/* The clock. */
PHONEBOX_SIM_EXPORT void phonebox_sim_set_manual_clock(int on);
PHONEBOX_SIM_EXPORT void phonebox_sim_advance_clock(int64_t milliseconds);

/* Waits until every event raised so far has been handed to the callback. */
PHONEBOX_SIM_EXPORT void phonebox_sim_flush(void);

/* Runs one text command (the control socket's language) and writes the
 * answer line ("ok ..." or "error: ...") into answer. 0 on ok. */
PHONEBOX_SIM_EXPORT int phonebox_sim_command(const char *line, char *answer, int answer_size);

#ifdef __cplusplus
}
#endif

#endif
