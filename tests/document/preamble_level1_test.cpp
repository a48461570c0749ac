// The preamble runs on Level 1 printers: every name it executes must be a
// Level 1 operator or one of its own procedures, unless the name sits in
// code that runs only on Level 2 interpreters. The convention for such code
// (also stated at the head of ps1.pre): a procedure that directly follows the
// name yaxlevel2 ("yaxlevel2 { ... } if"), or the procedure right after
// "/languagelevel where" that defines yaxlevel2. Nested procedures inherit
// the guard. Level 2 syntax ("<<", ">>", "//name", "<~") is refused
// everywhere, since a Level 1 scanner fails on it even in code never run.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// The operators of the first edition of the PostScript Language Reference
// Manual (its operator summary), by group.
const char* const kLevel1Operators[] = {
    // operand stack
    "pop",
    "exch",
    "dup",
    "copy",
    "index",
    "roll",
    "clear",
    "count",
    "mark",
    "cleartomark",
    "counttomark",
    // arithmetic and mathematics
    "add",
    "div",
    "idiv",
    "mod",
    "mul",
    "sub",
    "abs",
    "neg",
    "ceiling",
    "floor",
    "round",
    "truncate",
    "sqrt",
    "atan",
    "cos",
    "sin",
    "exp",
    "ln",
    "log",
    "rand",
    "srand",
    "rrand",
    // arrays
    "array",
    "[",
    "]",
    "length",
    "get",
    "put",
    "getinterval",
    "putinterval",
    "aload",
    "astore",
    "forall",
    // dictionaries
    "dict",
    "maxlength",
    "begin",
    "end",
    "def",
    "load",
    "store",
    "known",
    "where",
    "errordict",
    "systemdict",
    "userdict",
    "currentdict",
    "countdictstack",
    "dictstack",
    // strings
    "string",
    "anchorsearch",
    "search",
    "token",
    // relational, boolean and bitwise
    "eq",
    "ne",
    "ge",
    "gt",
    "le",
    "lt",
    "and",
    "not",
    "or",
    "xor",
    "true",
    "false",
    "bitshift",
    // control
    "exec",
    "if",
    "ifelse",
    "for",
    "repeat",
    "loop",
    "exit",
    "stop",
    "stopped",
    "countexecstack",
    "execstack",
    "quit",
    "start",
    // type, attribute and conversion
    "type",
    "cvlit",
    "cvx",
    "xcheck",
    "executeonly",
    "noaccess",
    "readonly",
    "rcheck",
    "wcheck",
    "cvi",
    "cvn",
    "cvr",
    "cvrs",
    "cvs",
    // files
    "file",
    "closefile",
    "read",
    "write",
    "readhexstring",
    "writehexstring",
    "readstring",
    "writestring",
    "readline",
    "bytesavailable",
    "flush",
    "flushfile",
    "resetfile",
    "status",
    "run",
    "currentfile",
    "print",
    "=",
    "==",
    "stack",
    "pstack",
    "prompt",
    "echo",
    // virtual memory
    "save",
    "restore",
    "vmstatus",
    // miscellaneous
    "bind",
    "null",
    "usertime",
    "version",
    // graphics state
    "gsave",
    "grestore",
    "grestoreall",
    "initgraphics",
    "setlinewidth",
    "currentlinewidth",
    "setlinecap",
    "currentlinecap",
    "setlinejoin",
    "currentlinejoin",
    "setmiterlimit",
    "currentmiterlimit",
    "setdash",
    "currentdash",
    "setflat",
    "currentflat",
    "setgray",
    "currentgray",
    "sethsbcolor",
    "currenthsbcolor",
    "setrgbcolor",
    "currentrgbcolor",
    "setscreen",
    "currentscreen",
    "settransfer",
    "currenttransfer",
    // coordinate system and matrices
    "matrix",
    "initmatrix",
    "identmatrix",
    "defaultmatrix",
    "currentmatrix",
    "setmatrix",
    "translate",
    "scale",
    "rotate",
    "concat",
    "concatmatrix",
    "transform",
    "dtransform",
    "itransform",
    "idtransform",
    "invertmatrix",
    // path construction
    "newpath",
    "currentpoint",
    "moveto",
    "rmoveto",
    "lineto",
    "rlineto",
    "arc",
    "arcn",
    "arcto",
    "curveto",
    "rcurveto",
    "closepath",
    "flattenpath",
    "reversepath",
    "strokepath",
    "charpath",
    "clippath",
    "pathbbox",
    "pathforall",
    "initclip",
    "clip",
    "eoclip",
    // painting
    "erasepage",
    "fill",
    "eofill",
    "stroke",
    "image",
    "imagemask",
    // device set-up and output
    "showpage",
    "copypage",
    "banddevice",
    "framedevice",
    "nulldevice",
    "renderbands",
    // characters and fonts
    "definefont",
    "findfont",
    "scalefont",
    "makefont",
    "setfont",
    "currentfont",
    "show",
    "ashow",
    "widthshow",
    "awidthshow",
    "kshow",
    "stringwidth",
    "FontDirectory",
    "StandardEncoding",
    // font cache
    "cachestatus",
    "setcachedevice",
    "setcharwidth",
    "setcachelimit",
};

// The names the driver's output calls or reads, which the preamble must
// define: the document set-up and framing, colours, drawing, fills, clipping,
// and the two substitutes of an included file's set-up calls.
const char* const kDriverVocabulary[] = {
    "yaxdict", "YAXINIDOC", "yaxinit",  "YAXMATINI", "YAXMATSUB", "YAXINISUB", "fonts",
    "fpt",     "addfont",   "svobj",    "gs",        "gr",        "UserSoP",   "colmap",
    "sci",     "np",        "mto",      "lto",       "cto",       "path",      "dpath",
    "addpath", "arrowline", "dot",      "rl",        "rend",      "marker",    "fa",
    "deflin",  "ellpie",    "arrowarc", "roundarc",  "rbox",      "circle",    "stint",
    "pstr",    "setpat",    "greset",
    // Text.
    "tface",   "encfont",   "mpf",      "tszabs",    "txscale",   "tyscale",   "trotate",
    "halign",  "valign",    "tunder",   "sf",        "gtext",     "fjt",       "jtext",
    "fet",     "etext",     "atext",    "ah",        "av",        "LF",        "CR",
    // Images.
    "vrep",    "patlen",    "scan",     "smax",      "ed",        "ss",        "grayimg",
    "fstimg",  "decode",
};

// The two square brackets have no kind of their own: PostScript treats them as executable names,
// so they become kExecName and are looked up among the operators like moveto.
enum class Kind { kExecName, kLiteralName, kNumber, kString, kProcOpen, kProcClose };

struct Token {
  Kind kind;
  // A string keeps only a placeholder, "(...)" or "<...>", and a literal name loses its slash, so
  // /box and box differ by kind and not by text.
  std::string text;
  // Counted from 1. A string in parentheses carries the line it opens on, a hex string the line it
  // closes on.
  int line;
};

// A problem does not stop the scan, so one run reports several, and the tokens around a refused
// construct are still judged.
struct Scan {
  std::vector<Token> tokens;
  std::vector<std::string> problems;  // syntax a Level 1 scanner refuses, or broken syntax
};

// The NUL byte is tested by itself because PostScript counts it as white space and isspace does
// not. The cast matters because isspace is undefined for a negative char.
bool is_delimiter(char c) {
  return std::isspace(static_cast<unsigned char>(c)) || c == '(' || c == ')' || c == '<' ||
         c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' || c == '%' ||
         c == '\0';
}

// True only if the whole token reads as a number. Anything else is an executable name, so "1.5x"
// or a lone "-" ends up being looked up as a name.
bool is_number(const std::string& t) {
  std::size_t i = 0;
  // radix numbers: base#digits
  const std::size_t hash = t.find('#');
  // With nothing before the hash, as in "#1", the token falls through to the decimal rules and
  // fails there for lack of digits. "16#ff" has a decimal base and a non-empty rest, so it returns
  // true here.
  if (hash != std::string::npos && hash > 0) {
    for (std::size_t k = 0; k < hash; ++k) {
      if (!std::isdigit(static_cast<unsigned char>(t[k]))) return false;
    }
    if (hash + 1 == t.size()) return false;
    for (std::size_t k = hash + 1; k < t.size(); ++k) {
      if (!std::isalnum(static_cast<unsigned char>(t[k]))) return false;
    }
    return true;
  }
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  // Shared by the parts before and after the point: one digit on either side is enough. "-.25" and
  // "3." pass, "." and "+" do not.
  bool digits = false;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
    ++i;
    digits = true;
  }
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
      ++i;
      digits = true;
    }
  }
  if (!digits) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    // An exponent letter needs digits after it, so "1e3" is a number and "1e" is a name.
    bool exp_digits = false;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
      ++i;
      exp_digits = true;
    }
    if (!exp_digits) return false;
  }
  // Characters left over after the longest numeric prefix make the token a name.
  return i == t.size();
}

// One pass from left to right. Each branch moves i forward by at least one character, which is
// what ends the loop on broken input too; a new branch must do the same.
Scan scan(const std::string& text) {
  Scan s;
  int line = 1;
  std::size_t i = 0;
  // Captures by reference, so a problem is reported with the line reached when it is found. For a
  // string that is never closed that is where the text ran out, not where the string began.
  auto problem = [&](const std::string& what) {
    s.problems.push_back("line " + std::to_string(line) + ": " + what);
  };
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (std::isspace(static_cast<unsigned char>(c)) || c == '\0') {
      ++i;
    } else if (c == '%') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (c == '(') {
      const int start_line = line;
      // Balanced parentheses may nest inside a PostScript string, so only the one that brings the
      // depth back to 0 ends it.
      int depth = 1;
      ++i;
      while (i < text.size() && depth > 0) {
        // Steps over the backslash here and over the escaped character below, so an escaped
        // parenthesis leaves the depth alone. In "(setpagedevice \) (x) )" the depth stays 1 at
        // the escaped one, goes to 2 and back to 1 around x, and reaches 0 at the last.
        if (text[i] == '\\') {
          ++i;
        } else if (text[i] == '(') {
          ++depth;
        } else if (text[i] == ')') {
          --depth;
        } else if (text[i] == '\n') {
          ++line;
        }
        ++i;
      }
      if (depth > 0) problem("string not closed");
      // Pushed even when the string is not closed. The content is dropped, so names inside a
      // string never count as executed.
      s.tokens.push_back({Kind::kString, "(...)", start_line});
    } else if (c == '<') {
      if (i + 1 < text.size() && (text[i + 1] == '<' || text[i + 1] == '~')) {
        problem(std::string("Level 2 syntax <") + text[i + 1]);
        // Only the two opening characters are skipped, without a token; what follows is scanned as
        // ordinary code. "<< /PageSize [612 792] >>" therefore gives two problems, one for each
        // end, and still yields its name, brackets and numbers.
        i += 2;
        continue;
      }
      ++i;
      while (i < text.size() && text[i] != '>') {
        if (text[i] == '\n') ++line;
        if (!std::isxdigit(static_cast<unsigned char>(text[i])) &&
            !std::isspace(static_cast<unsigned char>(text[i]))) {
          // Reported once for each bad character: "<0g>" gives one problem, "<gg>" would give two.
          problem("not a hex digit in a hex string");
        }
        ++i;
      }
      if (i == text.size()) problem("hex string not closed");
      // Steps over the closing bracket. After an unclosed string i ends up one past the size,
      // which the loop condition still stops on.
      ++i;
      s.tokens.push_back({Kind::kString, "<...>", line});
    } else if (c == '>') {
      problem(i + 1 < text.size() && text[i + 1] == '>' ? "Level 2 syntax >>" : "stray >");
      // Both characters of ">>" are taken together, so it counts as one problem and not as two
      // stray brackets.
      i += (i + 1 < text.size() && text[i + 1] == '>') ? 2 : 1;
    } else if (c == ')') {
      problem("stray )");
      ++i;
    } else if (c == '{') {
      s.tokens.push_back({Kind::kProcOpen, "{", line});
      ++i;
    } else if (c == '}') {
      s.tokens.push_back({Kind::kProcClose, "}", line});
      ++i;
    } else if (c == '[' || c == ']') {
      s.tokens.push_back({Kind::kExecName, std::string(1, c), line});
      ++i;
    } else if (c == '/') {
      ++i;
      if (i < text.size() && text[i] == '/') {
        problem("Level 2 syntax //name");
        // The second slash is dropped and the name is then kept as a literal, so "//moveto" costs
        // one problem and adds no executed name.
        ++i;
      }
      const std::size_t start = i;
      while (i < text.size() && !is_delimiter(text[i])) ++i;
      s.tokens.push_back({Kind::kLiteralName, text.substr(start, i - start), line});
    } else {
      // The branches above have dealt with each delimiter, so c belongs to the token and the loop
      // below takes at least one character.
      const std::size_t start = i;
      while (i < text.size() && !is_delimiter(text[i])) ++i;
      const std::string t = text.substr(start, i - start);
      s.tokens.push_back({is_number(t) ? Kind::kNumber : Kind::kExecName, t, line});
    }
  }
  return s;
}

// Executable names outside guarded code, the names the text defines, and
// structural problems.
struct Usage {
  // One entry for each use, not for each distinct name. Names in a procedure body count where they
  // are written, whether or not the procedure is ever called.
  std::vector<Token> executed;
  // A flat set without order or scope: a def inside a procedure or in guarded code counts the same
  // as one at the top.
  std::set<std::string> defined;
  std::vector<std::string> problems;
};

// The key of a def is the first literal name of its statement: the first
// one after the previous def, put, begin or end of the same procedure.
bool ends_statement(const std::string& name) {
  // The put matters for table entries: in "yaxpapers /letter 1 put" it closes the key, so a later
  // def cannot take letter for the name it defines.
  return name == "def" || name == "put" || name == "begin" || name == "end";
}

// Walks the tokens with a stack of frames, one for each open procedure above a bottom frame for
// the code outside them. Each frame has its own key: in "/box { newpath moveto } def" box waits in
// the outer frame while the body is read, and the def after the brace finds it there.
Usage collect(const Scan& s) {
  Usage u;
  u.problems = s.problems;
  struct Frame {
    bool guarded;
    bool key_open;  // a literal name is waiting for its def
    std::string key;
  };
  std::vector<Frame> frames{{false, false, ""}};
  for (std::size_t i = 0; i < s.tokens.size(); ++i) {
    const Token& t = s.tokens[i];
    // The push_back and pop_back below invalidate this reference, so nothing may use frame after
    // them within the same step.
    Frame& frame = frames.back();
    switch (t.kind) {
      case Kind::kProcOpen: {
        // Starts from the enclosing frame's value, which is how nested procedures inherit the
        // guard.
        bool guarded = frame.guarded;
        // Only the token directly before the brace counts. In "yaxlevel2 { ... } { ... } ifelse"
        // the second procedure follows a closing brace and gets no guard from the name, as it is
        // the branch a Level 1 printer runs.
        if (i >= 1 && s.tokens[i - 1].kind == Kind::kExecName &&
            s.tokens[i - 1].text == "yaxlevel2") {
          guarded = true;
        }
        // The slash must be there: this matches the literal name languagelevel followed by where.
        // The procedure after it runs only if the name exists, so it may read languagelevel; the
        // alternative procedure stays unguarded.
        if (i >= 2 && s.tokens[i - 1].kind == Kind::kExecName && s.tokens[i - 1].text == "where" &&
            s.tokens[i - 2].kind == Kind::kLiteralName && s.tokens[i - 2].text == "languagelevel") {
          guarded = true;
        }
        frames.push_back({guarded, false, ""});
        break;
      }
      case Kind::kProcClose:
        // The bottom frame is never popped, so frames.back() stays valid after a surplus brace.
        if (frames.size() == 1) {
          u.problems.push_back("line " + std::to_string(t.line) + ": } without {");
        } else {
          frames.pop_back();
        }
        break;
      case Kind::kLiteralName:
        // Later literal names belong to the value: in "/a systemdict /eofill get def" the key
        // stays a, and eofill is ignored.
        if (!frame.key_open) {
          frame.key_open = true;
          frame.key = t.text;
        }
        break;
      case Kind::kExecName:
        if (!frame.guarded) u.executed.push_back(t);
        // Must come before the key is closed on the next line, since def itself ends the
        // statement.
        if (t.text == "def" && frame.key_open) u.defined.insert(frame.key);
        if (ends_statement(t.text)) frame.key_open = false;
        break;
      case Kind::kNumber:
      case Kind::kString:
        break;
    }
  }
  // Reported once however many procedures are left open.
  if (frames.size() != 1) u.problems.push_back("{ without }");
  return u;
}

// Executed names that are neither Level 1 operators nor defined by the
// preamble itself.
std::vector<std::string> unknown_names(const Usage& u) {
  // Held as std::string so that lookups compare the text and not the pointers of the table.
  const std::set<std::string> operators(std::begin(kLevel1Operators), std::end(kLevel1Operators));
  std::vector<std::string> unknown;
  for (const Token& t : u.executed) {
    // A definition counts wherever it stands, even after the use, because PostScript looks up the
    // names in a procedure when it runs, not when it is read.
    if (operators.count(t.text) == 0 && u.defined.count(t.text) == 0) {
      unknown.push_back(t.text + " (line " + std::to_string(t.line) + ")");
    }
  }
  return unknown;
}

// Binary mode keeps carriage returns in the text, which the plain ASCII test must be able to see.
// A file that cannot be opened gives an empty string.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Both parts are judged as one text, so names defined in one count in the other. Line numbers run
// on into ps2.pre, with one empty line between: if ps1.pre has 100 lines, the first line of
// ps2.pre is reported as 102.
std::string preamble_text() {
  return read_file(std::string(PSDRV_SOURCE_DRIVER_DIR) + "/ps1.pre") + "\n" +
         read_file(std::string(PSDRV_SOURCE_DRIVER_DIR) + "/ps2.pre");
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& s : items) out += "  " + s + "\n";
  return out;
}

// The checker itself, on snippets it must accept or refuse.
struct CheckerCase {
  const char* name;
  const char* text;
  std::size_t unknown;   // names neither operator nor defined
  std::size_t problems;  // syntax problems
};

// The unknown column counts uses: "yaxpapers /letter 1 put letter" gives 2, for yaxpapers and for
// the final letter, which the put did not define.
const CheckerCase kCheckerCases[] = {
    {"operators only", "newpath 0 0 moveto 10 10 lineto stroke", 0, 0},
    {"own procedure", "/box { newpath moveto } def 1 2 box", 0, 0},
    {"undefined name", "1 2 box", 1, 0},
    {"Level 2 operator unguarded", "2 dict setpagedevice", 1, 0},
    {"Level 2 operator guarded", "/yaxlevel2 false def yaxlevel2 { 2 dict setpagedevice } if", 0,
     0},
    {"guard inherited by nested procedures",
     "/yaxlevel2 false def yaxlevel2 { { selectmedia } exec } if", 0, 0},
    {"languagelevel test", "/languagelevel where { pop languagelevel 2 ge } { false } ifelse", 0,
     0},
    {"languagelevel unguarded", "languagelevel 2 ge", 1, 0},
    {"names in strings and comments", "(setpagedevice \\) (x) ) pop % setpagedevice", 0, 0},
    {"hex string", "<0a1B 2c> pop", 0, 0},
    {"broken hex string", "<0g> pop", 0, 1},
    {"dictionary syntax", "<< /PageSize [612 792] >> pop", 0, 2},
    {"immediately evaluated name", "//moveto pop", 0, 1},
    {"literal key only defines with def", "yaxpapers /letter 1 put letter", 2, 0},
    {"key before a computed value", "/a /b where { pop true } { false } ifelse def a", 0, 0},
    {"key before a looked-up value", "/a systemdict /eofill get def a", 0, 0},
    {"numbers are not names", "1 -2 3.5 .5 -.25 1e3 16#ff pop pop pop pop pop pop pop", 0, 0},
    {"unbalanced procedure", "{ 1 pop", 0, 1},
};

TEST(PreambleLevel1Checker, JudgesSnippets) {
  for (const CheckerCase& c : kCheckerCases) {
    const Usage u = collect(scan(c.text));
    EXPECT_EQ(unknown_names(u).size(), c.unknown) << c.name << "\n" << joined(unknown_names(u));
    // Holds the scanner's problems and the brace errors found by collect, so "{ 1 pop" counts 1
    // although its scan is clean.
    EXPECT_EQ(u.problems.size(), c.problems) << c.name << "\n" << joined(u.problems);
  }
}

TEST(PreambleLevel1, FilesArePlainAsciiWithLineFeeds) {
  for (const char* name : {"ps1.pre", "ps2.pre"}) {
    const std::string text = read_file(std::string(PSDRV_SOURCE_DRIVER_DIR) + "/" + name);
    // Must stop the test here: back() on an empty string is undefined, and an unreadable file also
    // arrives as empty text.
    ASSERT_FALSE(text.empty()) << name;
    EXPECT_EQ(text.back(), '\n') << name;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto b = static_cast<unsigned char>(text[i]);
      // Besides the line feed only 0x20 to 0x7e pass, so tabs and carriage returns fail as well.
      // The assertion ends the test at the first bad byte instead of reporting each one.
      ASSERT_TRUE(b == '\n' || (b >= 0x20 && b < 0x7f))
          << name << ": byte " << static_cast<int>(b) << " at offset " << i;
    }
  }
}

TEST(PreambleLevel1, ExecutesOnlyLevel1OperatorsAndItsOwnNames) {
  const Usage u = collect(scan(preamble_text()));
  // Checked along with the names because a missing closing brace would stretch a guard over the
  // code after it and keep unguarded names out of the list.
  EXPECT_TRUE(u.problems.empty()) << joined(u.problems);
  const std::vector<std::string> unknown = unknown_names(u);
  EXPECT_TRUE(unknown.empty()) << "names that are no Level 1 operator and not defined:\n"
                               << joined(unknown);
}

TEST(PreambleLevel1, DefinesTheDriversVocabulary) {
  const Usage u = collect(scan(preamble_text()));
  for (const char* name : kDriverVocabulary) {
    EXPECT_EQ(u.defined.count(name), 1u) << name << " is not defined";
  }
}

TEST(PreambleLevel1, SetsThePageSizeOnlyBehindTheLevelTest) {
  // setpagedevice is the one Level 2 operator the preamble needs; it must be
  // present, and only in guarded code.
  const std::string text = preamble_text();
  // Without this the loop below would also pass on a preamble that never mentions the operator.
  ASSERT_NE(text.find("setpagedevice"), std::string::npos);
  const Usage u = collect(scan(text));
  // Looks at the executed names directly, so an unguarded use fails even if the preamble defined a
  // procedure of that name, which the test for unknown names would accept.
  for (const Token& t : u.executed) EXPECT_NE(t.text, "setpagedevice") << "line " << t.line;
}

}  // namespace
