// Ghostscript renders into a directory of its own, which is removed at the
// end; only then are the pictures moved to the names the user gave, so that
// a failed preview leaves nothing half made, and no name reaches Ghostscript.
// Each document has a Ghostscript of its own, whose temporary directory is
// a folder of that directory; it tells the pages it made in a last line of
// its messages.
#include "preview.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "platform/linux/child_process.h"
#include "platform/linux/document_sheet.h"
#include "platform/linux/temp_files.h"
#include "quoted.h"
#include "report_lines.h"


namespace psdrv::host {
namespace {

namespace fs = std::filesystem;

constexpr char kPrefix[] = "psdrv: preview: ";
constexpr char kPngResolution[] = "-r100";
// What is kept of Ghostscript's messages; the rest is counted.
constexpr std::size_t kMaxMessages = 64 * 1024;
// How often a Ghostscript's messages are looked at for the user's interrupt.
constexpr int kInterruptLookMilliseconds = 50;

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
  const std::string dir = make_temp_directory("psdrv-preview-");
  if (dir.empty()) return std::nullopt;
  return fs::path(dir);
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
  bool interrupted = false;  // ended at the user's interrupt
  std::string messages;
};

// The line by which a document's Ghostscript tells how many pages it made,
// after the document (a document that quits never gets there).
constexpr char kPageCountMark[] = "%%psdrv-pages: ";

// Runs gs with its standard output and error read into messages; its
// standard input is /dev/null, its temporary directory temp_dir. The user's
// interrupt ends it at once.
GsRun run_ghostscript(const std::vector<std::string>& args, const std::string& temp_dir,
                      const std::function<bool()>& interrupted) {
  GsRun run;
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  const std::vector<std::string> environment = environment_with_temp_directory(temp_dir);
  std::vector<const char*> envp;
  for (const std::string& entry : environment) envp.push_back(entry.c_str());
  envp.push_back(nullptr);
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  int fds[2];
  if (in < 0 || pipe2(fds, O_CLOEXEC) != 0) {
    if (in >= 0) ::close(in);
    run.messages = "cannot start Ghostscript: " + std::string(std::strerror(errno)) + "\n";
    return run;
  }
  ChildOptions options;
  options.own_group = true;
  options.environment = envp.data();
  const pid_t pid = spawn_child(argv.data(), in, fds[1], fds[1], options);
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
    if (interrupted && interrupted()) {
      run.interrupted = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, kInterruptLookMilliseconds) <= 0) continue;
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
  run.status = run.interrupted ? end_child_group(pid) : wait_child(pid);
  return run;
}

// Takes the page count line out of a document's messages: the count, or -1
// when the document never got that far.
int take_page_count(std::string& messages) {
  const std::size_t at = messages.rfind(kPageCountMark);
  if (at == std::string::npos || (at != 0 && messages[at - 1] != '\n')) return -1;
  const std::size_t end = std::min(messages.find('\n', at), messages.size());
  const std::string digits =
      messages.substr(at + sizeof kPageCountMark - 1, end - at - (sizeof kPageCountMark - 1));
  messages.erase(at, std::min(end + 1, messages.size()) - at);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoi(digits);
}

// Where Ghostscript's error handler says the file stood when an error
// stopped it: the bytes it had read of the file; empty when it says
// nothing of it.
std::optional<std::uint64_t> error_file_position(std::string_view messages) {
  constexpr std::string_view kMark = "Current file position is ";
  const std::size_t at = messages.rfind(kMark);
  if (at == std::string_view::npos) return std::nullopt;
  std::uint64_t position = 0;
  std::size_t digits = 0;
  for (std::size_t i = at + kMark.size(); i < messages.size() && digits < 19; ++i, ++digits) {
    const char c = messages[i];
    if (c < '0' || c > '9') break;
    position = position * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (digits == 0) return std::nullopt;
  return position;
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
  Preview(const PreviewRun& run, const std::string& file, std::ostream& report)
      : run_(run), file_(file), report_(report) {}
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
    // Each document in a Ghostscript of its own.
    std::vector<fs::path> made;  // PNG pages, or the PDFs of documents with pages
    for (std::size_t i = 0; i < documents.size(); ++i) {
      const std::string number = std::to_string(i + 1);
      const fs::path path = dir_ / ("document-" + number + ".ps");
      std::ofstream out(path, std::ios::binary);
      // Each document on a sheet of its own page size, not on Ghostscript's paper.
      std::uint64_t before_document = 0;  // the bytes of the file before the document's
      if (const std::optional<SheetSize> sheet = document_sheet(documents[i])) {
        const std::string request = sheet_request(*sheet);
        out << request;
        before_document = request.size();
      }
      out << documents[i];
      out.close();
      if (!out)
        return fail("cannot write the documents for Ghostscript in " + host::quoted(dir_.string()));
      const std::string output = png ? "document-" + number + "-page-%d.png" : "document-" + number + ".pdf";
      std::vector<std::string> args = base_args();
      if (png) {
        args.insert(args.end(), {"-sDEVICE=png16m", kPngResolution, "-dTextAlphaBits=4",
                                 "-dGraphicsAlphaBits=4"});
      } else {
        args.push_back("-sDEVICE=pdfwrite");
      }
      args.insert(args.end(), {output_file_argument(dir_, output.c_str()), "-c", ".locksafe", "-f",
                               path.string(), "-c",
                               std::string("(") + kPageCountMark +
                                   ") print currentpagedevice /PageCount get = flush"});
      int pages = 0;
      // The error's position is the byte after the one Ghostscript had
      // read last: after the token that failed and the blank that ended it.
      const auto trace = [&](std::string_view messages) -> std::string {
        const std::optional<std::uint64_t> position = error_file_position(messages);
        if (!run_.trace || !position || *position <= before_document) return {};
        return run_.trace(i, *position - before_document - 1);
      };
      if (!render(args, "document-" + number, pages, trace)) return false;
      if (png) {
        for (int page = 1; fs::exists(dir_ / ("document-" + number + "-page-" + std::to_string(page) + ".png")); ++page) {
          made.push_back(dir_ / ("document-" + number + "-page-" + std::to_string(page) + ".png"));
        }
      } else if (pages != 0) {
        // A document that showed no page makes none of the preview's (the
        // PDF writer would give it a blank one); one that quit may have.
        made.push_back(dir_ / output);
      }
    }
    if (made.empty()) {
      return fail("the documents of the run show no page; " + host::quoted(file_) + " was not made");
    }
    return png ? place_pages(made) : place_pdf(made);
  }

 private:
  std::vector<std::string> base_args() const {
    return {run_.gs, "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE"};
  }

  // Runs one Ghostscript, with a temporary directory of its own; false,
  // with the reason told, when it failed. pages: the count it told, -1 when
  // it told none.
  // trace: the line that says where an error of the document came from,
  // from Ghostscript's messages; printed after them.
  bool render(const std::vector<std::string>& args, const std::string& name, int& pages,
              const std::function<std::string(std::string_view)>& trace = {}) {
    const fs::path temp = dir_ / (name + "-tmp");
    std::error_code error;
    fs::create_directory(temp, error);
    if (error) return fail("cannot make a directory for Ghostscript's files");
    GsRun run = run_ghostscript(args, temp.string(), run_.interrupted);
    pages = take_page_count(run.messages);
    print_report_lines(report_, kPrefix, run.messages);
    if (run.interrupted) return fail("interrupted; " + host::quoted(file_) + " was not made");
    if (!child_succeeded(run.status)) {
      if (trace) {
        const std::string line = trace(run.messages);
        if (!line.empty()) report_ << line << '\n' << std::flush;
      }
      return fail("Ghostscript " + describe_child_end(run.status) + "; " + host::quoted(file_) +
                  " was not made");
    }
    return true;
  }

  bool fail(const std::string& reason) {
    report_ << kPrefix << reason << '\n' << std::flush;
    return false;
  }

  // Nothing is replaced when any name is a file the run wrote.
  bool names_free(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      if (run_.run_wrote && run_.run_wrote(name)) {
        return fail(host::quoted(name) + " is a file this run wrote; " + host::quoted(file_) +
                    " was not made (choose another name for the preview)");
      }
    }
    return true;
  }

  bool place(const fs::path& made, const std::string& name) {
    if (const std::optional<std::string> error = move_file(made, name)) {
      return fail("the preview " + *error);
    }
    return true;
  }

  bool place_pdf(const std::vector<fs::path>& documents) {
    if (!names_free({file_})) return false;
    if (documents.size() == 1) return place(documents.front(), file_);
    // The documents' PDFs put together, in order.
    std::vector<std::string> args = base_args();
    args.insert(args.end(), {"-sDEVICE=pdfwrite", output_file_argument(dir_, "preview.pdf")});
    for (const fs::path& document : documents) args.push_back(document.string());
    int pages = 0;
    if (!render(args, "preview", pages)) return false;
    return place(dir_ / "preview.pdf", file_);
  }

  bool place_pages(const std::vector<fs::path>& pages) {
    if (!preview_page_name(file_, 1)) {
      if (!names_free({file_}) || !place(pages.front(), file_)) return false;
      if (pages.size() > 1) {
        report_ << kPrefix << host::quoted(file_) << " shows page 1 of " << pages.size()
                << "; a name with %d (such as page-%d.png) makes every page\n"
                << std::flush;
      }
      return true;
    }
    std::vector<std::string> names;
    for (std::size_t page = 1; page <= pages.size(); ++page) {
      names.push_back(*preview_page_name(file_, static_cast<int>(page)));
    }
    if (!names_free(names)) return false;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      if (!place(pages[i], names[i])) return false;
    }
    return true;
  }

  const PreviewRun& run_;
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

bool make_preview(const PreviewRun& run, const std::vector<std::string>& documents,
                  const std::string& file, std::ostream& report) {
  Preview preview(run, file, report);
  return preview.make(documents);
}

}  // namespace psdrv::host
