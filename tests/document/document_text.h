// Expected texts of the document tests.
#pragma once

#include <string>

namespace psdrv::test {

inline const std::string kHeaderLines =
    "%!PS-Adobe-1.0\n%%Title: YAX Document\n%%Creator: YAX\n%%Pages: (atend)\n";

inline const std::string kGuardText =
    "currentdict /yaxdict known not {\n"
    "/Times-Roman findfont 12 scalefont setfont newpath 72 700 moveto\n"
    "(Error:  the YAX PostScript preamble is not available on your)show\n"
    "newpath 72 686 moveto\n"
    "(  printer.  Pre-download the preamble or include it with)show\n"
    "newpath 72 672 moveto(  your print job.)show\n"
    "newpath 72 658 moveto(This print job has been aborted.)show\n"
    "showpage stop}if yaxdict begin\n";

inline const std::string kBuiltinFontArray =
    "/fonts 13 array def /fpt 0 def\n"
    "/GCourier addfont\n/GCourier-Bold addfont\n/GCourier-Oblique addfont\n"
    "/GCourier-BoldOblique addfont\n/GHelvetica addfont\n/GHelvetica-Bold addfont\n"
    "/GHelvetica-Oblique addfont\n/GHelvetica-BoldOblique addfont\n/GTimes-Roman addfont\n"
    "/GTimes-Bold addfont\n/GTimes-Italic addfont\n/GTimes-BoldItalic addfont\n"
    "/Symbol addfont\n";

inline const std::string kFirstPage = "/svobj save def\n%Begin page\nUserSoP\n";

}  // namespace psdrv::test
