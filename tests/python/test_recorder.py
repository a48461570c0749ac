"""The recorder (PSDRV_RECORD) for a Python host: its calls, by their
fields and by their lines, and its settings replay through psdrv to the
same document."""

import os
import subprocess
import unittest

from support import DOCUMENT_END, DRIVER_DIR, PSDRV, DirTest, read, run_python

HOST = r'''
import psdrv
with psdrv.Driver() as d:
    d.set_alert_handler(lambda alert, default: 1)
    d.map_drive("D", "out")
    d.open_workstation(page="a4", file="D:\\HOST.PS", fill_interior="solid")
    d.set_character_height_points(int=24)
    d.graphic_text(pts=[300, 300], int='Café "quoted" #1')
    d.call_line("polyline pts=300,600,900,600 npts=3000")
    d.set_line_type(int=3, nint=200)
    d.set_fill_colour_index(int=5, ctl6=7)
    d.bar(pts=[300, 900, 800, 1400])
    d.alpha_text_output(int=["½", 13, 10])
    d.update_workstation()
    d.close_workstation()
    d.open_workstation(file="D:\\NO\\SUCH.PS")
'''


class Recorder(DirTest):
    def test_a_python_hosts_run_replays_to_the_same_document(self):
        host = self.subdir("host")
        os.makedirs(os.path.join(host, "out"))
        env = dict(os.environ, PSDRV_RECORD=self.at("calls.txt"))
        run = run_python(HOST, host, env=env)
        self.assertEqual(run.returncode, 0, run.stderr)
        document = read(os.path.join(host, "out", "HOST.PS"))
        self.assertIn(DOCUMENT_END, document)
        os.rename(os.path.join(host, "out", "HOST.PS"), self.at("first.ps"))

        replay = subprocess.run([PSDRV, "--replay", "--driver-dir", DRIVER_DIR,
                                 self.at("calls.txt")], cwd=host, capture_output=True,
                                start_new_session=True, timeout=120)
        self.assertEqual(replay.returncode, 1, replay.stderr)  # the failed open at the end
        self.assertIn(b"psdrv: --replay: took --drive D='%s'" % os.path.join(host, "out").encode(),
                      replay.stderr)
        self.assertTrue(read(os.path.join(host, "out", "HOST.PS")) == document,
                        "the replay differs")

        calls = read(self.at("calls.txt")).decode("utf-8")
        for line in [
            "# option: --drive D='%s'\n" % os.path.join(host, "out"),
            'open_workstation int=1,1,1,3,1,2,1,1,1,1,0,5376,"D:\\\\HOST.PS",0\n',
            '\ngraphic_text int="Café \\"quoted\\" #1" pts=300,300\n',
            " npts=3000\n",
            " nint=200\n",
            "\nset_fill_colour_index int=5 ctl6=7\n",
            "# alert answered with button 1: [3][The output file cannot be opened|",
            "# psdrv_unload\n",
        ]:
            self.assertIn(line, calls)


if __name__ == "__main__":
    unittest.main()
