"""Every way a call or a setting fails: the exception, its message (psdrv's
own for a faulty call), and no call made."""

import os
import unittest

import psdrv
from support import DRIVER_DIR, DirTest, run_psdrv

# Calls that psdrv refuses, each with the line the module writes for it:
# its message is psdrv's for that line.
FAULTY_CALLS = [
    ("polylin", dict(pts=[1, 2]), b"polylin pts=1,2"),
    ("Polyline", dict(pts=[1, 2]), b"Polyline pts=1,2"),
    ("polyline", dict(pts=[1, 70000]), b"polyline pts=1,70000"),
    ("polyline", dict(pts=[1, 2, 3]), b"polyline pts=1,2,3"),
    ("polyline", dict(pts=[1.5, 2]), b"polyline pts=1.5,2"),
    ("polyline", dict(pts=["ab"]), b'polyline pts="ab"'),
    ("polyline", dict(pts=[float("nan"), 2]), b"polyline pts=nan,2"),
    ("graphic_text", dict(pts=[1, 2], int="€"), b'graphic_text pts=1,2 int="\xe2\x82\xac"'),
    ("graphic_text", dict(pts=[1, 2], int="\udcff"), b'graphic_text pts=1,2 int="\xff"'),
    ("polyline", dict(foo=1), b"polyline foo=1"),
    ("open_workstation", dict(page="a9", file="NEVER.PS"), b'open_workstation page=a9 file="NEVER.PS"'),
    ("open_workstation", dict(page="a 4", file="NEVER.PS"),
     b'open_workstation page="a 4" file="NEVER.PS"'),
    ("open_workstation", dict(page=(0, 1100), file="NEVER.PS"),
     b'open_workstation page=0x1100 file="NEVER.PS"'),
    ("open_workstation", dict(line_type="x y", file="NEVER.PS"),
     b'open_workstation line_type="x y" file="NEVER.PS"'),
    ("open_workstation", dict(port="COM9", file="NEVER.PS"),
     b'open_workstation port=COM9 file="NEVER.PS"'),
    ("open_workstation", dict(file="NEVER.PS", int=[1] * 13),
     b'open_workstation file="NEVER.PS" int=1,1,1,1,1,1,1,1,1,1,1,1,1'),
    ("bar", dict(sub=3), b"bar sub=3"),
    ("set_line_type", dict(int=1, nint=0), b"set_line_type int=1 nint=0"),
    ("polyline", dict(ctl6=-40000), b"polyline ctl6=-40000"),
    (99999, {}, b"99999"),
]


class FaultyCalls(DirTest):
    def psdrv_message(self, line):
        run = run_psdrv(line + b"\n", self.subdir("psdrv"))
        self.assertEqual(run.returncode, 2, run.stderr)
        first = run.stderr.decode().splitlines()[0]
        self.assertTrue(first.startswith("script.calls:1: "), first)
        return first[len("script.calls:1: "):]

    def test_a_faulty_call_raises_psdrvs_message_and_makes_no_call(self):
        with psdrv.Driver() as d:
            for call, fields, line in FAULTY_CALLS:
                with self.subTest(line=line):
                    with self.assertRaises(psdrv.CallError) as raised:
                        d.call(call, **fields)
                    self.assertEqual(raised.exception.line, line)
                    self.assertEqual(str(raised.exception), self.psdrv_message(line))
        self.assertFalse(os.path.exists("NEVER.PS"))

    def test_an_unknown_name_proposes_the_nearest(self):
        with psdrv.Driver() as d:
            expected = "unknown call 'polylin'; did you mean polyline?"
            with self.assertRaises(psdrv.CallError) as raised:
                d.call("polylin")
            self.assertEqual(str(raised.exception), expected)
            with self.assertRaises(psdrv.UnknownCallError) as raised:
                d.polylin(pts=[1, 2])
            self.assertEqual(str(raised.exception), expected)
            self.assertIsInstance(raised.exception, AttributeError)
            self.assertFalse(hasattr(d, "polylin"))
            self.assertIsNone(getattr(d, "polylin", None))
            # A name that is no word of the script is never put into a line.
            with self.assertRaises(psdrv.CallError) as raised:
                d.call("polyline pts=1,2")
            self.assertEqual(str(raised.exception), "unknown call 'polyline pts=1,2'")
            with self.assertRaises(psdrv.CallError) as raised:
                d.call("polylin e")
            self.assertEqual(str(raised.exception),
                             "unknown call 'polylin e'; did you mean polyline?")
            with self.assertRaises(psdrv.CallError) as raised:
                d.call("\x1b[31m")
            self.assertEqual(str(raised.exception), "unknown call '\\x1b[31m'")
            with self.assertRaises(AttributeError):
                d._private

    def test_values_that_are_no_field_are_refused_before_the_library(self):
        cases = [
            (dict(pts=[{"x": 1}]), "field pts=: an item is a number or a string, not dict"),
            (dict(pts=object()), "field pts=: a number, a string or a sequence of them, not object"),
            (dict(pts=[True, 2]), "field pts=: True is not a number"),
            (dict(int=[None]), "field int=: an item is a number or a string, not NoneType"),
            (dict(sub=[1, 2, 3]), "field sub=: a number or a name, not list"),
            (dict(file=3), "field file=: a string, not int"),
            ({"pts=1,2 ctl6": 5}, "unknown field 'pts=1,2 ctl6'"),
            ({"a b": 1}, "unknown field 'a b'"),
        ]
        with psdrv.Driver() as d:
            for fields, message in cases:
                with self.subTest(fields=fields):
                    with self.assertRaises(psdrv.CallError) as raised:
                        d.open_workstation(**fields)
                    self.assertEqual(str(raised.exception), message)
            with self.assertRaises(psdrv.CallError):
                d.call(True)
            with self.assertRaises(psdrv.CallError):
                d.call(1.0)
        self.assertEqual(os.listdir(self.dir), [])

    def test_a_line_is_one_call_without_nul(self):
        with psdrv.Driver() as d:
            for line, message in [
                ("polyline pts=1,2\npolyline pts=3,4",
                 "one line is one call: the text holds a line feed"),
                ("", "the line holds no call"),
                ("# a comment", "the line holds no call"),
                ("polyline pts=1,2\0 ctl6=5", "the line holds a NUL character"),
            ]:
                with self.subTest(line=line):
                    with self.assertRaises(psdrv.CallError) as raised:
                        d.call_line(line)
                    self.assertEqual(str(raised.exception), message)
            with self.assertRaises(TypeError):
                d.call_line(42)
            self.assertEqual(d.call_line(b"polyline pts=1,2,3,4").result, 0)


class DriverFailures(DirTest):
    def test_a_directory_without_the_driver_files_does_not_load(self):
        with self.assertRaises(psdrv.Error) as raised:
            psdrv.Driver(self.at("nothing"))
        self.assertEqual(str(raised.exception), "psdrv_load: the driver directory '%s' is not "
                         "a directory" % self.at("nothing"))
        with self.assertRaises(psdrv.Error) as raised:
            psdrv.Driver(self.dir)
        self.assertIn("has no readable PS1.PRE", str(raised.exception))
        with psdrv.Driver(DRIVER_DIR) as d:
            self.assertTrue(d.loaded)

    def test_one_driver_at_a_time_and_none_after_unload(self):
        d = psdrv.Driver()
        with self.assertRaises(psdrv.Error) as raised:
            psdrv.Driver()
        self.assertEqual(str(raised.exception),
                         "a driver is loaded already in this process; unload it first")
        d.unload()
        self.assertFalse(d.loaded)
        d.unload()  # again: nothing to do
        for use in (lambda: d.polyline(pts=[1, 2]), lambda: d.call_line("polyline"),
                    lambda: d.output_failed, lambda: d.set_port_index(1),
                    lambda: d.interpreter_text()):
            with self.assertRaises(psdrv.Error) as raised:
                use()
            self.assertEqual(str(raised.exception), "the driver is not loaded")
        with psdrv.Driver() as again:
            self.assertTrue(again.loaded)

    def test_settings_the_library_refuses_raise_its_message(self):
        os.mkdir("out")
        with psdrv.Driver() as d:
            for setting, message in [
                (lambda: d.map_drive("1", "out"), "psdrv_map_drive: a drive letter is A to Z"),
                (lambda: d.map_drive("DD", "out"), "psdrv_map_drive: a drive letter is A to Z"),
                (lambda: d.map_drive("C", "out"),
                 "psdrv_map_drive: drive C is the driver directory; psdrv_load names it"),
                (lambda: d.set_port_index(7),
                 "psdrv_set_port_index: the port index is 0 to 6, not 7"),
                (lambda: d.set_serial_device(5, "/dev/null"),
                 "psdrv_set_serial_device: COM5 is not a port (1 to 4)"),
                (lambda: d.set_parallel_device(1, "|lpr"),
                 "psdrv_set_parallel_device: a device cannot be a command ('|...') here; name a "
                 "file, FIFO or device"),
                (lambda: d.set_interpreter("gs"),
                 "psdrv_set_interpreter: the interpreter is ghostscript or none, not 'gs'"),
            ]:
                with self.assertRaises(psdrv.Error) as raised:
                    setting()
                self.assertEqual(str(raised.exception), message)
            d.map_drive("d", "out")
            d.open_workstation(file="D:\\MAPPED.PS")
            d.close_workstation()
        self.assertTrue(os.path.exists(os.path.join("out", "MAPPED.PS")))
        with self.assertRaises(ValueError):
            psdrv.Driver().map_drive("D", "o\0ut")
        psdrv._loaded.unload()

    def test_an_output_failure_is_visible(self):
        with psdrv.Driver() as d:
            alerts = []
            d.set_alert_handler(lambda alert, default: alerts.append(alert) or 1)
            self.assertFalse(d.output_failed)
            d.open_workstation(file="/dev/full")
            d.polyline(pts=[300, 300, 900, 900])
            d.update_workstation()
            d.close_workstation()
            self.assertTrue(d.output_failed)
            self.assertEqual(len(alerts), 1)
            self.assertIn("The output file cannot be written.", alerts[0])


if __name__ == "__main__":
    unittest.main()
