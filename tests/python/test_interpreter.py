"""The resident interpreter from Python: its settings, the outputs it
refuses, and its messages as psdrv shows them."""

import os
import unittest

import psdrv
from support import GHOSTSCRIPT, DirTest, run_psdrv

FAILING_DRAWING = (b"%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n"
                   b"(\\033[31mred) print (\\n) print flush psdrvnosuchname\n")
FAILING_SCRIPT = [
    "open_workstation port=interpreter",
    'include_postscript_file int=1,0,0,"E:\\\\BAD.EPS" pts=300,300,1000,1000',
    "update_workstation",
    "close_workstation",
]


@unittest.skipUnless(GHOSTSCRIPT, "built without Ghostscript's library")
class Ghostscript(DirTest):
    def test_the_device_and_output_file_are_the_hosts(self):
        with psdrv.Driver() as d:
            d.set_interpreter("ghostscript", device="txtwrite", output_file="page.txt")
            self.assertEqual(d.open_workstation(port="interpreter").result, 1)
            d.set_character_height_points(int=24)
            d.graphic_text(pts=[300, 300], int="Through the interpreter")
            d.update_workstation()
            d.close_workstation()
        with open("page.txt", encoding="utf-8") as f:
            self.assertIn("Through the interpreter", f.read())

    def test_outputs_that_are_no_file_are_refused(self):
        with psdrv.Driver() as d:
            for output in ["-", "%stdout", "/dev/stdout", "/proc/self/fd/1", "|lpr", "%pipe%lpr"]:
                with self.subTest(output=output):
                    with self.assertRaises(psdrv.Error) as raised:
                        d.set_interpreter("ghostscript", output_file=output)
                    self.assertTrue(str(raised.exception).startswith(
                        "psdrv_set_interpreter: the output file '%s' cannot be used: it " % output))

    def test_its_text_after_a_processing_error_is_what_psdrv_shows(self):
        os.mkdir("art")
        with open(os.path.join("art", "BAD.EPS"), "wb") as f:
            f.write(FAILING_DRAWING)
        art = os.path.abspath("art")
        run = run_psdrv("\n".join(FAILING_SCRIPT) + "\n", self.dir, "--drive", "E=" + art,
                        "--interpreter-output", "psdrv.pdf")
        self.assertEqual(run.returncode, 1, run.stderr)
        prefix = "psdrv: interpreter: "
        shown = "".join(line[len(prefix):] + "\n" for line in run.stderr.decode().splitlines()
                        if line.startswith(prefix))
        self.assertIn("?[31mred\n", shown)
        self.assertIn("psdrvnosuchname", shown)

        alerts = []
        with psdrv.Driver() as d:
            d.set_alert_handler(lambda alert, default: alerts.append(alert) or 1)
            d.map_drive("E", art)
            d.set_interpreter(output_file="module.pdf")
            for line in FAILING_SCRIPT:
                d.call_line(line)
            self.assertEqual(len(alerts), 1)
            self.assertIn("PostScript processing error!", alerts[0])
            self.assertTrue(d.output_failed)
            self.assertEqual(d.interpreter_text(), shown)
            self.assertEqual(d.interpreter_text(), "", "the text is taken")

    def test_the_origin_of_an_error_names_the_include_call_and_the_files_line(self):
        os.mkdir("art")
        with open(os.path.join("art", "BAD.EPS"), "wb") as f:
            f.write(FAILING_DRAWING)
        with psdrv.Driver() as d:
            d.set_alert_handler(lambda alert, default: 1)
            d.map_drive("E", os.path.abspath("art"))
            d.set_interpreter(output_file="module.pdf")
            self.assertIsNone(d.last_error_origin(), "none before an error")
            for line in FAILING_SCRIPT:
                d.call_line(line)
            origin = d.last_error_origin()
        self.assertIsNotNone(origin)
        # The include call is the second call since the load and since its open.
        self.assertEqual((origin.first_call, origin.last_call), (2, 2))
        self.assertEqual((origin.first_call_in_document, origin.last_call_in_document), (2, 2))
        self.assertEqual(origin.document, 1)
        self.assertLessEqual(origin.first_byte, origin.last_byte)
        self.assertEqual(origin.included_file, b"E:\\BAD.EPS")
        self.assertEqual((origin.included_first_line, origin.included_last_line), (3, 3))
        name_at = FAILING_DRAWING.index(b"psdrvnosuchname")
        self.assertLessEqual(origin.included_first_byte, name_at)
        self.assertGreaterEqual(origin.included_last_byte, name_at)


class NoInterpreter(DirTest):
    def test_none_makes_an_open_of_the_interpreter_fail(self):
        alerts = []
        with psdrv.Driver() as d:
            d.set_alert_handler(lambda alert, default: alerts.append(alert) or 1)
            d.set_interpreter("none")
            self.assertEqual(d.open_workstation(port="interpreter").result, 0)
            self.assertEqual(d.interpreter_text(), "")
        self.assertEqual(len(alerts), 1)
        self.assertIn("Your PostScript DOS device driver has", alerts[0])
        self.assertEqual(os.listdir(self.dir), [])


if __name__ == "__main__":
    unittest.main()
