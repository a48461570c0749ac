"""What a new user copies from the README's Python section runs, and
prints the page that psdrv prints from the same calls."""

import os
import re
import unittest

from support import DOCUMENT_END, SOURCE, DirTest, read, run_psdrv, run_python


def readme_program():
    """The first indented block of the section "The Python module for hosts"."""
    with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    section = readme[readme.index("## The Python module for hosts"):]
    block = re.search(r"\n\n((?:    .*\n|\n)+)", section).group(1)
    return "".join(line[4:] + "\n" for line in block.rstrip("\n").split("\n"))


class Readme(DirTest):
    def test_the_first_program_prints_psdrvs_page(self):
        program = readme_program()
        self.assertIn("psdrv.Driver()", program)
        run = run_python(program, self.subdir("python"))
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout + run.stderr, b"")
        script = ("open_workstation page=a4 file=PAGE.PS\npolyline pts=300,300,2250,3000\n"
                  "update_workstation\nclose_workstation\n")
        psdrv = run_psdrv(script, self.subdir("psdrv"))
        self.assertEqual(psdrv.returncode, 0, psdrv.stderr)
        self.assertEqual(psdrv.stderr, b"", "the page is printed without a warning")
        made = read(self.at("python", "PAGE.PS"))
        self.assertIn(DOCUMENT_END, made)
        self.assertTrue(made == read(self.at("psdrv", "PAGE.PS")))


if __name__ == "__main__":
    unittest.main()
