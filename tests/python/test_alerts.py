"""The alert handler as a Python callable: what it is shown, how its answer
is taken, and what happens when it fails or calls back in."""

import os
import unittest

import psdrv
from support import DirTest, run_python

CANNOT_OPEN = ("[3][The output file cannot be opened|or created. Check its name, the|"
               "directory and the disk.][ Cancel ]")


class AlertHandler(DirTest):
    def test_the_handler_sees_the_alert_and_its_answer_is_taken(self):
        seen = []

        def answer(alert, default_button):
            seen.append((alert, default_button))
            return 1

        with psdrv.Driver() as d:
            d.set_alert_handler(answer)
            reply = d.open_workstation(file=self.at("NO", "SUCH.PS"))
        self.assertEqual(reply.result, 0)
        self.assertEqual(seen, [(CANNOT_OPEN, 1)])

    def test_a_handler_that_raises_is_taken_as_button_1_and_raised_after_the_call(self):
        calls = []

        def answer(alert, default_button):
            calls.append(alert)
            raise KeyError("the host's own fault")

        with psdrv.Driver() as d:
            d.set_alert_handler(answer)
            with self.assertRaises(psdrv.AlertHandlerError) as raised:
                d.open_workstation(file=self.at("NO", "SUCH.PS"))
            self.assertIsInstance(raised.exception.__cause__, KeyError)
            self.assertEqual(len(calls), 1, "button 1 never retries")
            # The next call starts afresh.
            self.assertEqual(d.polyline(pts=[1, 2]).handle, 0)

    def test_an_answer_that_is_no_button_is_raised_after_the_call(self):
        for wrong in ["2", None, True, 1.0]:
            with self.subTest(answer=wrong):
                with psdrv.Driver() as d:
                    d.set_alert_handler(lambda alert, default, wrong=wrong: wrong)
                    with self.assertRaises(psdrv.AlertHandlerError) as raised:
                        d.open_workstation(file=self.at("NO", "SUCH.PS"))
                    self.assertIsInstance(raised.exception.__cause__, TypeError)

    def test_a_handler_that_calls_back_in_is_refused(self):
        inside = []

        def answer(alert, default_button):
            inside.append(psdrv.check("polyline pts=1,2"))  # needs no driver: works
            d.polyline(pts=[1, 2, 3, 4])  # refused: a call is running
            return 1

        with psdrv.Driver() as d:
            d.set_alert_handler(answer)
            with self.assertRaises(psdrv.AlertHandlerError) as raised:
                d.open_workstation(file=self.at("NO", "SUCH.PS"))
            self.assertIsInstance(raised.exception.__cause__, psdrv.Error)
            self.assertEqual(str(raised.exception.__cause__),
                             "psdrv_call_line: refused: another psdrv call is still running")
        self.assertEqual(inside, [None])

    def test_none_gives_the_alerts_back_to_the_terminal(self):
        # Without a terminal the default button is taken.
        program = (
            "import psdrv\n"
            "d = psdrv.Driver()\n"
            "d.set_alert_handler(lambda alert, default: 1 / 0)\n"
            "d.set_alert_handler(None)\n"
            "print(d.open_workstation(file='NO/SUCH.PS').result)\n"
            "d.unload()\n")
        run = run_python(program, self.dir)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout, b"0\n")
        self.assertIn(b"psdrv: printer alert (icon 3):\n    The output file cannot be opened",
                      run.stderr)
        with psdrv.Driver() as d:
            with self.assertRaises(TypeError):
                d.set_alert_handler("not callable")

    def test_an_open_document_is_delivered_at_exit_with_the_handler_still_there(self):
        program = (
            "import psdrv\n"
            "d = psdrv.Driver()\n"
            "d.set_alert_handler(lambda alert, default: print('alert', flush=True) or 1)\n"
            "d.open_workstation(file='EXIT.PS')\n"
            "d.polyline(pts=[300, 300, 900, 900])\n")
        run = run_python(program, self.dir)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stderr, b"")
        with open(os.path.join(self.dir, "EXIT.PS"), "rb") as f:
            self.assertTrue(f.read().endswith(b"path\r\nstroke\r\n"))


if __name__ == "__main__":
    unittest.main()
