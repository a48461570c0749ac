"""The module's calls against psdrv on the same calls: documents and
replies byte for byte, whether the calls come by their fields, by their
lines, or from examples/report.py."""

import dataclasses
import os
import subprocess
import unittest

import psdrv
from support import (DOCUMENT_END, EXAMPLES, DirTest, no_alert, read, run_psdrv)

# Each call by its fields, and the line of the script that is the same
# call: every kind of field, numbers and names, pairs of points, text
# beyond ASCII and bytes given as codes, an escape by number, a handle of
# the call's own.
FIELD_CALLS = [
    (("open_workstation", dict(page="a4", file="FIELDS.PS", line_type="dashed",
                               marker_type="dot", face="times", fill_interior="solid",
                               fill_style=3, fill_colour=2)),
     'open_workstation page=a4 file="FIELDS.PS" line_type=dashed marker_type=dot face=times '
     'fill_interior=solid fill_style=3 fill_colour=2'),
    (("set_character_height_points", dict(int=24)), "set_character_height_points int=24"),
    (("graphic_text", dict(pts=[(300, 300)], int='Café "quoted" \\ #1\ttab')),
     'graphic_text pts=300,300 int="Café \\"quoted\\" \\\\ #1\\ttab"'),
    (("polyline", dict(pts=[300, 600, 900, 600], npts=3)), "polyline pts=300,600,900,600 npts=3"),
    (("set_line_type", dict(int=[3, 0, 0], nint=200)), "set_line_type int=3,0,0 nint=200"),
    (("polyline", dict(pts=[(300, 1300), (2000, 1300)])), "polyline pts=300,1300,2000,1300"),
    ((5, dict(sub=21, int=[1, 0, 0, 0])), "5 sub=21 int=1,0,0,0"),
    (("set_fill_colour_index", dict(int=5, ctl6=7)), "set_fill_colour_index int=5 ctl6=7"),
    (("bar", dict(pts=[300, 1500, 800, 2000])), "bar pts=300,1500,800,2000"),
    (("alpha_text_output", dict(int=["½ and ─", 13, 10])),
     'alpha_text_output int="½ and ─",13,10'),
    (("alpha_text_output", dict(int=[b"\xab\x1b", 13, 10])),
     'alpha_text_output int="\\xAB\\x1B",13,10'),
    (("update_workstation", {}), "update_workstation"),
    (("close_workstation", {}), "close_workstation"),
    # A second document, on a custom page given as a pair.
    (("open_workstation", dict(page=(850, 1100), file="SECOND.PS", port="file")),
     'open_workstation page=850x1100 file="SECOND.PS" port=file'),
    (("polyline", dict(pts=[300, 300, 900, 900], line_type=None)), "polyline pts=300,300,900,900"),
    (("update_workstation", {}), "update_workstation"),
    (("close_workstation", {}), "close_workstation"),
]


def reply_text(reply):
    """The words of a reply as psdrv --replies prints them behind "reply OP "."""
    return "result=%d handle=%d int=%s pts=%s" % (
        reply.result, reply.handle, ",".join(map(str, reply.int_out)),
        ",".join(map(str, reply.pts_out)))


def printed_replies(run):
    return [line.split(" ", 2)[2] for line in run.stdout.decode().splitlines()]


class CallsAreThoseOfPsdrv(DirTest):
    def test_calls_by_their_fields_are_the_lines_of_the_script(self):
        script = "".join(line + "\n" for _, line in FIELD_CALLS)
        run = run_psdrv(script, self.subdir("psdrv"), "--replies")
        self.assertEqual(run.returncode, 0, run.stderr)
        os.chdir(self.subdir("python"))
        replies = []
        with psdrv.Driver() as d:
            d.set_alert_handler(no_alert)
            for (call, fields), _ in FIELD_CALLS:
                if isinstance(call, str):
                    replies.append(getattr(d, call)(**fields))
                else:
                    replies.append(d.call(call, **fields))
        for name in ("FIELDS.PS", "SECOND.PS"):
            made = read(self.at("python", name))
            self.assertIn(DOCUMENT_END, made)
            self.assertTrue(made == read(self.at("psdrv", name)), name + " differs")
        self.assertEqual([reply_text(r) for r in replies], printed_replies(run))

    def test_calls_by_their_lines_make_the_examples_documents(self):
        for example, document in [("report.calls", "REPORT.PS"), ("shapes.calls", "SHAPES.PS"),
                                  ("text.calls", "TEXT.PS"), ("typical_road.calls", "OUT.PS")]:
            with self.subTest(example):
                with open(os.path.join(EXAMPLES, example), encoding="utf-8") as f:
                    script = f.read()
                run = run_psdrv(script, self.subdir("psdrv-" + example), "--replies")
                self.assertEqual(run.returncode, 0, run.stderr)
                os.chdir(self.subdir("python-" + example))
                replies = []
                with psdrv.Driver() as d:
                    d.set_alert_handler(no_alert)
                    for line in script.splitlines():
                        if psdrv.check(line) is None:
                            replies.append(d.call_line(line))
                os.chdir(self.dir)
                made = read(self.at("python-" + example, document))
                self.assertIn(DOCUMENT_END, made)
                self.assertTrue(made == read(self.at("psdrv-" + example, document)))
                self.assertEqual([reply_text(r) for r in replies], printed_replies(run))

    def test_the_report_in_python_is_the_report_of_the_script(self):
        with open(os.path.join(EXAMPLES, "report.calls"), encoding="utf-8") as f:
            run = run_psdrv(f.read(), self.subdir("psdrv"))
        self.assertEqual(run.returncode, 0, run.stderr)
        report = subprocess.run(["/usr/bin/python3", os.path.join(EXAMPLES, "report.py")],
                                cwd=self.subdir("python"), capture_output=True,
                                start_new_session=True, timeout=120)
        self.assertEqual(report.returncode, 0, report.stderr)
        self.assertEqual(report.stdout + report.stderr, b"")
        made = read(self.at("python", "REPORT.PS"))
        self.assertEqual(made.count(b"%End page"), 3)
        self.assertTrue(made == read(self.at("psdrv", "REPORT.PS")), "REPORT.PS differs")


class Replies(DirTest):
    def test_a_reply_holds_what_the_call_returned(self):
        with psdrv.Driver() as d:
            opened = d.open_workstation(file="R.PS")
            self.assertEqual((opened.result, opened.handle), (1, 1))
            self.assertEqual(len(opened.int_out), 45)
            self.assertEqual(len(opened.pts_out), 12)
            self.assertEqual(opened.int_out[:2], (2549, 3299), "the last device unit of a letter page")
            drawn = d.polyline(pts=[1, 1, 2, 2])
            self.assertEqual(drawn, psdrv.Reply(0, 1, (), ()))
            with self.assertRaises(dataclasses.FrozenInstanceError):
                drawn.result = 1
            d.close_workstation()

    def test_the_handle_is_the_last_opens_unless_the_call_gives_one(self):
        with psdrv.Driver() as d:
            d.set_alert_handler(lambda alert, default: 1)
            self.assertEqual(d.polyline(pts=[1, 1, 2, 2]).handle, 0, "before the first open")
            d.open_workstation(file="H.PS")
            self.assertEqual(d.polyline(pts=[1, 1, 2, 2], ctl6=7).handle, 7)
            self.assertEqual(d.polyline(pts=[1, 1, 2, 2]).handle, 1)
            d.close_workstation()
            self.assertEqual(d.open_workstation(file=self.at("NO", "SUCH.PS")).handle, 0)
            self.assertEqual(d.polyline(pts=[1, 1, 2, 2]).handle, 0, "after a failed open")


class CallNames(unittest.TestCase):
    def test_every_name_of_psdrv_list_calls_is_a_method(self):
        listed = subprocess.run([os.environ["PSDRV_BINARY"], "--list-calls"], capture_output=True,
                                check=True).stdout.decode()
        names = [line.split()[0] for line in listed.splitlines() if line[:1].islower()]
        self.assertEqual(list(psdrv.CALL_NAMES), names)
        for name in names:
            self.assertTrue(callable(getattr(psdrv.Driver, name)), name)
        self.assertIn("polyline", dir(psdrv.Driver.__new__(psdrv.Driver)))

    def test_the_nearest_name_is_psdrvs(self):
        self.assertEqual(psdrv.nearest_call_name("polylin"), "polyline")
        self.assertEqual(psdrv.nearest_call_name("Close_Workstaton"), "close_workstation")
        self.assertIsNone(psdrv.nearest_call_name("zzzzzzzzzz"))

    def test_a_line_is_checked_without_a_driver(self):
        self.assertIsNone(psdrv.check("polyline pts=1,2"))
        self.assertEqual(psdrv.check("polyline pts=1"),
                         "field pts=: x,y pairs are needed, but 1 number is given")


if __name__ == "__main__":
    unittest.main()
