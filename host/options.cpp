#include "options.h"

#include <string_view>

#include "call_script.h"
#include "interpreter_output.h"
#include "papers.h"
#include "preview.h"
#include "quoted.h"

namespace psdrv::host {
namespace {

// Reads "N=VALUE" with N a number from 1 to max.
bool split_numbered(std::string_view text, unsigned max, unsigned& number, std::string& value) {
  const std::size_t eq = text.find('=');
  if (eq == std::string_view::npos || eq + 1 == text.size()) return false;
  const std::string_view digits = text.substr(0, eq);
  if (digits.empty() || digits.size() > 3) return false;
  unsigned n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<unsigned>(c - '0');
  }
  if (n < 1 || n > max) return false;
  number = n;
  value = std::string(text.substr(eq + 1));
  return true;
}

// The options of the interpreter behind port type 3.
std::optional<std::string> take_interpreter_value(Options& options, std::string_view name,
                                                  std::string_view value) {
  if (name == "--interpreter") {
    if (value == "none") {
      options.interpreter = InterpreterChoice::kNone;
    } else if (value != "ghostscript") {
      return "--interpreter needs ghostscript or none, not " + quoted(value);
    } else if (!kGhostscriptBuilt) {
      return "this psdrv was built without Ghostscript's library; only --interpreter none is "
             "available";
    } else {
      options.interpreter = InterpreterChoice::kGhostscript;
    }
  } else if (name == "--interpreter-device") {
    if (value.empty()) return "--interpreter-device needs a Ghostscript device name";
    options.interpreter_device = std::string(value);
  } else if (name == "--interpreter-timeout") {
    const std::optional<long> n = script::parse_script_number(value, 0, kMaxInterpreterTimeout);
    if (!n) {
      return "--interpreter-timeout needs a number of seconds from 0 (no limit) to " +
             std::to_string(kMaxInterpreterTimeout) + ", not " + quoted(value);
    }
    options.interpreter_timeout = static_cast<int>(*n);
  } else {
    // Ghostscript's own standard output carries its messages, which the host
    // shows as text, and psdrv's carries its replies: a document written
    // there would be mixed into them.
    if (interpreter_output_refusal(value)) {
      return "--interpreter-output needs a file name, not " + quoted(value);
    }
    options.interpreter_output = std::string(value);
  }
  return std::nullopt;
}

// Handles one option that takes a value; returns the error, if any.
std::optional<std::string> take_value(Options& options, std::string_view name,
                                      std::string_view value) {
  if (name == "--driver-dir") {
    if (value.empty()) return "--driver-dir needs a directory";
    options.driver_dir = std::string(value);
  } else if (name == "--port-index") {
    const std::optional<long> n = script::parse_script_number(value, 0, 6);
    if (!n) {
      return "--port-index needs a number from 0 to 6, not " + quoted(value);
    }
    options.port_index = static_cast<std::uint8_t>(*n);
  } else if (name == "--alert-answer") {
    const std::optional<long> n = script::parse_script_number(value, 1, 32767);
    if (!n) return "--alert-answer needs a button number from 1, not " + quoted(value);
    options.alert_answer = static_cast<std::int16_t>(*n);
  } else if (name == "--drive") {
    if (value.size() < 3 || value[1] != '=') return "--drive needs L=DIR, not " + quoted(value);
    char letter = value[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return "--drive needs a drive letter, not " + quoted(value);
    if (letter == 'C') return "drive C is the driver directory; use --driver-dir to move it";
    for (const DriveMapping& drive : options.drives) {
      if (drive.letter == letter) return std::string("drive ") + letter + " is mapped twice";
    }
    options.drives.push_back({letter, std::string(value.substr(2))});
  } else if (name == "--com" || name == "--lpt") {
    const bool serial = name == "--com";
    const unsigned max = serial ? kMaxComPort : kMaxLptPort;
    PortDevice port;
    if (!split_numbered(value, max, port.number, port.device)) {
      return std::string(name) + " needs N=DEV or N='|COMMAND' with N from 1 to " +
             std::to_string(max) + ", not " + quoted(value);
    }
    // Only here, on the user's own command line, can a port be a command.
    if (port.device[0] == '|') {
      const std::size_t start = port.device.find_first_not_of(" \t", 1);
      if (start == std::string::npos) {
        return std::string(name) + " needs a command after '|', not " + quoted(value);
      }
      port.device.erase(0, start);
      port.command = true;
    }
    std::vector<PortDevice>& list = serial ? options.serial_devices : options.parallel_devices;
    for (const PortDevice& earlier : list) {
      if (earlier.number == port.number) {
        return std::string(serial ? "COM" : "LPT") + std::to_string(port.number) +
               " is given twice";
      }
    }
    list.push_back(std::move(port));
  } else if (name == "--preview") {
    if (!preview_kind(value)) {
      return "--preview needs a file name ending in .png or .pdf, not " + quoted(value);
    }
    options.preview = std::string(value);
  } else if (name == "--map") {
    if (value.empty()) return "--map needs a file name, or - for the standard output";
    options.map = std::string(value);
  } else if (name == "--output") {
    if (value.empty()) return "--output needs a file name, or - for the standard output";
    options.output = std::string(value);
  } else if (name == "--page") {
    PageReading reading = read_page_choice(value);
    if (!reading.page) return "--page: " + reading.error;
    options.page = reading.page;
  } else if (name == "--copies") {
    const std::optional<long> n = script::parse_script_number(value, 1, kMaxCopies);
    if (!n) {
      return "--copies needs a number from 1 to " + std::to_string(kMaxCopies) + ", not " +
             quoted(value);
    }
    options.copies = static_cast<std::int16_t>(*n);
  } else if (name == "--interpreter" || name == "--interpreter-device" ||
             name == "--interpreter-output" || name == "--interpreter-timeout") {
    return take_interpreter_value(options, name, value);
  } else {
    return "unknown option " + quoted(name);
  }
  return std::nullopt;
}

bool takes_value(std::string_view name) {
  return name == "--driver-dir" || name == "--port-index" || name == "--alert-answer" ||
         name == "--drive" || name == "--com" || name == "--lpt" || name == "--interpreter" ||
         name == "--interpreter-device" || name == "--interpreter-output" ||
         name == "--interpreter-timeout" || name == "--preview" || name == "--output" ||
         name == "--page" || name == "--copies" || name == "--map";
}

// With --output every document goes to one place: no port prints, and
// standard output, when it is that place, carries the documents alone.
std::optional<std::string> check_output(const Options& options) {
  if (options.map && *options.map == "-") {
    if (options.replies) return "--map - and --replies cannot both go to the standard output";
    if (options.output && *options.output == "-") {
      return "--map cannot go to the standard output, which carries the documents with --output -";
    }
  }
  if (!options.output) return std::nullopt;
  if (*options.output == "-" && options.replies) {
    return "--replies cannot go to the standard output, which carries the documents with "
           "--output -";
  }
  if (!options.serial_devices.empty() || !options.parallel_devices.empty()) {
    return "--com and --lpt name ports, but with --output every document goes to " +
           quoted(*options.output);
  }
  return std::nullopt;
}

}  // namespace

ParsedOptions parse_options(int argc, const char* const* argv) {
  ParsedOptions parsed;
  Options& options = parsed.options;
  bool have_script = false;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool is_option = !options_done && arg.size() > 1 && arg[0] == '-';
    if (!is_option) {
      if (have_script) {
        parsed.error =
            "only one script may be given (" + quoted(options.script) + " and " + quoted(arg) + ")";
        return parsed;
      }
      options.script = std::string(arg);
      have_script = true;
      continue;
    }
    if (arg == "--") {
      options_done = true;
      continue;
    }
    if (arg == "--replies") {
      options.replies = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--list-calls") {
      options.list_calls = true;
    } else if (arg == "--list-fonts") {
      options.list_fonts = true;
    } else if (arg == "--landscape") {
      options.landscape = true;
    } else if (arg == "--replay") {
      options.replay = true;
    } else {
      std::string_view name = arg;
      std::string_view value;
      const std::size_t eq = arg.find('=');
      if (eq != std::string_view::npos && arg.starts_with("--")) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
      } else if (takes_value(arg)) {
        if (i + 1 >= argc) {
          parsed.error = std::string(arg) + " needs a value";
          return parsed;
        }
        value = argv[++i];
      }
      if (!takes_value(name)) {
        parsed.error = "unknown option " + quoted(arg);
        return parsed;
      }
      if (std::optional<std::string> error = take_value(options, name, value)) {
        parsed.error = std::move(error);
        return parsed;
      }
    }
  }
  parsed.error = check_output(options);
  return parsed;
}

std::string usage_text(const std::string& default_driver_dir) {
  return "Usage: psdrv [OPTIONS] [SCRIPT]\n"
         "Loads the PostScript printer driver and makes the workstation calls of a call\n"
         "script, read from SCRIPT or, without one or with '-', from standard input.\n"
         "\n"
         "Script: one call per line, 'OP [FIELD ...]'; '#' starts a comment outside\n"
         "strings. OP is an opcode or a call name (see --list-calls); an escape or\n"
         "primitive name also sets the sub-function. Fields:\n"
         "  sub=N          control[5], the escape or primitive number\n"
         "  int=ITEMS      int_in: numbers and \"strings\" (one word per character,\n"
         "                 escapes \\\\ \\\" \\n \\r \\t \\xHH), separated by commas;\n"
         "                 a script is UTF-8, and a character of a text call gives\n"
         "                 its code in code page 437, the driver's character set\n"
         "  pts=X,Y,...    pts_in, in x,y pairs\n"
         "  nint=N npts=N  control[3] and control[1], the arrays made that long\n"
         "  ctl6=N         the handle word passed in; by default 1 for an open (a good\n"
         "                 open replies it, a failed one 0) and for other calls the\n"
         "                 handle that the last open returned (0 before the first)\n"
         "open_workstation also takes its words of int= by name (see --list-calls):\n"
         "  page=NAME      a paper (below), an index 0 to 59, or WIDTHxHEIGHT in\n"
         "                 1/100 inch\n"
         "  port=NAME      file, COM1, LPT1, ..., interpreter, header\n"
         "  file=NAME      the output file, NAME or a \"string\"\n"
         "  line_type= marker_type= face= fill_interior= fill_style= fill_colour=\n"
         "                 the attribute defaults, by name (solid, dot, times, ...) or\n"
         "                 by number\n"
         "int= gives the words from [0] on, the named fields the words behind them; the\n"
         "words that neither gives take the driver's defaults.\n"
         "Papers of page=, in any case:\n" +
         script::paper_table("  ") +
         "Numbers are decimal or 0x hexadecimal, -32768 to 65535, kept as 16 bits.\n"
         "The whole script is checked before the first call: a faulty script makes none,\n"
         "and the message names the file, the line and the field that is wrong.\n"
         "A page is printed only when update_workstation (or alpha text) marks it\n"
         "before the form advance, clear or close that ends it; psdrv warns of a page\n"
         "drawn on but not marked, and of calls the driver cuts or files it cannot read.\n"
         "\n"
         "Options:\n"
         "  --replies          print a line per call: reply OP result=R handle=H\n"
         "                     int=W,... pts=X,Y,...\n"
         "  --preview FILE     render the documents of the run through Ghostscript (gs)\n"
         "                     into FILE.pdf (every page) or FILE.png (the first page;\n"
         "                     a name with %d, such as page-%d.png, makes every page)\n"
         "  --map FILE         write the document map to FILE ('-': the standard\n"
         "                     output): a line per call with its document, script\n"
         "                     line, name, first byte and byte count\n"
         "  --output FILE      every document of the run goes to FILE, whatever file\n"
         "                     or port its open call names; FILE is replaced, not\n"
         "                     appended to. '-': the standard output (not a\n"
         "                     terminal), which then carries nothing else\n"
         "  --page NAME|WxH    the page of every open, as page= gives it: letter, a4,\n"
         "                     ..., an index, or WIDTHxHEIGHT in 1/100 inch\n"
         "  --landscape        turn every document to landscape, as escape 27 does\n"
         "  --copies N         print N copies (1 to 32767) of every document, as escape\n"
         "                     28 does: the printer prints each page N times in a row\n"
         "  --driver-dir DIR   the directory of ps1.pre, ps2.pre, PRTRERR.STR and\n"
         "                     POSTSCPT.CNF (default " +
         default_driver_dir +
         ")\n"
         "  --port-index N     the default output port, 0 to 6 (default 3, COM1):\n"
         "                     0-2 LPT1-3, 3-4 COM1-2, 5 resident interpreter, 6 DOS file\n"
         "  --alert-answer N   answer every alert with button N instead of asking\n"
         "  --drive L=DIR      map drive letter L (not C) to the host directory DIR\n"
         "  --com N=DEV        the host device of COMn (default /dev/ttyS<N-1>)\n"
         "  --lpt N=DEV        the host device of LPTn (default /dev/lp<N-1>)\n"
         "  --com N='|COMMAND', --lpt N='|COMMAND'\n"
         "                     pipe what the port prints into COMMAND (run by /bin/sh),\n"
         "                     one run of it per document; the DOS name COMn or LPTn\n"
         "                     then opens nothing. A command that fails is an output\n"
         "                     failure\n"
         "  --interpreter NAME\n"
         "                     the resident interpreter of port type 3: ghostscript\n"
         "                     or none (default " +
         std::string(kGhostscriptBuilt ? "ghostscript" : "none; built without Ghostscript") +
         ")\n"
         "  --interpreter-device NAME\n"
         "                     its Ghostscript device (default pdfwrite)\n"
         "  --interpreter-output FILE\n"
         "                     its output file, as Ghostscript takes it: %d numbers the\n"
         "                     pages of raster devices (default PSDRV.PDF)\n"
         "  --interpreter-timeout SECONDS\n"
         "                     end a job that keeps the interpreter busy for longer,\n"
         "                     as a processing error (default " +
         std::to_string(kDefaultInterpreterTimeout) + "; 0: no limit)\n"
         "  --replay           take the options of a recording's '# option:' lines at\n"
         "                     the top of the script (the C library's PSDRV_RECORD),\n"
         "                     saying each; never one that starts a command\n"
         "  --list-calls       list the call names with their opcode, sub-function and\n"
         "                     role, and what their int= and pts= fields carry\n"
         "  --list-fonts       list the fonts an open workstation finds with the driver\n"
         "                     directory: face number, style, PostScript name, and\n"
         "                     whether it is resident or downloaded, and from which file\n"
         "  --version          show the version\n"
         "  --help             show this text\n"
         "\n"
         "Drive C is the driver directory: the driver is told its files are in C:\\,\n"
         "so it reads C:\\PRTRERR.STR and the like from the --driver-dir directory.\n"
         "C cannot be mapped with --drive. DOS names without a drive letter are host\n"
         "paths, relative to the current directory.\n"
         "\n"
         "Alerts are shown on standard error and answered from the terminal (Enter\n"
         "takes the default button); without a terminal the default button is taken.\n"
         "The interpreter's messages, its error text above all, follow on standard error,\n"
         "and so does the line that names the call whose output the PostScript error\n"
         "arose in (for --preview too): 'psdrv: the PostScript error arose in the\n"
         "output of SCRIPT:LINE (CALL)', with the line of an included file.\n"
         "\n"
         "Exit status: 0 the script ran, 1 an output failure switched the output off\n"
         "(or the script left the workstation open, standard output could not be\n"
         "written, or the map or the preview could not be made), 2 a usage or script\n"
         "error, or --preview without Ghostscript (no call was made).\n"
         "\n"
         "Examples:\n"
         "  psdrv --replies shapes.calls\n"
         "      make the calls of shapes.calls and print the reply of each\n"
         "  psdrv --preview shapes.pdf shapes.calls\n"
         "      ... and show every page the script printed in shapes.pdf\n"
         "  psdrv --lpt 1='|lp -d office' job.calls\n"
         "      print what job.calls sends to LPT1 on the system's queue 'office'\n"
         "  psdrv --output - --page a4 job.calls | lp -d office\n"
         "      print the documents of job.calls on A4 paper through the queue 'office'\n"
         "  psdrv --list-calls | grep text\n"
         "      the calls of text, with what their fields carry\n"
         "  PSDRV_RECORD=calls.txt ./myprogram && psdrv --replay calls.txt\n"
         "      replay the calls that a program made through the library, with its\n"
         "      drives and ports\n";
}

}  // namespace psdrv::host
