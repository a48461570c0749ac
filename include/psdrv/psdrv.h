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
 *   returns what a failure returns. The four functions that use no driver
 *   (psdrv_last_message, psdrv_check_line, psdrv_call_name and
 *   psdrv_nearest_call_name) may be called at any time.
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
 *   reader that takes nothing for a second stops the recording. Calls made
 *   by their script lines (psdrv_call_line) are recorded as the calls they
 *   make.
 * - A function that hands text back copies it into the host's buffer of
 *   `size` bytes, cut to fit and always NUL-terminated (nothing is written
 *   when buffer is NULL or size is 0).
 *
 * Link with `pkg-config --cflags --libs psdrv`, or in CMake with
 * find_package(psdrv) and the target psdrv::psdrv.
 */
#ifndef PSDRV_PSDRV_H
#define PSDRV_PSDRV_H

#include <stddef.h>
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
/* Room for a message: enough for every one that quotes no very long text. */
#define PSDRV_MESSAGE_SIZE 1024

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
 * there. The handler runs inside psdrv_call, psdrv_call_line or
 * psdrv_unload and must not call any psdrv_ function but the four that use
 * no driver; it must not throw or longjmp (an exception is caught and taken
 * as button 1).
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
 * The message of the last function that failed: the text of the line
 * "psdrv: FUNCTION: REASON" it wrote on standard error, without "psdrv: "
 * and the line feed ("psdrv_map_drive: a drive letter is A to Z"); empty
 * when none has failed since the process started. Copied into buffer (see
 * the rules above); returns the length of the whole message, which is
 * larger than size - 1 when it was cut (the library keeps the first
 * PSDRV_MESSAGE_SIZE bytes of it). Works with or without a loaded driver,
 * and never fails.
 */
size_t psdrv_last_message(char *buffer, size_t size) PSDRV_NOEXCEPT;

/*
 * Calls by the words of the call script (psdrv(1), docs/script.md): one
 * line of a script, "polyline pts=300,300,900,900" or "open_workstation
 * page=a4 file=OUT.PS", is read and checked as the psdrv command reads its
 * scripts, and made as psdrv makes it: int_in and pts_in as long as the
 * counts say (the words the line does not list are 0), the strings of the
 * text calls read as UTF-8 into the driver's code page 437, and the handle
 * that psdrv passes in control[6]: the line's ctl6= when it gives one, else
 * 1 for an open workstation and for every other call the handle that the
 * last open workstation returned (0 before the first one and after one
 * that failed). Calls made with psdrv_call count for that rule too.
 */

/* The reply of a call made by its line. */
typedef struct psdrv_reply {
  int16_t result;        /* the result word, as psdrv_call returns it */
  int16_t handle;        /* control[6] after the call (an open: its handle, 0 if it failed) */
  int16_t int_out_count; /* the words of int_out the call returned (control[4]) */
  int16_t pts_out_count; /* the points of pts_out it returned (control[2]) */
  int16_t int_out[PSDRV_INT_OUT_WORDS];
  int16_t pts_out[2 * PSDRV_PTS_OUT_POINTS]; /* x, y words */
} psdrv_reply;

/*
 * Makes the call of one script line (without its line feed). Returns
 *  0  the call was made: reply holds what it returned;
 *  1  the line is faulty, or holds no call (blank, a comment, more than
 *     one line): no call is made, and message holds psdrv's message, which
 *     says where the fault is ("field int=, item 12 (word [11]): 70000 is
 *     out of range (-32768 to 65535)", "unknown call 'polylin'; did you
 *     mean polyline?"); nothing is written on standard error;
 * -1  no call is made for another reason: no driver is loaded, line is
 *     NULL, or another call is running; the reason is in message and on
 *     standard error.
 * Unless 0 is returned, reply (when not NULL) holds zeros. reply may be
 * NULL, and message NULL with message_size 0, when the host wants nothing
 * back there. Messages show every byte of the line outside printable ASCII
 * as \xHH.
 */
int psdrv_call_line(const char *line, psdrv_reply *reply, char *message,
                    size_t message_size) PSDRV_NOEXCEPT;

/*
 * Checks one script line as psdrv_call_line does, without a call: 0 when
 * it is one good call, 1 (with the message) when it is not, -1 when line
 * is NULL.
 */
int psdrv_check_line(const char *line, char *message, size_t message_size) PSDRV_NOEXCEPT;

/*
 * The call names of the script, those `psdrv --list-calls` lists, in its
 * order: the name of number index (from 0), or NULL beyond the last. The
 * strings are the library's own and never change.
 */
const char *psdrv_call_name(int index) PSDRV_NOEXCEPT;

/*
 * The call name nearest to one that names no call ("polylin" gives
 * "polyline"), as psdrv's messages propose it; NULL when none is near
 * enough to be meant, or when name is NULL. A string of the library's own.
 */
const char *psdrv_nearest_call_name(const char *name) PSDRV_NOEXCEPT;

/*
 * psdrv_last_message, psdrv_check_line, psdrv_call_name and
 * psdrv_nearest_call_name use no driver: they work before psdrv_load, after
 * psdrv_unload, from any thread and inside the alert handler.
 */

/*
 * The resident interpreter behind port type 3, as psdrv's --interpreter,
 * --interpreter-device and --interpreter-output choose it: name
 * "ghostscript" (Ghostscript's library, where the library was built with
 * it) with its device (NULL: pdfwrite) and its output file as Ghostscript
 * takes it (NULL: PSDRV.PDF; relative to the current directory when a
 * document is printed, "%d" numbering the pages of raster devices); or
 * "none", with device and output_file NULL, so that an open of port type 3
 * shows the "not installed" alert and fails. Each load starts with
 * Ghostscript, pdfwrite and PSDRV.PDF where it is built in.
 *
 * The choice holds at once. Returns -1, changing nothing, while a document
 * is open on the interpreter (close its workstation first), for another
 * name, for "ghostscript" in a library built without it, for an empty
 * device, and for an output file that is not a file: empty, "-",
 * "%stdout", "%stderr", /dev/stdout, /dev/stderr, /dev/fd/N or
 * /proc/self/fd/N (Ghostscript's own output carries its messages, which
 * psdrv_take_interpreter_text hands over), and "|COMMAND" or
 * "%pipe%COMMAND", since no string a library is handed may start a
 * program.
 */
int psdrv_set_interpreter(const char *name, const char *device,
                          const char *output_file) PSDRV_NOEXCEPT;

/*
 * The interpreter's messages, its error text and where the error was above
 * all, which the driver itself only clears: after a call that showed the
 * processing-error alert, the text tells why. The text is what psdrv shows
 * behind "psdrv: interpreter: ": line by line, each line ending with a
 * line feed, empty lines left out, control characters shown as '?', so
 * that none reaches a terminal. Copies as many whole lines as fit into
 * buffer (a line longer than the buffer in parts) and takes them: the next
 * call goes on behind them. Returns the bytes copied, 0 when no text waits,
 * -1 without a loaded driver. Read it until it returns 0.
 */
int psdrv_take_interpreter_text(char *buffer, size_t size) PSDRV_NOEXCEPT;

/*
 * Where the resident interpreter's last error arose: the calls whose output
 * the interpreter (port type 3) stood in when it stopped with a PostScript
 * error, a fatal error or at its time limit. The interpreter is handed each
 * document a line at a time, so the bytes are those of one line of the
 * document, also for a job that the time limit ended (the line it was
 * running). A line of a file that an include call (escape 30) copied into
 * the document is named by its line in that file.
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
