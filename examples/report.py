#!/usr/bin/python3
"""A report of three pages: a bar chart, a pie chart and a table in
line-printer text, each page with its heading and its number. The calls of
report.calls, made from Python: the same document, byte for byte.

Run it with:   python3 report.py
(with PYTHONPATH naming the module's folder of an install or a build, see
the README). The document goes to REPORT.PS in the current directory.

Coordinates are device units of 1/300 inch, x to the right and y downward
from the top edge of the letter page (2550 x 3300).
"""

import psdrv

QUARTERS = ["Q1", "Q2", "Q3", "Q4"]
# Each region: its colour index, its sales by quarter (in thousands).
REGIONS = [
    ("North", 2, [120, 140, 160, 110]),
    ("East", 3, [90, 100, 120, 90]),
    ("South", 4, [70, 90, 110, 80]),
    ("West", 7, [60, 80, 90, 90]),
]
# The bars of the first page: colour index, top and left edge.
BARS = [(2, 450, 1800), (3, 950, 1300), (4, 1450, 900), (7, 1950, 1600)]
# Escape 25's commands: 13 returns to the left edge, 10 goes down a line;
# 18 "0" and 18 "1" switch bold on and off, 18 "4" and 18 "5" underlining.
NEW_LINE = [13, 10]
BOLD, NOT_BOLD = [18, "0"], [18, "1"]
UNDERLINED, NOT_UNDERLINED = [18, "4"], [18, "5"]


def heading(d, text):
    """The page's heading in bold Times, and a rule below it."""
    d.set_text_face(int=14)
    d.set_text_effects(int=1)
    d.set_character_height_points(int=36)
    d.graphic_text(pts=[200, 300], int=text)
    d.set_text_effects(int=0)
    d.set_line_width(pts=[5, 0])
    d.polyline(pts=[200, 370, 2350, 370])


def page_end(d, number, pages):
    """The page number, right-aligned, and the page's end."""
    d.set_text_face(int=2)
    d.set_character_height_points(int=12)
    d.set_text_alignment(int=[2, 0])
    d.graphic_text(pts=[2350, 3150], int="Page %d of %d" % (number, pages))
    d.set_text_alignment(int=[0, 0])
    d.update_workstation()
    d.form_advance()


def bar_chart(d):
    heading(d, "Sales by quarter")
    # The axes, and a bar for each quarter.
    d.set_line_width(pts=[7, 0])
    d.polyline(pts=[300, 700, 300, 2700, 2300, 2700])
    d.set_fill_interior_style(int=1)
    for colour, left, top in BARS:
        d.set_fill_colour_index(int=colour)
        d.bar(pts=[left, top, left + 350, 2700])
    # A label below each bar, centred on it.
    d.set_text_face(int=2)
    d.set_character_height_points(int=18)
    d.set_text_alignment(int=[1, 0])
    for (_, left, _), quarter in zip(BARS, QUARTERS):
        d.graphic_text(pts=[left + 175, 2800], int=quarter)
    # The page number, right-aligned: the face is set already.
    d.set_character_height_points(int=12)
    d.set_text_alignment(int=[2, 0])
    d.graphic_text(pts=[2350, 3150], int="Page 1 of 3")
    d.set_text_alignment(int=[0, 0])
    d.update_workstation()
    d.form_advance()


def pie_chart(d):
    heading(d, "Sales by region")
    # One slice of one pie for each region: angles in tenths of a degree,
    # counter-clockwise from three o'clock; the radius is the x of the
    # fourth point.
    year = [sum(sales) for _, _, sales in REGIONS]
    start = 0
    ends = []
    for share in year:
        ends.append(start + int(round(3600 * share / sum(year), -2)))
        start = ends[-1]
    ends[-1] = 3600
    start = 0
    for (_, colour, _), end in zip(REGIONS, ends):
        d.set_fill_colour_index(int=colour)
        d.circular_pie(pts=[1275, 1400, 0, 0, 0, 0, 800, 0], int=[start, end])
        start = end
    # The legend: a square of each colour and its region.
    d.set_character_height_points(int=24)
    for row, ((name, colour, _), share) in enumerate(zip(REGIONS, year)):
        top = 2450 + 150 * row
        d.set_fill_colour_index(int=colour)
        d.bar(pts=[800, top, 880, top + 80])
        percent = round(100 * share / sum(year))
        d.graphic_text(pts=[950, top + 75], int="%s  %d%%" % (name, percent))
    page_end(d, 2, 3)


def figures(d):
    d.alpha_text_output(int=BOLD + ["SALES BY QUARTER AND REGION"] + NOT_BOLD + NEW_LINE * 2)
    header = "Region     Q1      Q2      Q3      Q4      Year"
    d.alpha_text_output(int=UNDERLINED + [header] + NOT_UNDERLINED + NEW_LINE)
    for name, _, sales in REGIONS:
        d.alpha_text_output(int=[table_row(name, sales)] + NEW_LINE)
    totals = [sum(quarter) for quarter in zip(*(sales for _, _, sales in REGIONS))]
    d.alpha_text_output(int=BOLD + [table_row("Total", totals)] + NOT_BOLD + NEW_LINE * 2)
    d.alpha_text_output(int=["All figures in thousands."] + NEW_LINE)
    page_end(d, 3, 3)


def table_row(label, quarters):
    """A row of the table: the label, the four quarters and the year, each
    figure ending where its heading ends."""
    return "%-8s%6d" % (label, quarters[0]) + "".join("%8d" % q for q in quarters[1:]) + \
        "%9d" % sum(quarters)


def main():
    with psdrv.Driver() as d:
        # A letter page into the DOS file REPORT.PS, with dots as markers and
        # solid fills; the other attributes are the driver's defaults.
        d.open_workstation(page="letter", file="REPORT.PS", marker_type="dot",
                           fill_interior="solid")
        bar_chart(d)
        pie_chart(d)
        figures(d)
        d.close_workstation()


if __name__ == "__main__":
    main()
