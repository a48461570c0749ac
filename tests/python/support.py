"""What the tests of the Python module share: where the build's psdrv and
the source tree are (from the environment ctest gives), a scratch
directory that is the current one during a test, and psdrv run on a
script."""

import os
import subprocess
import tempfile
import unittest

PSDRV = os.environ["PSDRV_BINARY"]
SOURCE = os.environ["PSDRV_SOURCE_DIR"]
DRIVER_DIR = os.path.join(SOURCE, "driver")
EXAMPLES = os.path.join(SOURCE, "examples")
GHOSTSCRIPT = os.environ.get("PSDRV_TEST_GHOSTSCRIPT") == "1"

DOCUMENT_START = b"%!PS-Adobe-1.0\r\n"
DOCUMENT_END = b"%%EOF"


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb" if isinstance(data, bytes) else "w") as f:
        f.write(data)


def run_psdrv(script, cwd, *options, env=None):
    """psdrv on a script (text) in cwd, in a session of its own so that it
    has no terminal to ask: the completed process, its output as bytes."""
    path = os.path.join(cwd, "script.calls")
    write(path, script.encode("utf-8") if isinstance(script, str) else script)
    return subprocess.run([PSDRV, "--driver-dir", DRIVER_DIR, *options, "script.calls"],
                          cwd=cwd, capture_output=True, start_new_session=True, timeout=120,
                          env=env)


def run_python(program, cwd, env=None):
    """A Python program in a process of its own, with the module of the build."""
    return subprocess.run(["/usr/bin/python3", "-c", program], cwd=cwd, capture_output=True,
                          start_new_session=True, timeout=120, env=env)


def no_alert(alert, default_button):
    raise AssertionError("unexpected alert " + alert)


class DirTest(unittest.TestCase):
    """Each test in a scratch directory of its own, which is the current one."""

    def setUp(self):
        self._dir = tempfile.TemporaryDirectory(prefix="psdrv-python-")
        self.dir = self._dir.name
        self._cwd = os.getcwd()
        os.chdir(self.dir)
        self.addCleanup(self._leave)

    def _leave(self):
        os.chdir(self._cwd)
        self._dir.cleanup()

    def at(self, *parts):
        return os.path.join(self.dir, *parts)

    def subdir(self, name):
        path = self.at(name)
        os.makedirs(path, exist_ok=True)
        return path
