// psdrv --list-fonts: the font table as an open workstation builds it with
// the run's driver directory and drives, in the order of the printer's font
// array: the built-in fonts, then those of the font lines of POSTSCPT.CNF
// and of the font information files of the font directory. Each line gives
// the face number that the text face call takes, the style, the PostScript
// name, and whether the font is resident in the printer or downloaded, and
// from which outline file.
#pragma once

#include <string>

namespace psdrv::host {

class LinuxServices;

// Opens a workstation on the DOS device NUL through services (loaded, with
// the run's drives), which builds the table, and formats it.
std::string format_font_list(LinuxServices& services);

}  // namespace psdrv::host
