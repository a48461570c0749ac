"""psdrv: the PostScript printer driver for Python hosts.

The calls are those of the call script (psdrv --list-calls, docs/script.md),
made through libpsdrv.so's C interface, which reads and checks them as the
psdrv command reads a script:

    import psdrv
    with psdrv.Driver() as d:
        d.open_workstation(page="a4", file="PAGE.PS")
        d.polyline(pts=[300, 300, 2250, 3000])
        d.close_workstation()

d.NAME(**fields) and d.call(NAME, **fields) take the fields of the script
(pts=, int=, sub=, ctl6=, nint=, npts=, and the open call's page=, port=,
file=, line_type=, ...): d.polyline(pts=[300, 300, 900, 900]) is the line
"polyline pts=300,300,900,900", and makes the same call. Each returns a
Reply; a faulty call makes no call and raises CallError with psdrv's
message. One driver exists per process, as the library says.
"""

import atexit
import ctypes
import dataclasses
import os

from . import _lines
from ._errors import AlertHandlerError, CallError, Error, UnknownCallError, shown
from ._library import ALERT_FN, MESSAGE_SIZE, call_names, last_message, lib
from ._library import ErrorOrigin as _CErrorOrigin
from ._library import Reply as _CReply

__all__ = ["Driver", "Reply", "ErrorOrigin", "Error", "CallError", "UnknownCallError", "AlertHandlerError",
           "CALL_NAMES", "nearest_call_name", "check"]

# Every call name, from the library.
CALL_NAMES = tuple(call_names())


@dataclasses.dataclass(frozen=True)
class Reply:
    """What a call returned: its result word, control[6] after it (for an
    open workstation its handle, 0 when it failed), and the words of int_out
    and pts_out it returned (pts_out as x, y words)."""

    result: int
    handle: int
    int_out: tuple
    pts_out: tuple


@dataclasses.dataclass(frozen=True)
class ErrorOrigin:
    """Where the interpreter's last error arose (psdrv_last_error_origin):
    the calls that wrote the first and the last of its bytes, counted from
    the load (the first call is 1) and from their document's open (the open
    is 1); the document, counted from the load; its bytes, from 0. When
    some came from a file an include call copied: the file's name as the
    call gave it (bytes), their bytes in the file (from 0) and their lines
    (from 1, 0 when they cannot be told); else None for the name, -1 for
    the bytes and 0 for the lines."""

    first_call: int
    last_call: int
    first_call_in_document: int
    last_call_in_document: int
    document: int
    first_byte: int
    last_byte: int
    included_file: bytes
    included_first_byte: int
    included_last_byte: int
    included_first_line: int
    included_last_line: int


def _bytes(text, what):
    if isinstance(text, os.PathLike):
        text = os.fspath(text)
    if isinstance(text, str):
        text = os.fsencode(text)
    if not isinstance(text, (bytes, bytearray)):
        raise TypeError("%s is a string, not %s" % (what, type(text).__name__))
    if b"\0" in text:
        raise ValueError("%s holds a NUL character" % what)
    return bytes(text)


def nearest_call_name(name):
    """The call name nearest to one that names no call, or None."""
    nearest = lib.psdrv_nearest_call_name(_bytes(name, "the name"))
    return nearest.decode("ascii") if nearest is not None else None


def check(line):
    """Checks one script line as psdrv does, without a call: None when it
    is one good call, else psdrv's message."""
    message = ctypes.create_string_buffer(MESSAGE_SIZE)
    outcome = lib.psdrv_check_line(_bytes(line, "the line"), message, MESSAGE_SIZE)
    return None if outcome == 0 else message.value.decode("ascii", "backslashreplace")


def _unknown_call(name):
    message = "unknown call " + shown(name)
    nearest = nearest_call_name(name.encode("utf-8", "surrogateescape"))
    if nearest is not None:
        message += "; did you mean %s?" % nearest
    return message


# The driver loaded in this process, if any.
_loaded = None


class Driver:
    """The driver, loaded: Driver(directory) is psdrv_load(directory), the
    directory of the driver files (None: those of the library's own
    install), and unload() or the end of a with block psdrv_unload, which
    delivers a document still open. One Driver is loaded at a time."""

    def __init__(self, directory=None):
        global _loaded
        if _loaded is not None:
            raise Error("a driver is loaded already in this process; unload it first")
        path = None if directory is None else _bytes(directory, "the driver directory")
        if lib.psdrv_load(path) != 0:
            raise Error(last_message())
        _loaded = self
        self._alert_function = None  # the ctypes callback, kept alive while it is set
        self._handler_error = None

    # -- loading -------------------------------------------------------------

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.unload()
        return False

    @property
    def loaded(self):
        return _loaded is self

    def unload(self):
        """Unloads the driver (psdrv_unload); does nothing when it is not loaded."""
        global _loaded
        if _loaded is not self:
            return
        lib.psdrv_unload()
        _loaded = None
        self._alert_function = None
        self._raise_handler_error()

    def _check_loaded(self):
        if _loaded is not self:
            raise Error("the driver is not loaded")

    # -- calls ---------------------------------------------------------------

    def call_line(self, line):
        """Makes the call of one script line (psdrv_call_line) and returns
        its Reply; CallError for a faulty line, with psdrv's message."""
        self._check_loaded()
        if isinstance(line, str):
            data = line.encode("utf-8", "surrogateescape")
        elif isinstance(line, (bytes, bytearray)):
            data = bytes(line)
        else:
            raise TypeError("a line is a string, not %s" % type(line).__name__)
        if b"\0" in data:
            raise CallError("the line holds a NUL character", data)
        reply = _CReply()
        message = ctypes.create_string_buffer(MESSAGE_SIZE)
        outcome = lib.psdrv_call_line(data, ctypes.byref(reply), message, MESSAGE_SIZE)
        self._raise_handler_error()
        text = message.value.decode("ascii", "backslashreplace")
        if outcome == 1:
            raise CallError(text, data)
        if outcome != 0:
            raise Error(text)
        return Reply(
            reply.result,
            reply.handle,
            tuple(reply.int_out[: reply.int_out_count]),
            tuple(reply.pts_out[: 2 * reply.pts_out_count]),
        )

    def call(self, name, **fields):
        """Makes the call NAME (a call name or an opcode) with the fields of
        the script and returns its Reply."""
        if isinstance(name, str) and not _lines.CALL_WORD.match(name):
            raise CallError(_unknown_call(name))
        return self.call_line(_lines.call_line(name, fields))

    def __getattr__(self, name):
        # Reached only for a name that is no attribute: the call names are
        # methods of the class. The library says what is wrong with the
        # name, as it says it of the line that is the name alone.
        if name.startswith("_") or not _lines.CALL_WORD.match(name):
            raise AttributeError(name)
        message = check(name)
        if message is None:  # an opcode, which d.call takes
            raise AttributeError(name)
        raise UnknownCallError(message)

    def __dir__(self):
        return sorted(set(super().__dir__()) | set(CALL_NAMES))

    # -- the host's settings -------------------------------------------------

    def _setting(self, outcome):
        self._raise_handler_error()
        if outcome != 0:
            raise Error(last_message())

    def set_alert_handler(self, handler):
        """Answers the driver's alerts with handler(alert, default_button),
        which returns the button (from 1); alert is the alert string
        "[icon][line|line][ button | button ]". None gives the alerts back
        to the terminal. The handler may call no method of the driver. When
        it raises, or returns no whole number, the driver takes button 1 and
        the call raises AlertHandlerError from it afterwards."""
        self._check_loaded()
        if handler is None:
            self._setting(lib.psdrv_set_alert_handler(ALERT_FN(), None))
            self._alert_function = None
            return
        if not callable(handler):
            raise TypeError("the alert handler is a callable or None")

        def answer(_context, alert, default_button):
            try:
                button = handler(alert.decode("cp437"), default_button)
                if isinstance(button, bool) or not isinstance(button, int):
                    raise TypeError("the alert handler returned %r, not a button" % (button,))
                return button
            except BaseException as error:  # noqa: B902 - handed back after the call
                if self._handler_error is None:
                    self._handler_error = error
                return 1

        function = ALERT_FN(answer)
        self._setting(lib.psdrv_set_alert_handler(function, None))
        self._alert_function = function

    def _raise_handler_error(self):
        error, self._handler_error = self._handler_error, None
        if error is not None:
            raise AlertHandlerError("the alert handler failed: %r" % (error,)) from error

    def map_drive(self, letter, directory):
        """Maps drive letter (A to Z, not C) to a host directory."""
        self._check_loaded()
        if not isinstance(letter, str) or len(letter) != 1 or not letter.isascii():
            raise Error("psdrv_map_drive: a drive letter is A to Z")
        self._setting(lib.psdrv_map_drive(letter.encode("ascii"),
                                          _bytes(directory, "the directory")))

    def set_serial_device(self, number, device):
        """The host device of COMn (n from 1 to 4)."""
        self._check_loaded()
        self._setting(lib.psdrv_set_serial_device(number, _bytes(device, "the device")))

    def set_parallel_device(self, number, device):
        """The host device of LPTn (n from 1 to 3)."""
        self._check_loaded()
        self._setting(lib.psdrv_set_parallel_device(number, _bytes(device, "the device")))

    def set_port_index(self, index):
        """The port index of the driver's header, 0 to 6."""
        self._check_loaded()
        self._setting(lib.psdrv_set_port_index(index))

    def set_interpreter(self, name="ghostscript", device=None, output_file=None):
        """The resident interpreter of port type 3: "ghostscript" with its
        device (None: pdfwrite) and output file (None: PSDRV.PDF), or
        "none"."""
        self._check_loaded()
        self._setting(lib.psdrv_set_interpreter(
            _bytes(name, "the interpreter"),
            None if device is None else _bytes(device, "the device"),
            None if output_file is None else _bytes(output_file, "the output file")))

    def interpreter_text(self):
        """The interpreter's messages since they were last taken (its error
        text above all), lines as psdrv shows them, control characters as
        '?'; "" when there are none."""
        self._check_loaded()
        buffer = ctypes.create_string_buffer(MESSAGE_SIZE)
        parts = []
        while True:
            taken = lib.psdrv_take_interpreter_text(buffer, MESSAGE_SIZE)
            if taken < 0:
                raise Error(last_message())
            if taken == 0:
                break
            parts.append(buffer.raw[:taken])
        return b"".join(parts).decode("utf-8", "backslashreplace")

    def last_error_origin(self):
        """Where the interpreter's last error since the load arose, as an
        ErrorOrigin; None when none has arisen (or none could be placed)."""
        self._check_loaded()
        origin = _CErrorOrigin()
        found = lib.psdrv_last_error_origin(ctypes.byref(origin))
        if found < 0:
            raise Error(last_message())
        if found == 0:
            return None
        return ErrorOrigin(
            origin.first_call, origin.last_call, origin.first_call_in_document,
            origin.last_call_in_document, origin.document, origin.first_byte, origin.last_byte,
            origin.included_file or None, origin.included_first_byte, origin.included_last_byte,
            origin.included_first_line, origin.included_last_line)

    @property
    def output_failed(self):
        """True when an output failure has switched the output off since the
        load: the rest of the document was lost."""
        self._check_loaded()
        failed = lib.psdrv_output_failed()
        if failed < 0:
            raise Error(last_message())
        return failed == 1


def _call_method(name):
    def method(self, **fields):
        return self.call(name, **fields)

    method.__name__ = name
    method.__qualname__ = "Driver." + name
    method.__doc__ = "The call %s with the fields of the script (psdrv --list-calls)." % name
    return method


@atexit.register
def _unload_at_exit():
    # Before Python's own end, while an alert handler can still answer the
    # alerts of a document that is delivered now.
    if _loaded is not None:
        try:
            _loaded.unload()
        except AlertHandlerError:
            pass  # the document is delivered; the process ends anyway


for _name in CALL_NAMES:
    if hasattr(Driver, _name):
        raise ImportError("psdrv: the call name %s is a method of Driver" % _name)
    setattr(Driver, _name, _call_method(_name))
del _name
