"""libpsdrv.so through ctypes: finding it, and the prototypes of psdrv.h.

The library of the module's own install comes first: the install (and the
build tree) writes _location.py beside this file, naming it. Without that
file, or when it names no file, the system's search for libpsdrv.so.0
(LD_LIBRARY_PATH, the linker's cache) finds it.
"""

import ctypes
import os

SONAME = "libpsdrv.so.0"

# Sizes of psdrv.h.
INT_OUT_WORDS = 45
PTS_OUT_POINTS = 6
MESSAGE_SIZE = 4096


class Reply(ctypes.Structure):
    """psdrv_reply."""

    _fields_ = [
        ("result", ctypes.c_int16),
        ("handle", ctypes.c_int16),
        ("int_out_count", ctypes.c_int16),
        ("pts_out_count", ctypes.c_int16),
        ("int_out", ctypes.c_int16 * INT_OUT_WORDS),
        ("pts_out", ctypes.c_int16 * (2 * PTS_OUT_POINTS)),
    ]


class ErrorOrigin(ctypes.Structure):
    """psdrv_error_origin."""

    _fields_ = [
        ("first_call", ctypes.c_int64),
        ("last_call", ctypes.c_int64),
        ("first_call_in_document", ctypes.c_int64),
        ("last_call_in_document", ctypes.c_int64),
        ("document", ctypes.c_int64),
        ("first_byte", ctypes.c_int64),
        ("last_byte", ctypes.c_int64),
        ("included_file", ctypes.c_char * 66),
        ("included_first_byte", ctypes.c_int64),
        ("included_last_byte", ctypes.c_int64),
        ("included_first_line", ctypes.c_int64),
        ("included_last_line", ctypes.c_int64),
    ]


# int (*)(void *context, const char *alert, int default_button)
ALERT_FN = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int)

_PROTOTYPES = {
    "psdrv_load": (ctypes.c_int, [ctypes.c_char_p]),
    "psdrv_unload": (None, []),
    "psdrv_set_alert_handler": (ctypes.c_int, [ALERT_FN, ctypes.c_void_p]),
    "psdrv_map_drive": (ctypes.c_int, [ctypes.c_char, ctypes.c_char_p]),
    "psdrv_set_serial_device": (ctypes.c_int, [ctypes.c_int, ctypes.c_char_p]),
    "psdrv_set_parallel_device": (ctypes.c_int, [ctypes.c_int, ctypes.c_char_p]),
    "psdrv_set_port_index": (ctypes.c_int, [ctypes.c_int]),
    "psdrv_output_failed": (ctypes.c_int, []),
    "psdrv_last_message": (ctypes.c_size_t, [ctypes.c_char_p, ctypes.c_size_t]),
    "psdrv_call_line": (
        ctypes.c_int,
        [ctypes.c_char_p, ctypes.POINTER(Reply), ctypes.c_char_p, ctypes.c_size_t],
    ),
    "psdrv_check_line": (ctypes.c_int, [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_size_t]),
    "psdrv_call_name": (ctypes.c_char_p, [ctypes.c_int]),
    "psdrv_nearest_call_name": (ctypes.c_char_p, [ctypes.c_char_p]),
    "psdrv_set_interpreter": (ctypes.c_int, [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p]),
    "psdrv_take_interpreter_text": (ctypes.c_int, [ctypes.c_char_p, ctypes.c_size_t]),
    "psdrv_last_error_origin": (ctypes.c_int, [ctypes.POINTER(ErrorOrigin)]),
}


def _candidates():
    here = os.path.dirname(os.path.abspath(__file__))
    try:
        from . import _location  # written by the install and the build
    except ImportError:
        _location = None
    if _location is not None:
        path = _location.LIBRARY
        if not os.path.isabs(path):
            path = os.path.normpath(os.path.join(here, path))
        if os.path.exists(path):
            yield path
    yield SONAME


def _open():
    errors = []
    for candidate in _candidates():
        try:
            library = ctypes.CDLL(candidate)
        except OSError as error:
            errors.append(str(error))
            continue
        for name, (restype, argtypes) in _PROTOTYPES.items():
            function = getattr(library, name)
            function.restype = restype
            function.argtypes = argtypes
        return library
    raise ImportError("psdrv: cannot load " + SONAME + ": " + "; ".join(errors))


lib = _open()


def last_message():
    """psdrv_last_message: the text of the library's last failure."""
    buffer = ctypes.create_string_buffer(MESSAGE_SIZE)
    lib.psdrv_last_message(buffer, MESSAGE_SIZE)
    return buffer.value.decode("utf-8", "backslashreplace")


def call_names():
    """Every call name, in the order of psdrv --list-calls."""
    names = []
    while True:
        name = lib.psdrv_call_name(len(names))
        if name is None:
            return names
        names.append(name.decode("ascii"))
