"""A call and its fields as one line of the call script.

Every check of a call is the library's: this file only writes what Python
gives in the script's own form, so that d.polyline(pts=[300, 300, 900, 900])
and the line "polyline pts=300,300,900,900" are one call. What it must get
right is that each value stays one field: strings are always quoted, with
every quote, backslash and control character escaped, and whatever is not
a plain word goes quoted too, so that the library's reader sees it whole
and says what is wrong with it in its own message.
"""

import numbers
import os
import re

from ._errors import CallError, shown

# A value written as it is: letters, digits and '_' (names, numbers,
# WIDTHxHEIGHT). Anything else is quoted.
_WORD = re.compile(rb"[A-Za-z0-9_]+\Z")
# What may stand before '=': a field's name, which the library then knows
# or not; and the word of a call, a name or an opcode.
_FIELD_NAME = re.compile(r"[A-Za-z_][A-Za-z0-9_]*\Z", re.ASCII)
CALL_WORD = re.compile(r"-?[A-Za-z0-9_]+\Z", re.ASCII)

_ESCAPES = {0x22: b'\\"', 0x5C: b"\\\\", 0x0A: b"\\n", 0x0D: b"\\r", 0x09: b"\\t"}

# Fields whose value is a list (int=, pts=) and the one that is always a
# string (file=); all others take one value.
_LIST_FIELDS = ("int", "pts")
_STRING_FIELDS = ("file",)


def quoted(value):
    """A string of the script: "..." with \\\\ \\" \\n \\r \\t and \\xHH.

    A str goes in as UTF-8 (the text calls read it into code page 437, as
    they read a script); bytes go in as they are, each outside printable
    ASCII as \\xHH, which gives that code whatever the call.
    """
    if isinstance(value, str):
        data, raw_high = value.encode("utf-8", "surrogateescape"), True
    else:
        data, raw_high = bytes(value), False
    out = bytearray(b'"')
    for byte in data:
        if byte in _ESCAPES:
            out += _ESCAPES[byte]
        elif byte < 0x20 or byte == 0x7F or (byte >= 0x80 and not raw_high):
            out += b"\\x%02X" % byte
        else:
            out.append(byte)
    out += b'"'
    return bytes(out)


def _number(value, field):
    if isinstance(value, bool):
        raise CallError("field %s=: %r is not a number" % (field, value))
    if isinstance(value, numbers.Integral):
        return str(int(value)).encode("ascii")
    if isinstance(value, float):
        # "1.5", "inf", "nan": the library says it is no number of the script.
        return repr(value).encode("ascii")
    return None


def _item(value, field):
    """One item of int= or pts=: a number, or a quoted string."""
    number = _number(value, field)
    if number is not None:
        return number
    if isinstance(value, (str, bytes, bytearray)):
        return quoted(value)
    raise CallError("field %s=: an item is a number or a string, not %s"
                     % (field, type(value).__name__))


def _items(value, field):
    if isinstance(value, (str, bytes, bytearray, numbers.Number)):
        return _item(value, field)
    try:
        items = list(value)
    except TypeError:
        raise CallError("field %s=: a number, a string or a sequence of them, not %s"
                         % (field, type(value).__name__)) from None
    words = []
    for item in items:
        # Points may come as (x, y) pairs.
        if field == "pts" and isinstance(item, (tuple, list)):
            words.extend(_item(coordinate, field) for coordinate in item)
        else:
            words.append(_item(item, field))
    return b",".join(words)


def _scalar(value, field):
    number = _number(value, field)
    if number is not None:
        return number
    if isinstance(value, (tuple, list)) and len(value) == 2:
        # page=(WIDTH, HEIGHT), the script's WIDTHxHEIGHT.
        width, height = (_number(v, field) for v in value)
        if width is not None and height is not None:
            return width + b"x" + height
    if isinstance(value, str):
        data = value.encode("utf-8", "surrogateescape")
        return data if _WORD.match(data) else quoted(value)
    if isinstance(value, (bytes, bytearray)):
        return bytes(value) if _WORD.match(value) else quoted(value)
    raise CallError("field %s=: a number or a name, not %s" % (field, type(value).__name__))


def _string(value, field):
    if isinstance(value, os.PathLike):
        value = os.fspath(value)
    if isinstance(value, (str, bytes, bytearray)):
        return quoted(value)
    raise CallError("field %s=: a string, not %s" % (field, type(value).__name__))


def field_text(field, value):
    """FIELD=VALUE as the script writes it."""
    if not _FIELD_NAME.match(field):
        raise CallError("unknown field " + shown(field))
    if field in _LIST_FIELDS:
        text = _items(value, field)
    elif field in _STRING_FIELDS:
        text = _string(value, field)
    else:
        text = _scalar(value, field)
    return field.encode("ascii") + b"=" + text


def call_line(call, fields):
    """The line of a call (a name or an opcode) with its fields, in their
    order; a field whose value is None is left out."""
    if isinstance(call, bool) or not isinstance(call, (str, numbers.Integral)):
        raise CallError("a call is a name or an opcode, not %s" % type(call).__name__)
    word = str(int(call)) if isinstance(call, numbers.Integral) else call
    if not CALL_WORD.match(word):
        raise CallError("unknown call " + shown(word))
    parts = [word.encode("ascii")]
    for field, value in fields.items():
        if value is not None:
            parts.append(field_text(field, value))
    return b" ".join(parts)
