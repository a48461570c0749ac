// Ghostscript renders into a directory of its own, which is removed at the
// end; only then are the pictures moved to the names the user gave, so that
// a failed preview leaves nothing half made, and no name reaches Ghostscript.
#include "preview.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/linux/child_process.h"
#include "platform/linux/document_sheet.h"
#include "quoted.h"
#include "report_lines.h"

namespace psdrv::host {
namespace {

namespace fs = std::filesystem;

constexpr char kPrefix[] = "psdrv: preview: ";
constexpr char kPngResolution[] = "-r100";
// What is kept of Ghostscript's messages; the rest is counted.
constexpr std::size_t kMaxMessages = 64 * 1024;

bool ends_with_folded(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  const std::string_view end = text.substr(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char c = end[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

// The first "%d" or "%0Nd" of a name: its position and length.
struct PagePattern {
  std::size_t at = 0;
  std::size_t length = 0;
  int width = 0;       // the least number of digits, as printf pads
  bool zeros = false;  // padded with zeros, else with blanks
};

std::optional<PagePattern> find_page_pattern(std::string_view name) {
  for (std::size_t at = name.find('%'); at != std::string_view::npos; at = name.find('%', at + 1)) {
    std::size_t end = at + 1;
    int width = 0;
    const bool padded = end < name.size() && name[end] == '0';
    if (padded) ++end;
    while (end < name.size() && name[end] >= '0' && name[end] <= '9' && width < 100) {
      width = width * 10 + (name[end] - '0');
      ++end;
    }
    if (padded && width == 0) continue;
    if (end < name.size() && name[end] == 'd') return PagePattern{at, end + 1 - at, width, padded};
  }
  return std::nullopt;
}

// A directory of our own for Ghostscript's files.
std::optional<fs::path> make_work_dir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = (tmp != nullptr && tmp[0] != '\0' ? std::string(tmp) : "/tmp");
  pattern += "/psdrv-preview-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return std::nullopt;
  return fs::path(pattern);
}

// Ghostscript's OutputFile for a file of the directory: a '%' of the
// directory's path is doubled, since Ghostscript reads it as a format; the
// file's name may hold one.
std::string output_file_argument(const fs::path& dir, const char* name) {
  std::string out = "-sOutputFile=";
  for (char c : dir.string()) {
    out += c;
    if (c == '%') out += '%';
  }
  out += '/';
  out += name;
  return out;
}

struct GsRun {
  int status = -1;
  std::string messages;
};

// Runs gs with its standard output and error read into messages; its
// standard input is /dev/null.
GsRun run_ghostscript(const std::vector<std::string>& args) {
  GsRun run;
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  int fds[2];
  if (in < 0 || pipe2(fds, O_CLOEXEC) != 0) {
    if (in >= 0) ::close(in);
    run.messages = "cannot start Ghostscript: " + std::string(std::strerror(errno)) + "\n";
    return run;
  }
  const pid_t pid = spawn_child(argv.data(), in, fds[1], fds[1]);
  ::close(in);
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    run.messages = "cannot start " + args[0] + "\n";
    return run;
  }
  std::size_t dropped = 0;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    const std::size_t room = kMaxMessages - std::min(kMaxMessages, run.messages.size());
    const std::size_t kept = std::min(room, static_cast<std::size_t>(n));
    run.messages.append(buffer, kept);
    dropped += static_cast<std::size_t>(n) - kept;
  }
  ::close(fds[0]);
  if (dropped > 0) run.messages += "\n(" + std::to_string(dropped) + " more bytes of messages)\n";
  run.status = wait_child(pid);
  return run;
}

// Moves a made file to its name, also across file systems; an existing
// file of that name is replaced.
std::optional<std::string> move_file(const fs::path& from, const std::string& to) {
  std::error_code error;
  fs::rename(from, to, error);
  if (!error) return std::nullopt;
  error.clear();
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
  if (!error) return std::nullopt;
  return "cannot be written to " + host::quoted(to) + ": " + error.message();
}

class Preview {
 public:
  Preview(const std::string& gs, const std::string& file, std::ostream& report)
      : gs_(gs), file_(file), report_(report) {}
  ~Preview() {
    std::error_code error;
    if (!dir_.empty()) fs::remove_all(dir_, error);
  }

  bool make(const std::vector<std::string>& documents) {
    if (documents.empty()) return fail("the run wrote no document to preview");
    const std::optional<fs::path> dir = make_work_dir();
    if (!dir) return fail("cannot make a directory for Ghostscript's files");
    dir_ = *dir;
    const bool png = preview_kind(file_) == PreviewKind::kPng;
    std::vector<std::string> args = {gs_, "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE"};
    if (png) {
      args.insert(args.end(), {"-sDEVICE=png16m", kPngResolution, "-dTextAlphaBits=4",
                               "-dGraphicsAlphaBits=4", output_file_argument(dir_, "page-%d.png")});
    } else {
      args.insert(args.end(), {"-sDEVICE=pdfwrite", output_file_argument(dir_, "preview.pdf")});
    }
    for (std::size_t i = 0; i < documents.size(); ++i) {
      const fs::path path = dir_ / ("document-" + std::to_string(i + 1) + ".ps");
      std::ofstream out(path, std::ios::binary);
      // Each document on a sheet of its own page size, not on Ghostscript's paper.
      if (const std::optional<SheetSize> sheet = document_sheet(documents[i])) {
        out << sheet_request(*sheet);
      }
      out << documents[i];
      out.close();
      if (!out)
        return fail("cannot write the documents for Ghostscript in " + host::quoted(dir_.string()));
      args.push_back(path.string());
    }
    const GsRun run = run_ghostscript(args);
    print_report_lines(report_, kPrefix, run.messages);
    if (!child_succeeded(run.status)) {
      return fail("Ghostscript " + describe_child_end(run.status) + "; " + host::quoted(file_) +
                  " was not made");
    }
    return png ? place_pages() : place(dir_ / "preview.pdf", file_);
  }

 private:
  bool fail(const std::string& reason) {
    report_ << kPrefix << reason << '\n' << std::flush;
    return false;
  }

  bool place(const fs::path& made, const std::string& name) {
    if (const std::optional<std::string> error = move_file(made, name)) {
      return fail("the preview " + *error);
    }
    return true;
  }

  bool place_pages() {
    int pages = 0;
    std::error_code error;
    while (fs::exists(page_path(pages + 1), error)) ++pages;
    if (pages == 0) {
      return fail("the documents of the run show no page; " + host::quoted(file_) +
                  " was not made");
    }
    if (!preview_page_name(file_, 1)) {
      if (!place(page_path(1), file_)) return false;
      if (pages > 1) {
        report_ << kPrefix << host::quoted(file_) << " shows page 1 of " << pages
                << "; a name with %d (such as page-%d.png) makes every page\n"
                << std::flush;
      }
      return true;
    }
    for (int page = 1; page <= pages; ++page) {
      if (!place(page_path(page), *preview_page_name(file_, page))) return false;
    }
    return true;
  }

  fs::path page_path(int page) const { return dir_ / ("page-" + std::to_string(page) + ".png"); }

  const std::string& gs_;
  const std::string& file_;
  std::ostream& report_;
  fs::path dir_;
};

}  // namespace

std::optional<PreviewKind> preview_kind(std::string_view file) {
  // A name that is only the extension, or a directory, is no file name.
  if (file.size() <= 4 || file[file.size() - 5] == '/') return std::nullopt;
  if (ends_with_folded(file, ".pdf")) return PreviewKind::kPdf;
  if (ends_with_folded(file, ".png")) return PreviewKind::kPng;
  return std::nullopt;
}

std::optional<std::string> preview_page_name(std::string_view file, int page) {
  const std::optional<PagePattern> pattern = find_page_pattern(file);
  if (!pattern) return std::nullopt;
  std::string number = std::to_string(page);
  if (number.size() < static_cast<std::size_t>(pattern->width)) {
    number.insert(0, static_cast<std::size_t>(pattern->width) - number.size(),
                  pattern->zeros ? '0' : ' ');
  }
  std::string name(file);
  name.replace(pattern->at, pattern->length, number);
  return name;
}

std::string find_ghostscript() { return find_in_path("gs"); }

bool make_preview(const std::string& gs, const std::vector<std::string>& documents,
                  const std::string& file, std::ostream& report) {
  Preview preview(gs, file, report);
  return preview.make(documents);
}

}  // namespace psdrv::host
