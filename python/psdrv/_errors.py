"""The exceptions of the module."""


class Error(Exception):
    """A failure of the library: a driver that cannot load, a setting it
    refuses, a call without a loaded driver. The message is the library's
    ("psdrv_map_drive: a drive letter is A to Z")."""


class CallError(Error, ValueError):
    """A faulty call: no call was made. The message is psdrv's for the same
    script line ("field int=, item 12 (word [11]): 70000 is out of range
    (-32768 to 65535)"); for an unknown name it proposes the nearest one."""

    def __init__(self, message, line=None):
        super().__init__(message)
        self.line = line  # the script line, as bytes, when there was one


class UnknownCallError(CallError, AttributeError):
    """Driver.NAME for a NAME that is no call: a CallError, and an
    AttributeError, so that hasattr() and getattr() with a default work."""


class AlertHandlerError(Error):
    """The alert handler raised or returned no button: the library took
    button 1, and this is raised when the call has returned, from the
    handler's own exception."""


# They are the package's: shown as psdrv.CallError, not psdrv._errors.CallError.
for _class in (Error, CallError, UnknownCallError, AlertHandlerError):
    _class.__module__ = "psdrv"
del _class


def shown(text):
    """Text in single quotes as psdrv's messages cite it: every byte outside
    printable ASCII as \\xHH."""
    if isinstance(text, str):
        text = text.encode("utf-8", "surrogateescape")
    out = []
    for byte in text:
        out.append(chr(byte) if 0x20 <= byte < 0x7F else "\\x%02x" % byte)
    return "'" + "".join(out) + "'"
