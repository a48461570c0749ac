// cairo draws through a small program of the test build (it exists only when
// cairo was found); Ghostscript's eps2write device converts a page described
// in plain PostScript.
#include "document/eps_fixtures.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "support/process.h"
#include "support/render.h"

namespace psdrv::test {
namespace {

constexpr int kProducerTimeoutSeconds = 60;

const char* const kEps2writeSource =
    "%!PS\n"
    "<< /PageSize [200 100] >> setpagedevice\n"
    "0 setgray 0 0 200 100 rectfill\n"
    "1 setgray 10 40 50 50 rectfill\n"
    "showpage\n";

std::string run_producer(const std::vector<std::string>& args, const std::filesystem::path& path) {
  const ProcessResult run = run_process(args, kProducerTimeoutSeconds);
  if (!run.started || run.timed_out || run.exit_status != 0) return args[0] + " failed: " + run.output;
  if (!std::filesystem::exists(path)) return args[0] + " wrote no file";
  return "";
}

}  // namespace

const char* producer_name(EpsProducer producer) {
  return producer == EpsProducer::kCairo ? "Cairo" : "Eps2write";
}

std::string make_eps(EpsProducer producer, const std::filesystem::path& path) {
  if (producer == EpsProducer::kCairo) {
#ifdef PSDRV_CAIRO_EPS_MAKER
    return run_producer({PSDRV_CAIRO_EPS_MAKER, path.string()}, path);
#else
    return "cairo-ps was not found when the tests were built (install libcairo2-dev)";
#endif
  }
  if (!ghostscript_available()) return "Ghostscript (gs) is not installed";
  const std::filesystem::path source = path.string() + ".source.ps";
  write_binary(source, kEps2writeSource);
  const std::string failed =
      run_producer({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=eps2write",
                    "-sOutputFile=" + path.string(), source.string()},
                   path);
  std::filesystem::remove(source);
  return failed;
}

std::string with_bounding_box(const std::string& file, const std::string& box) {
  const std::string comment = "%%BoundingBox:";
  const std::size_t at = file.find(comment);
  if (at == std::string::npos) return file;
  const std::size_t line_end = std::min(file.find('\n', at), file.size());
  return file.substr(0, at) + comment + " " + box + file.substr(line_end);
}

std::string read_binary(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_binary(const std::filesystem::path& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary);
  out << contents;
}

}  // namespace psdrv::test
