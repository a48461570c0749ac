"""Strings go into the line exactly: whatever they hold (quotes,
backslashes, line feeds, control characters, a '#', something that looks
like another field), they are one string of the call and give the words
the script's escapes give, so that no string can add a field or end a
line."""

import os
import unittest

import psdrv
from psdrv import _lines
from support import DOCUMENT_END, DirTest, no_alert, read, run_psdrv

# Each string, and how the script writes it.
STRINGS = [
    ('a" ctl6=5 int="b', r'"a\" ctl6=5 int=\"b"'),
    ("back\\slash\\", r'"back\\slash\\"'),
    ('\\"', r'"\\\""'),
    ("line\nfeed", r'"line\nfeed"'),
    ("carriage\rreturn", r'"carriage\rreturn"'),
    ("tab\there", r'"tab\there"'),
    ("nul\0char", r'"nul\x00char"'),
    ("escape\x1b[31m", r'"escape\x1B[31m"'),
    ("delete\x7f", r'"delete\x7F"'),
    ("vertical\x0bform\x0cfeed", r'"vertical\x0Bform\x0Cfeed"'),
    ("hash # comment", r'"hash # comment"'),
    ("", '""'),
    ("Straße ½ ─", '"Straße ½ ─"'),
]


class StringsAreExact(DirTest):
    def test_each_string_is_written_with_the_scripts_escapes(self):
        for text, written in STRINGS:
            with self.subTest(text=text):
                self.assertEqual(_lines.quoted(text), written.encode("utf-8"))
        # Bytes are codes: those outside printable ASCII as \xHH.
        self.assertEqual(_lines.quoted(b'\x80"\xff'), b'"\\x80\\"\\xFF"')

    def test_a_string_is_one_item_whatever_it_holds(self):
        script = "open_workstation file=STRINGS.PS\nset_character_height_points int=24\n"
        script += "".join("graphic_text pts=300,%d int=%s\n" % (300 + 100 * i, written)
                          for i, (_, written) in enumerate(STRINGS))
        script += "update_workstation\nclose_workstation\n"
        run = run_psdrv(script, self.subdir("psdrv"))
        self.assertEqual(run.returncode, 0, run.stderr)
        os.chdir(self.subdir("python"))
        with psdrv.Driver() as d:
            d.set_alert_handler(no_alert)
            d.open_workstation(file="STRINGS.PS")
            d.set_character_height_points(int=24)
            for i, (text, _) in enumerate(STRINGS):
                reply = d.graphic_text(pts=[300, 300 + 100 * i], int=text)
                self.assertEqual(reply.handle, 1, "no string sets the handle")
            d.update_workstation()
            d.close_workstation()
        made = read(self.at("python", "STRINGS.PS"))
        self.assertIn(DOCUMENT_END, made)
        self.assertTrue(made == read(self.at("psdrv", "STRINGS.PS")), "the documents differ")

    def test_a_file_name_is_the_name_given(self):
        # (A backslash would be a DOS name's separator of directories.)
        name = 'we"ird name #1, ctl6=5.PS'
        with psdrv.Driver() as d:
            d.set_alert_handler(no_alert)
            self.assertEqual(d.open_workstation(file=name).result, 1)
            d.close_workstation()
            # A path object too.
            import pathlib
            self.assertEqual(d.open_workstation(file=pathlib.Path("path.PS")).result, 1)
            d.close_workstation()
        self.assertEqual(sorted(os.listdir(self.dir)), sorted([name, "path.PS"]))

    def test_a_name_that_is_no_plain_word_is_quoted(self):
        self.assertEqual(_lines.field_text("page", "a4"), b"page=a4")
        self.assertEqual(_lines.field_text("page", "a4 ctl6=5"), b'page="a4 ctl6=5"')
        self.assertEqual(_lines.field_text("page", 'a"4'), b'page="a\\"4"')
        self.assertEqual(_lines.field_text("port", b"COM1"), b"port=COM1")
        self.assertEqual(_lines.field_text("ctl6", -3), b"ctl6=-3")
        self.assertEqual(_lines.field_text("pts", (1, -2)), b"pts=1,-2")
        self.assertEqual(_lines.field_text("int", 7), b"int=7")
        self.assertEqual(_lines.field_text("int", "7"), b'int="7"')
        self.assertEqual(_lines.call_line("polyline", {"pts": [1, 2], "ctl6": None}),
                         b"polyline pts=1,2")


if __name__ == "__main__":
    unittest.main()
