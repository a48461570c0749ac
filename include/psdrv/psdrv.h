/*
 * psdrv.h: the C interface of the PSDRV PostScript printer driver.
 *
 * A host loads the driver, hands it the workstation calls of its
 * applications with the five call arrays, and unloads it:
 *
 *     int16_t control[12] = {0}, int_in[128], pts_in[4096];
 *     int16_t int_out[45], pts_out[12];
 *     if (psdrv_load(NULL) != 0) return 1;
 *     control[0] = 1;  control[3] = 80;  ...  (open workstation)
 *     psdrv_call(control, int_in, pts_in, int_out, pts_out);
 *     ...
 *     psdrv_unload();
 *
 * Each call turns into PostScript text, delivered to the file, serial port,
 * parallel port or interpreter that the open workstation chose. The driver
 * runs on the Linux services: files and devices of the host, the serial and
 * parallel port devices, the clock, and alerts on the terminal.
 *
 * Rules that hold for every function:
 * - One driver exists per process. Calls must not overlap: make them from
 *   one thread at a time, and never from inside the alert handler. An
 *   overlapping call is refused (with a message on standard error) and
 *   returns what a failure returns.
 * - psdrv_load and the setting functions return 0 on success and -1 on
 *   failure; a failure writes one line "psdrv: FUNCTION: REASON" on standard
 *   error and changes nothing.
 * - Before psdrv_load and after psdrv_unload no driver is loaded: the
 *   setting functions fail, psdrv_call makes no call (see there).
 * - Strings the host passes in are copied; the only pointers kept are the
 *   alert handler and its context. No C++ exception ever leaves the library.
 * - The library never changes how the process handles a signal. While one
 *   of its functions runs, SIGPIPE is blocked in the calling thread, so that
 *   an output whose reader has gone (a pipe, a FIFO) is an output failure
 *   with its alert, not the end of the host; a SIGPIPE raised meanwhile is
 *   taken off again before the function returns.
 * - A driver belongs to the process that loaded it. A process forked from it
 *   (before an exec, say) has no driver: its calls and settings fail as
 *   without one (the first says so on standard error), and its exit, or its
 *   psdrv_unload, delivers nothing, so the parent's document is written
 *   once. It may load a driver of its own.
 * - With the environment variable PSDRV_RECORD=FILE set when psdrv_load is
 *   called, every call is appended to FILE as a call script that the psdrv
 *   command replays to the same bytes (see psdrv(1)). FILE is never one of
 *   the driver's files, a FIFO is opened only when it has a reader, and a
 *   reader that takes nothing for a second stops the recording.
 *
 * Link with `pkg-config --cflags --libs psdrv`, or in CMake with
 * find_package(psdrv) and the target psdrv::psdrv.
 */
#ifndef PSDRV_PSDRV_H
#define PSDRV_PSDRV_H

#include <stdint.h>

#ifdef __cplusplus
#define PSDRV_NOEXCEPT noexcept
extern "C" {
#else
#define PSDRV_NOEXCEPT
#endif

/* Sizes of the call arrays. */
#define PSDRV_CONTROL_WORDS 12   /* words of control */
#define PSDRV_INT_IN_MAX 128     /* words of int_in that the driver reads */
#define PSDRV_PTS_IN_MAX 2048    /* points of pts_in that the driver reads */
#define PSDRV_INT_OUT_WORDS 45   /* words the driver may write to int_out */
#define PSDRV_PTS_OUT_POINTS 6   /* points (x, y word pairs) it may write to pts_out */

/*
 * Loads the driver afresh: a driver loaded before is unloaded first (as
 * psdrv_unload does), and every setting goes back to its default (port
 * index 3, the alerts on the terminal, no drive but C, the default port
 * devices).
 *
 * driver_dir is the directory of ps1.pre, ps2.pre, PRTRERR.STR and
 * POSTSCPT.CNF; the driver reaches it as drive C. NULL means the installed
 * driver files (share/psdrv of the prefix the library is installed in), or
 * the source tree's driver/ folder for a library that is not installed. The
 * string is copied.
 *
 * Alerts are shown on standard error and answered on the terminal; without
 * a terminal their default button is taken, which is never Retry in the
 * shipped error strings.
 *
 * Port type 3, the resident interpreter, is Ghostscript's library when the
 * library was built with it: each document becomes PSDRV.PDF in the current
 * directory (Ghostscript's pdfwrite device), run by a worker program of the
 * library's install (libexec/psdrv/psdrv-interpreter) in a process of its
 * own with a temporary directory of its own, and ended after 120 seconds of
 * work (psdrv_set_interpreter_timeout). Without it, an open of port type 3
 * shows the "not installed" alert and fails.
 *
 * Returns 0, or -1 with a message when the directory cannot be used (it is
 * not a directory, its path is too long, or it holds no readable ps1.pre
 * and ps2.pre, the preamble every document needs); then no driver is
 * loaded.
 */
int psdrv_load(const char *driver_dir) PSDRV_NOEXCEPT;

/*
 * Makes one workstation call and returns its result word (1 for a
 * successful open workstation and a few inquiries, else 0).
 *
 * control: PSDRV_CONTROL_WORDS words. The host sets control[0] (opcode),
 *   [1] (points in pts_in), [3] (words in int_in), [5] (escape or primitive
 *   number) and [6] (the workstation handle). The driver writes [2] and [4]
 *   (the points and words it returned) and, for open workstation only, [6]:
 *   the handle, 0 when the open failed.
 * int_in, pts_in: read only, control[3] words and control[1] x, y pairs; the
 *   driver reads at most PSDRV_INT_IN_MAX words and PSDRV_PTS_IN_MAX points
 *   of them. Either may be NULL: the driver, and a recording, then take its
 *   count as 0.
 * int_out, pts_out: room for PSDRV_INT_OUT_WORDS words and
 *   PSDRV_PTS_OUT_POINTS points; either may be NULL when the host wants
 *   nothing back in it.
 *
 * Output failures are not returned: the driver shows an alert and, unless
 * the user retries, switches all further output off (psdrv_output_failed).
 *
 * Without a loaded driver, with control NULL, or overlapping another call,
 * no call is made: control[2] and control[4] become 0, and control[6]
 * becomes 0 for an open workstation; the result is 0. An overlapping call
 * always writes a message on standard error, the others only the first
 * time after a load or unload.
 */
int16_t psdrv_call(int16_t *control, int16_t *int_in, int16_t *pts_in, int16_t *int_out,
                   int16_t *pts_out) PSDRV_NOEXCEPT;

/*
 * Unloads the driver. A document still open is delivered as far as it was
 * written (the buffered bytes reach the file or device, which is closed; no
 * trailer is added, since the host never closed the workstation). Every
 * file, device, buffer and setting is released. Does nothing when no driver
 * is loaded. A process that ends (returns from main or calls exit) with the
 * driver loaded is unloaded the same way, except from inside a call.
 */
void psdrv_unload(void) PSDRV_NOEXCEPT;

/*
 * The host's alert box. The driver calls it when output cannot go on, with
 * the alert string "[icon][line|line|...][ button | button ]" (NUL-
 * terminated, valid during the call only) and the default button counting
 * from 1. It returns the button chosen, counting from 1; in the driver's
 * output alerts button 2 is Retry, which makes the driver try again, so a
 * handler that always answers 2 waits for ever on a printer that is not
 * there. The handler runs inside psdrv_call or psdrv_unload and must not
 * call any psdrv_ function; it must not throw or longjmp (an exception is
 * caught and taken as button 1).
 */
typedef int (*psdrv_alert_fn)(void *context, const char *alert, int default_button);

/*
 * Sends the alerts to handler, with context passed through unchanged; NULL
 * gives them back to the terminal. Holds until psdrv_unload or the next
 * psdrv_load. Returns -1 without a loaded driver.
 */
int psdrv_set_alert_handler(psdrv_alert_fn handler, void *context) PSDRV_NOEXCEPT;

/*
 * Maps drive letter (A to Z, either case, not C, which is the driver
 * directory) to the host directory `directory`, so that DOS names such as
 * "D:\OUT\PAGE.PS" in the calls reach it. The path is made absolute and
 * copied; a letter mapped before is mapped again. Returns -1 when the
 * letter cannot be mapped or the directory is not one.
 */
int psdrv_map_drive(char letter, const char *directory) PSDRV_NOEXCEPT;

/*
 * The host device of serial port COMn (n from 1 to 4; default /dev/ttyS<n-1>)
 * or parallel port LPTn (n from 1 to 3; default /dev/lp<n-1>), both for the
 * BIOS port and for the DOS device name. The device is opened when the
 * driver first uses the port; a device of that port already open is closed.
 * A regular file given as the device is emptied here, so the printer it
 * stands for starts with an empty sheet, and written at its end. The path
 * is copied. Returns -1 for a port outside the range, an empty path, a
 * device that is one of the driver's own files, or a regular file that
 * cannot be emptied.
 *
 * The psdrv command's form "|COMMAND", which pipes the port's bytes into a
 * program, is refused here (-1): no string a library is handed may start a
 * program. A host that prints through the system's spooler names a FIFO
 * whose reader is that spooler, or hands it the file afterwards.
 */
int psdrv_set_serial_device(int n, const char *device) PSDRV_NOEXCEPT;
int psdrv_set_parallel_device(int n, const char *device) PSDRV_NOEXCEPT;

/*
 * The port index of the driver's image header, 0 to 6: the output that an
 * open workstation chooses when its call leaves the choice to the driver
 * (0 to 2 LPT1 to LPT3, 3 and 4 COM1 and COM2, 5 the resident interpreter,
 * 6 a DOS file). Takes effect at the next open workstation. Returns -1 for a
 * value outside 0 to 6.
 */
int psdrv_set_port_index(int index) PSDRV_NOEXCEPT;

/*
 * The time limit of the resident interpreter (port type 3): a job that keeps
 * it busy for more than `seconds` (the time the driver waits for its
 * answers, not the host's time between calls) is ended and shown as a
 * PostScript processing error; its output file keeps what was written
 * before. 0 means no limit; the default, set by psdrv_load, is 120 seconds.
 * Takes effect at the next job. Returns -1 for a value outside 0 to 1000000
 * and when the library has no interpreter (built without Ghostscript).
 */
int psdrv_set_interpreter_timeout(int seconds) PSDRV_NOEXCEPT;

/*
 * 1 when an output failure has switched the output off since psdrv_load
 * (the rest of the document was lost), 0 when it has not, -1 without a
 * loaded driver.
 */
int psdrv_output_failed(void) PSDRV_NOEXCEPT;

/*
 * Where the resident interpreter's last error arose: the calls whose output
 * the interpreter (port type 3) stood in when it stopped with a PostScript
 * error, a fatal error or at its time limit. The interpreter is handed each
 * document a line at a time, so the bytes are those of one line of the
 * document; when the time limit ended the job, they are the whole block it
 * was running (up to 1024 bytes). A line of a file that an include call
 * (escape 30) copied into the document is named by its line in that file.
 */
typedef struct psdrv_error_origin {
  /* The calls that wrote the first and the last of those bytes, counted
   * from psdrv_load (the first call after it is 1), and the same calls
   * counted from their document's open workstation (the open is 1). */
  int64_t first_call;
  int64_t last_call;
  int64_t first_call_in_document;
  int64_t last_call_in_document;
  /* The document, counted from psdrv_load (the first open that succeeded
   * is 1), and the bytes in it, counted from its first byte (0) as its
   * device took it. */
  int64_t document;
  int64_t first_byte;
  int64_t last_byte;
  /* When some of those bytes were copied from an included file: its name
   * as the include call gave it (NUL-terminated), their first and last
   * byte in the file (from 0), and their first and last line in it (from
   * 1; 0 when it cannot be told; a file with a binary header counts from
   * its PostScript section). Otherwise "" and -1, -1, 0, 0. */
  char included_file[66];
  int64_t included_first_byte;
  int64_t included_last_byte;
  int64_t included_first_line;
  int64_t included_last_line;
} psdrv_error_origin;

/*
 * Fills *origin with where the interpreter's last error since psdrv_load
 * arose, and returns 1; returns 0, leaving *origin alone, when no error has
 * arisen since the load (or none that could be placed). -1 without a loaded
 * driver or with origin NULL. A host shows it beside the interpreter's
 * alert, or asks after a call that reported an output failure.
 */
int psdrv_last_error_origin(psdrv_error_origin *origin) PSDRV_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* PSDRV_PSDRV_H */
