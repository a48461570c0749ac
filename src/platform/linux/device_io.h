// What the Linux backends share about host devices: the clock of their
// waits, how an output device is opened so that the driver never becomes a
// reader of its own pipe, the raw line of a tty, and the drain before a tty
// is closed.
#pragma once

#include <termios.h>

namespace psdrv {

// Milliseconds of the monotonic clock.
long long now_ms();

// Sleeps a few milliseconds: a device that keeps answering "not now" at once
// must not make its caller spin.
void pause_briefly();

// open() again while a signal interrupts it; a file it creates gets mode
// 0666 less the umask. Returns the descriptor, -1 on failure.
int open_retrying(const char* path, int flags);

// Opens a host device or file for output, non-blocking and without becoming
// the controlling terminal. A FIFO is opened for writing only, whatever was
// asked: a process that also reads it reads its own bytes back, and keeps a
// pipe without reader looking alive. With no reader the open fails (ENXIO).
// Other devices are opened for reading and writing when with_read is set,
// else for writing. Returns the descriptor, -1 on failure.
int open_output_device(const char* path, bool with_read);

// Whether the descriptor is a FIFO or a regular file: devices that never
// answer, so nothing is ever read back from them.
bool is_pipe_or_file(int fd);

// Raw mode without flow control of any kind in the line discipline; the
// receiver is on and the modem control lines do not gate the port.
void make_raw(termios& t);

// Puts a tty in raw mode, keeping the speed and framing it has. Does nothing
// to a descriptor that is no tty.
void set_raw_keeping_speed(int fd);

// Waits while a tty still sends what it holds, for as long as its output
// queue keeps shrinking; a line that has not moved for two seconds is given
// up, so that a stalled far end cannot hold the close for ever.
void drain_output(int fd);

}  // namespace psdrv
