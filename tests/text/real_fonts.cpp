/*
 * Turns an installed URW font into .PFB and .PFA bytes by running the Type 1 tools on files in a
 * scratch directory. Each tool reads what the one before it wrote, and a failing tool fills log
 * and leaves ok false.
 */
#include "text/real_fonts.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace psdrv::test {
namespace {

namespace fs = std::filesystem;

const char* const kUrwDirectory = "/usr/share/fonts/type1/urw-base35/";

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string shell_quoted(const fs::path& path) { return "'" + path.string() + "'"; }

}  // namespace

bool real_fonts_available() {
  // The static keeps the answer, so the shell runs at most once per process. One font file stands
  // for the whole set; another base name that is missing shows up as a t1disasm failure.
  static const bool available =
      fs::exists(std::string(kUrwDirectory) + "NimbusSans-Regular.t1") &&
      run("command -v t1disasm >/dev/null && command -v t1asm >/dev/null && command -v t1ascii >/dev/null");
  return available;
}

RealFont make_real_font(const std::string& urw_base, const std::string& font_name) {
  RealFont font;
  std::string pattern = (fs::temp_directory_path() / "psdrv-font-XXXXXX").string();
  // mkdtemp rewrites the X's inside pattern, so dir must be taken from it after this call.
  if (mkdtemp(pattern.data()) == nullptr) {
    font.log = "cannot make a scratch directory";
    return font;
  }
  const fs::path dir = pattern;
  const fs::path raw = dir / "font.raw";
  const fs::path pfb = dir / "font.pfb";
  const fs::path pfa = dir / "font.pfa";
  if (!run("t1disasm " + shell_quoted(std::string(kUrwDirectory) + urw_base + ".t1") + " " + shell_quoted(raw) +
           " 2>/dev/null")) {
    font.log = "t1disasm failed on " + urw_base;
  } else {
    if (!font_name.empty()) {
      std::string text = read_all(raw);
      // The closing blank stops a match on a longer name that begins with urw_base.
      const std::string key = "/FontName /" + urw_base + " ";
      const std::size_t at = text.find(key);
      if (at != std::string::npos) text.replace(at, key.size(), "/FontName /" + font_name + " ");
      // The temporary stream closes with this statement, so t1asm finds the whole text on disk.
      std::ofstream(raw, std::ios::binary) << text;
    }
    if (!run("t1asm -b " + shell_quoted(raw) + " " + shell_quoted(pfb) + " 2>/dev/null") ||
        !run("t1ascii " + shell_quoted(pfb) + " " + shell_quoted(pfa) + " 2>/dev/null")) {
      font.log = "t1asm or t1ascii failed on " + urw_base;
    } else {
      font.pfb = read_all(pfb);
      font.pfa = read_all(pfa);
      font.ok = !font.pfb.empty() && !font.pfa.empty();
    }
  }
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return font;
}

}  // namespace psdrv::test
