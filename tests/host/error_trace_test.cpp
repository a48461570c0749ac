// A PostScript error traced back to the call that wrote it: through port
// type 3 and through --preview, psdrv names the script line (and the line of
// an included file) whose output the error arose in; and --map, the map of
// every call's bytes.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "options.h"
#include "psdrv_fixture.h"
#include "support/render.h"

namespace psdrv::host {
namespace {

namespace fs = std::filesystem;

constexpr char kTraceMark[] = "psdrv: the PostScript error arose in the output of ";

// The two ways an interpreter runs what the script printed.
enum class Route { kInterpreter, kPreview };

struct Printed {
  RunResult result;
  std::vector<std::string> err_lines;
};

class ErrorTrace : public PsdrvBinary {
 protected:
  void SetUp() override {
    PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
    if (!kGhostscriptBuilt) GTEST_SKIP() << "psdrv was built without Ghostscript's library";
  }

  // The open call of a route: port type 3, or a file for the preview.
  static std::string open_line(Route route) {
    return route == Route::kInterpreter ? "open_workstation page=letter port=interpreter\n"
                                        : "open_workstation page=letter file=OUT.PS\n";
  }

  // Runs the script (written to `script`) through the route.
  Printed print(Route route, const std::string& script, const std::string& text,
                std::vector<std::string> args = {}) {
    write_file(dir_ / script, text);
    if (route == Route::kPreview) args.insert(args.end(), {"--preview", "preview.pdf"});
    args.push_back(script);
    Printed printed;
    printed.result = run(args);
    printed.err_lines = split_lines(printed.result.err);
    return printed;
  }

  // The trace lines of a run.
  static std::vector<std::string> traces(const Printed& printed) {
    std::vector<std::string> found;
    for (const std::string& line : printed.err_lines) {
      if (line.starts_with(kTraceMark)) found.push_back(line);
    }
    return found;
  }

  // The one trace line, which follows the interpreter's text directly (and,
  // in a preview, comes before the line that says no preview was made).
  static std::string the_trace(const Printed& printed, Route route) {
    const std::vector<std::string>& lines = printed.err_lines;
    std::size_t at = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].starts_with(kTraceMark)) {
        EXPECT_EQ(at, lines.size()) << "one trace line\n" << printed.result.err;
        at = i;
      }
    }
    if (at == lines.size() || at == 0) {
      ADD_FAILURE() << "no trace line after the interpreter's text\n" << printed.result.err;
      return {};
    }
    const char* before = route == Route::kInterpreter ? "psdrv: interpreter: " : "psdrv: preview: ";
    EXPECT_TRUE(lines[at - 1].starts_with(before)) << printed.result.err;
    if (route == Route::kPreview) {
      EXPECT_NE(lines.at(at + 1).find("Ghostscript exited with status 1"), std::string::npos)
          << printed.result.err;
    }
    return lines[at];
  }
};

// A script whose line 43 includes `eps` (after 41 lines of drawings and
// comments), with calls after it.
std::string script_with_include_on_line_43(Route route, const std::string& eps, int lines_after = 0) {
  std::string script = route == Route::kInterpreter
                           ? "open_workstation page=letter port=interpreter\n"
                           : "open_workstation page=letter file=OUT.PS\n";
  for (int line = 2; line <= 42; ++line) {
    if (line % 3 == 0) {
      script += "# drawing " + std::to_string(line) + "\n";
    } else {
      const std::string y = std::to_string(300 + line * 50);
      script += "polyline pts=300," + y + ",2250," + y + "\n";
    }
  }
  script += "include_postscript_file int=1,0,0,\"" + eps + "\" pts=200,300,2349,1199\n";
  for (int line = 0; line < lines_after; ++line) {
    const std::string x = std::to_string(300 + line % 1900);
    script += "polyline pts=" + x + ",2900," + x + ",3000,2250,3000\n";
  }
  script += "polyline pts=300,2900,2250,2900\nupdate_workstation\nform_advance\nclose_workstation\n";
  return script;
}

// An EPS drawing whose line `line` names what nothing defines.
std::string eps_failing_on_line(int line) {
  std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n%%EndComments\n";
  for (int n = 4; n < line - 1; ++n) eps += "% a comment that fills the drawing, line " + std::to_string(n) + "\n";
  eps += "newpath 0 0 moveto 100 100 lineto stroke\n";
  eps += "psdrvnosuchname\n%%EOF\n";
  return eps;
}

// The drawing of line 43 fails on its own line 6, or, a longer drawing that
// runs over many of the interpreter's blocks, on line 130; through the
// interpreter and through the preview the trace names both lines, also
// when much is made behind it before the interpreter's answer comes. Names
// from the script and the file are escaped.
TEST_F(ErrorTrace, AnIncludedFilesErrorNamesTheScriptLineAndTheFilesLine) {
  struct Case {
    const char* name;
    Route route;
    int failing_line;
    std::string script;
    std::string eps;
    std::string expected;
    int lines_after = 0;  // drawing calls behind the include
  };
  const std::string prefix = kTraceMark;
  const Case cases[] = {
      {"the interpreter", Route::kInterpreter, 6, "job.calls", "BAD.EPS",
       prefix + "job.calls:43 (include_postscript_file), in line 6 of BAD.EPS"},
      {"the preview", Route::kPreview, 6, "job.calls", "BAD.EPS",
       prefix + "job.calls:43 (include_postscript_file), in line 6 of BAD.EPS"},
      {"the interpreter, over many blocks", Route::kInterpreter, 130, "job.calls", "LONG.EPS",
       prefix + "job.calls:43 (include_postscript_file), in line 130 of LONG.EPS"},
      {"the preview, over many blocks", Route::kPreview, 130, "job.calls", "LONG.EPS",
       prefix + "job.calls:43 (include_postscript_file), in line 130 of LONG.EPS"},
      {"names outside ASCII", Route::kInterpreter, 6, "j\xC3\xB6" "b.calls", "B\xC3\x84" "D.EPS",
       prefix + "j\\xc3\\xb6b.calls:43 (include_postscript_file), in line 6 of B\\xc3\\x84D.EPS"},
      // The interpreter runs behind the driver: what its channel holds (some
      // hundred kilobytes) is made before its answer shows the error.
      {"the interpreter, with much made behind it", Route::kInterpreter, 6, "job.calls", "BAD.EPS",
       prefix + "job.calls:43 (include_postscript_file), in line 6 of BAD.EPS", 20000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(dir_ / c.eps, eps_failing_on_line(c.failing_line));
    const Printed printed =
        print(c.route, c.script, script_with_include_on_line_43(c.route, c.eps, c.lines_after));
    EXPECT_EQ(printed.result.status, 1) << printed.result.err;
    EXPECT_NE(printed.result.err.find("psdrvnosuchname"), std::string::npos) << printed.result.err;
    EXPECT_EQ(the_trace(printed, c.route), c.expected);
  }
}

// An error in the driver's own bytes names the call that wrote them: a
// procedure of the preamble that is broken fails in the output of the call
// that uses it, and a preamble that fails as it is read, in the output of
// the call that wrote the prolog (the first drawing call).
TEST_F(ErrorTrace, AnErrorInTheDriversBytesNamesTheCallThatWroteThem) {
  const std::string script =
      "# a page with one line\n"
      "set_line_colour_index int=2\n"
      "set_line_width pts=5,0\n"
      "polyline pts=300,300,1275,900,2250,300\n"
      "update_workstation\n"
      "form_advance\n"
      "close_workstation\n";
  struct Case {
    const char* name;
    std::string from;  // the text of ps2.pre to replace, and by what
    std::string to;
    std::string expected;
  };
  const std::string prefix = kTraceMark;
  const Case cases[] = {
      {"a broken procedure", "/path { newpath moveto { lineto } repeat } def",
       "/path { newpath moveto { lineto } repeat psdrvbrokenpath } def",
       prefix + "page.calls:5 (polyline)"},
      {"a preamble that fails as it is read", "/np { newpath } def",
       "/np { newpath } def\npsdrvbrokenpreamble", prefix + "page.calls:3 (set_line_colour_index)"},
  };
  for (const Route route : {Route::kInterpreter, Route::kPreview}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (route == Route::kPreview ? ", the preview" : ""));
      const fs::path driver = copy_driver_dir(std::string("drv-") + (route == Route::kPreview ? "p" : "i") +
                                              std::to_string(&c - cases));
      std::string preamble = read_file(driver / "ps2.pre");
      const std::size_t at = preamble.find(c.from);
      ASSERT_NE(at, std::string::npos) << c.from;
      preamble.replace(at, c.from.size(), c.to);
      write_file(driver / "ps2.pre", preamble);
      const Printed printed =
          print(route, "page.calls", open_line(route) + script, {"--driver-dir", driver.string()});
      EXPECT_EQ(printed.result.status, 1) << printed.result.err;
      EXPECT_EQ(the_trace(printed, route), c.expected);
    }
  }
}

// A run whose documents print without an error traces nothing.
TEST_F(ErrorTrace, ARunWithoutAnErrorPrintsNoTraceLine) {
  write_file(dir_ / "GOOD.EPS",
             "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\nnewpath 0 0 moveto 100 100 "
             "lineto stroke\n%%EOF\n");
  for (const Route route : {Route::kInterpreter, Route::kPreview}) {
    SCOPED_TRACE(route == Route::kPreview ? "the preview" : "the interpreter");
    const Printed printed = print(route, "good.calls", script_with_include_on_line_43(route, "GOOD.EPS"));
    EXPECT_EQ(printed.result.status, 0) << printed.result.err;
    EXPECT_TRUE(traces(printed).empty()) << printed.result.err;
  }
}

// A job that loops is ended at the time limit, when no answer of the
// interpreter can say where it stood: the worker's record of the line it
// ran names it.
TEST_F(ErrorTrace, AJobEndedAtTheTimeLimitNamesTheLineItRan) {
  std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n";
  for (int n = 3; n < 200; ++n) eps += "% a comment that fills the drawing, line " + std::to_string(n) + "\n";
  eps += "{} loop\n";
  for (int n = 201; n < 400; ++n) eps += "% a comment that fills the drawing, line " + std::to_string(n) + "\n";
  write_file(dir_ / "LOOP.EPS", eps);
  const Printed printed = print(Route::kInterpreter, "loop.calls",
                                script_with_include_on_line_43(Route::kInterpreter, "LOOP.EPS"),
                                {"--interpreter-timeout", "1"});
  EXPECT_EQ(printed.result.status, 1) << printed.result.err;
  const std::string trace = the_trace(printed, Route::kInterpreter);
  EXPECT_EQ(trace, std::string(kTraceMark) +
                       "loop.calls:43 (include_postscript_file), in line 200 of LOOP.EPS");
}

// The lines of --map that are calls, split into their words.
std::vector<std::vector<std::string>> map_calls(const std::string& text) {
  std::vector<std::vector<std::string>> calls;
  for (const std::string& line : split_lines(text)) {
    if (!line.empty() && line[0] != '#') calls.push_back(split_words(line));
  }
  return calls;
}

class DocumentMapFile : public PsdrvBinary {};

// The map of the shipped shapes example: a line per call, each call's
// bytes right after the last one's, and together the whole document.
TEST_F(DocumentMapFile, TheMapOfTheShapesExampleSumsToTheDocumentsSize) {
  const RunResult r = run({"--replies", "--map", "shapes.map", PSDRV_SOURCE_DIR "/examples/shapes.calls"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::uintmax_t size = fs::file_size(dir_ / "SHAPES.PS");
  const std::string text = read_file(dir_ / "shapes.map");
  EXPECT_NE(text.find("# document 1: " + std::to_string(size) + " bytes"), std::string::npos) << text;
  const std::vector<std::vector<std::string>> calls = map_calls(text);
  EXPECT_EQ(calls.size(), split_lines(r.out).size()) << "a line per call";
  std::uintmax_t next = 0;
  for (const std::vector<std::string>& call : calls) {
    ASSERT_GE(call.size(), 5u);
    EXPECT_EQ(call[0], "1");
    EXPECT_EQ(std::stoull(call[3]), next) << call[1] << ' ' << call[2];
    next += std::stoull(call[4]);
  }
  EXPECT_EQ(next, size);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front()[2], "open_workstation");
  EXPECT_EQ(calls.back()[2], "close_workstation");
}

// Several documents, calls between them, a document appended to a file
// that held bytes before, and an include call's copy.
TEST_F(DocumentMapFile, TheMapSaysWhichDocumentAndWhereTheIncludedBytesAre) {
  write_file(dir_ / "OLD.PS", "what the file held before\n");
  write_file(dir_ / "DRAW.EPS", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\nnewpath\n");
  const std::string script = "set_line_width pts=5,0\n" + open_file_call("ONE.PS") + kPage + kClose +
                             "set_line_width pts=5,0\n" + open_file_call("OLD.PS") +
                             "include_postscript_file int=1,0,0,\"DRAW.EPS\" pts=200,300,2349,1199\n" +
                             kPage + kClose;
  const RunResult r = run({"--map", "-", "-"}, script);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::vector<std::string>> calls = map_calls(r.out);
  ASSERT_EQ(calls.size(), 13u) << r.out;
  EXPECT_EQ(calls[0][0], "0");
  EXPECT_EQ(calls[1][0], "1");
  EXPECT_EQ(calls[5][0], "1");
  EXPECT_EQ(calls[6][0], "0");
  EXPECT_EQ(calls[7][0], "2");
  EXPECT_EQ(calls[7][1], "8") << "the script line";
  EXPECT_EQ(calls[7][3], "0") << "the appended document starts at its own first byte";
  const std::string appended = read_file(dir_ / "OLD.PS").substr(26);
  std::uintmax_t sum = 0;
  for (std::size_t i = 7; i < calls.size(); ++i) sum += std::stoull(calls[i][4]);
  EXPECT_EQ(sum, appended.size());
  const std::vector<std::string>& include = calls[8];
  ASSERT_EQ(include.size(), 8u) << r.out;
  EXPECT_EQ(include[2], "include_postscript_file");
  ASSERT_TRUE(include[5].starts_with("included=")) << include[5];
  const std::size_t plus = include[5].find('+');
  const std::size_t first = std::stoull(include[5].substr(9, plus - 9));
  const std::size_t count = std::stoull(include[5].substr(plus + 1));
  EXPECT_EQ(appended.substr(first, count), read_file(dir_ / "DRAW.EPS"));
  EXPECT_EQ(include[6], "offset=0");
  EXPECT_EQ(include[7], "file=DRAW.EPS");
}

// A document whose disk filled up: the map holds what its file holds, the
// calls whose bytes never got there with none.
TEST_F(DocumentMapFile, TheMapOfADocumentCutShortSumsToWhatItsFileHolds) {
  RunOptions options;
  std::string script = open_file_call("FULL.PS");
  for (int page = 0; page < 20; ++page) script += kPage;
  options.input = script + kClose;
  options.file_size_limit = 5000;
  const RunResult r = run({"--map", "-"}, options);
  EXPECT_EQ(r.status, 1) << r.err;
  const std::uintmax_t size = fs::file_size(dir_ / "FULL.PS");
  EXPECT_EQ(size, 5000u);
  EXPECT_NE(r.out.find("# document 1: 5000 bytes"), std::string::npos) << r.out;
  std::uintmax_t sum = 0;
  for (const std::vector<std::string>& call : map_calls(r.out)) sum += std::stoull(call[4]);
  EXPECT_EQ(sum, size);
}

// A run the user interrupts still has its map: the document was closed in
// order, by a close at the line where the run stopped.
TEST_F(DocumentMapFile, AnInterruptedRunStillWritesItsMap) {
  std::string script = open_file_call("OUT.PS");
  for (int page = 0; page < 40000; ++page) script += kPage;
  RunOptions options;
  options.input = script + kClose;
  options.signal = SIGINT;
  options.signal_when = [this](pid_t) {
    std::error_code error;
    return fs::file_size(dir_ / "OUT.PS", error) > 100000 && !error;
  };
  const RunResult r = run({"--map", "run.map"}, options);
  EXPECT_EQ(r.status, 128 + SIGINT) << r.err;
  const std::vector<std::vector<std::string>> calls = map_calls(read_file(dir_ / "run.map"));
  ASSERT_GT(calls.size(), 2u);
  std::uintmax_t sum = 0;
  for (const std::vector<std::string>& call : calls) sum += std::stoull(call[4]);
  EXPECT_EQ(sum, fs::file_size(dir_ / "OUT.PS"));
  EXPECT_EQ(calls.back()[2], "close_workstation");
  EXPECT_NE(r.err.find("psdrv: interrupted at <stdin>:" + calls.back()[1] + ";"), std::string::npos)
      << r.err;
}

// The map never takes the place of a file the run wrote or read, or of the
// script: nothing is written, and the status is 1. '-' is the standard
// output, which the replies or the documents may not share.
TEST_F(DocumentMapFile, TheMapReplacesNoFileOfTheRun) {
  const fs::path driver = copy_driver_dir();
  const std::string preamble = read_file(driver / "ps1.pre");
  write_file(dir_ / "DRAW.EPS", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\nnewpath\n");
  const std::string script = open_file_call("OUT.PS") +
                             "include_postscript_file int=1,0,0,\"DRAW.EPS\" pts=200,300,2349,1199\n" +
                             kPage + kClose;
  write_file(dir_ / "job.calls", script);
  struct Case {
    const char* name;
    std::string map;
    fs::path kept;
    std::string kept_text;
    std::string message;
  };
  const Case cases[] = {
      {"the document", "OUT.PS", dir_ / "OUT.PS", "", "is a file this run wrote"},
      {"the script", "job.calls", dir_ / "job.calls", script, "is the script"},
      {"the preamble", (driver / "ps1.pre").string(), driver / "ps1.pre", preamble,
       "is a file the driver reads"},
      {"an included file", "DRAW.EPS", dir_ / "DRAW.EPS", read_file(dir_ / "DRAW.EPS"),
       "is a file the driver reads, or read in this run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_ / "OUT.PS");
    const RunResult r = run({"--driver-dir", driver.string(), "--map", c.map, "job.calls"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("psdrv: --map: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    if (!c.kept_text.empty()) {
      EXPECT_EQ(read_file(c.kept), c.kept_text);
    }
    EXPECT_TRUE(read_file(dir_ / "OUT.PS").starts_with("%!PS-Adobe-1.0")) << "the document is whole";
  }
  const RunResult replies = run({"--map", "-", "--replies", "job.calls"});
  EXPECT_EQ(replies.status, 2) << replies.err;
  const RunResult documents = run({"--map", "-", "--output", "-", "job.calls"});
  EXPECT_EQ(documents.status, 2) << documents.err;
}

}  // namespace
}  // namespace psdrv::host
