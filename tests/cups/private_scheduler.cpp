/*
 * Lays out a cupsd configuration in a fresh directory, runs cupsd on it as a child process and
 * drives it with the CUPS command-line programs, whose text output it parses. start() comes first:
 * it writes the files once, then launches cupsd, with another port if the first was taken. After
 * that dir_, port_ and pid_ are the shared state: clients use the socket under dir_, the job
 * listing uses port_, and stop() ends the process in pid_. A job goes from submit(), which yields
 * its id, to wait_for(), which polls jobs() until it has ended.
 */
#include "cups/private_scheduler.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <thread>

namespace psdrv::test {
namespace {

namespace fs = std::filesystem;

// Where Debian's cups package puts the scheduler's programs and data.
constexpr char kSystemServerBin[] = "/usr/lib/cups";
constexpr char kSystemDataDir[] = "/usr/share/cups";
// Limits one launch, not the whole of start(): a launch that runs out of time is not tried again.
constexpr int kStartSeconds = 30;
constexpr int kStopSeconds = 15;
constexpr int kPortTries = 5;

// The parts of the system's ServerBin that the scheduler takes as they are;
// filter/ is made anew, with links.
constexpr const char* kServerBinParts[] = {"backend", "cgi-bin", "daemon", "driver", "monitor", "notifier"};

// Get-Jobs for every job of a queue, one CSV row each.
constexpr char kJobsTest[] = R"({
  NAME "Get-Jobs"
  OPERATION Get-Jobs
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR keyword which-jobs all
  ATTR keyword requested-attributes job-id,job-state,job-printer-state-message
  STATUS successful-ok
  DISPLAY job-id
  DISPLAY job-state
  DISPLAY job-printer-state-message
}
)";

// A file that cannot be opened reads as empty text, so the log can be polled before cupsd has
// created it.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool write_text(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closed before good() is asked, so that a failure to flush the last bytes counts too.
  out.close();
  std::error_code error;
  // Set outright, because the mode a new file gets depends on the umask of the test program.
  fs::permissions(path, fs::perms(0644), error);
  return out.good() && !error;
}

// A directory that CUPS accepts and its user lp can enter: 0755, root's.
bool make_dir(const fs::path& path) {
  std::error_code error;
  fs::create_directories(path, error);
  if (error) return false;
  fs::permissions(path, fs::perms(0755), error);
  return !error;
}

std::string find_program(const std::string& name) {
  std::string path = getenv("PATH") != nullptr ? getenv("PATH") : "";
  // The sbin directories are searched last, since a PATH may leave them out and cupsd is usually
  // installed there.
  path += ":/usr/sbin:/sbin";
  std::stringstream dirs(path);
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (dir.empty()) continue;
    const fs::path candidate = fs::path(dir) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

// A port of 127.0.0.1 that nothing listens on now.
int free_port() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The port stays 0 in the address, which makes the kernel choose a free one; getsockname then
  // tells which. Nothing holds the port once the socket is closed, so another program may take it
  // before cupsd binds it, and start() has to allow for that.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  close(fd);
  return port;
}

bool accepts_connections(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

void pause_briefly() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

// The last lines of a log, for a message.
std::string tail_of(const std::string& text, std::size_t lines = 15) {
  std::size_t at = text.size();
  // The extra round is for the newline that ends the text. With lines = 1, "a\nb\n" is searched
  // twice: the first round finds the newline at 3, the second the one at 1, and "b\n" is returned.
  for (std::size_t n = 0; n <= lines && at != std::string::npos && at > 0; ++n) {
    at = text.rfind('\n', at - 1);
  }
  return at == std::string::npos ? text : text.substr(at + 1);
}

}  // namespace

std::optional<std::string> scheduler_missing() {
  if (geteuid() != 0) {
    return "the scheduler test needs root: cupsd runs the filters as its user lp, as a system's "
           "scheduler does";
  }
  for (const char* program : {"cupsd", "lp", "lpadmin", "lpstat", "ipptool"}) {
    if (find_program(program).empty()) {
      return std::string(program) + " is not installed (Debian's package cups)";
    }
  }
  for (const std::string& path : {std::string(kSystemServerBin) + "/filter/pstops",
                                 std::string(kSystemServerBin) + "/backend/ipp",
                                 std::string(kSystemDataDir) + "/drv/sample.drv"}) {
    if (!fs::exists(path)) return path + " is not installed (Debian's package cups)";
  }
  // The road through PDF, from cups-filters, which Debian's cups depends on.
  for (const std::string& path : {std::string(kSystemServerBin) + "/filter/gstopdf",
                                 std::string(kSystemServerBin) + "/filter/pdftopdf",
                                 std::string("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd")}) {
    if (!fs::exists(path)) return path + " is not installed (Debian's package cups-filters)";
  }
  return std::nullopt;
}

PrivateScheduler::PrivateScheduler(Config config) : config_(std::move(config)) {}

PrivateScheduler::~PrivateScheduler() {
  // cupsd has to be gone before its directory is, or it could still write there. remove_all
  // deletes the links under bin themselves and does not follow them into the system's directories.
  stop();
  if (!dir_.empty()) {
    std::error_code error;
    fs::remove_all(dir_, error);
  }
}

std::optional<std::string> PrivateScheduler::make_files() {
  char pattern[] = "/tmp/psdrv-cups-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return std::string("no directory in /tmp: ") + strerror(errno);
  dir_ = pattern;
  // The empty part stands for dir_ itself: mkdtemp makes it with mode 0700, which would keep the
  // user lp out of everything below.
  for (const char* part : {"", "conf", "spool", "logs", "cache", "state", "bin/filter", "run", "out"}) {
    if (!make_dir(dir_ / part)) return "cannot make " + (dir_ / part).string();
  }
  std::error_code error;
  for (const char* part : kServerBinParts) {
    const fs::path system = fs::path(kSystemServerBin) / part;
    if (fs::exists(system)) fs::create_directory_symlink(system, dir_ / "bin" / part, error);
    if (error) return "cannot link " + system.string() + ": " + error.message();
  }
  // Linked one by one into a real directory, so that the test's filter can be added beside the
  // system's.
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(kSystemServerBin) / "filter")) {
    fs::create_symlink(entry.path(), dir_ / "bin/filter" / entry.path().filename(), error);
    if (error) return "cannot link " + entry.path().string() + ": " + error.message();
  }
  // The path should be absolute, because a relative link target is resolved from bin/filter. A
  // filter named like one of the system's ends in an error, as the link already exists.
  if (!config_.filter.empty()) {
    fs::create_symlink(config_.filter, dir_ / "bin/filter" / config_.filter.filename(), error);
    if (error) return "cannot link " + config_.filter.string() + ": " + error.message();
  }
  for (const fs::path& file : config_.mime_files) {
    if (!write_text(dir_ / "conf" / file.filename(), read_text(file))) return "cannot copy " + file.string();
  }
  const std::string d = dir_.string();
  const std::string files =
      "ServerRoot " + d + "/conf\n"
      "ServerBin " + d + "/bin\n"
      "DataDir " + kSystemDataDir + "\n"
      "RequestRoot " + d + "/spool\n"
      "StateDir " + d + "/state\n"
      "CacheDir " + d + "/cache\n"
      "AccessLog " + d + "/logs/access_log\n"
      "ErrorLog " + d + "/logs/error_log\n"
      "PageLog " + d + "/logs/page_log\n"
      "FileDevice Yes\n"
      "User lp\n"
      "Group lp\n"
      "SystemGroup root\n"
      "LogFilePerm 0644\n";
  if (!write_text(dir_ / "conf/cups-files.conf", files) || !write_text(dir_ / "conf/jobs.test", kJobsTest)) {
    return "cannot write the configuration in " + d;
  }
  return std::nullopt;
}

// Call it once per object: a second call would point dir_ at a new directory, and the destructor
// removes only the one that dir_ names.
std::optional<std::string> PrivateScheduler::start() {
  if (const std::optional<std::string> error = make_files()) return config_.name + ": " + *error;
  std::string why;
  for (int attempt = 0; attempt < kPortTries; ++attempt) {
    const int port = free_port();
    if (port == 0) return config_.name + ": no free port on 127.0.0.1";
    const std::optional<std::string> error = start_on(port);
    if (!error) return std::nullopt;
    why = *error;
    // The text must match what start_on() returns for a port in use; any other failure would only
    // repeat itself on a new port.
    if (why != "port taken") break;
  }
  return config_.name + ": " + why;
}

std::optional<std::string> PrivateScheduler::start_on(int port) {
  const std::string d = dir_.string();
  // The debug level puts the "Started filter" lines in the log that the tests look for, and
  // MaxLogSize 0 turns log rotation off, so error_log() sees the whole log in one file. The open
  // policy lets lpadmin and the other clients work without a password.
  const std::string conf =
      "Listen 127.0.0.1:" + std::to_string(port) + "\n"
      "Listen " + d + "/run/cups.sock\n"
      "LogLevel debug\n"
      "MaxLogSize 0\n"
      "ErrorPolicy abort-job\n"
      "Browsing No\n"
      "BrowseLocalProtocols none\n"
      "WebInterface No\n"
      "DefaultAuthType None\n"
      "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
      "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n</Policy>\n";
  if (!write_text(dir_ / "conf/cupsd.conf", conf)) return "cannot write " + d + "/conf/cupsd.conf";
  std::error_code error;
  // A log left by an earlier attempt could hold the bind message searched for below and make this
  // port look taken.
  fs::remove(dir_ / "logs/error_log", error);

  // The paths are built before the fork, so the child has only system calls left to make before
  // cupsd replaces it.
  const std::string cupsd = find_program("cupsd");
  const std::string conf_path = d + "/conf/cupsd.conf";
  const std::string files_path = d + "/conf/cups-files.conf";
  const std::string out_path = d + "/logs/cupsd.out";
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) return std::string("cannot start cupsd: ") + strerror(errno);
  if (pid == 0) {
    // A session of its own, without a terminal, which ends with the test.
    setsid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the test program died before prctl took effect, no signal will come; the changed parent
    // shows it.
    if (getppid() != parent) _exit(127);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    // With -f cupsd stays in the foreground, so the process forked here remains the scheduler, and
    // pid_ stays its id.
    execl(cupsd.c_str(), "cupsd", "-f", "-c", conf_path.c_str(), "-s", files_path.c_str(),
          static_cast<char*>(nullptr));
    // _exit skips the exit handlers and stream buffers that the child copied from the test
    // program.
    _exit(127);
  }
  pid_ = pid;
  port_ = port;

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStartSeconds);
  const std::string taken = "Unable to bind socket for address 127.0.0.1:" + std::to_string(port);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    // This call reaps cupsd, so pid_ is cleared at once; its number may soon belong to another
    // process, which stop() must not signal.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return "cupsd ended at its start: " + read_text(out_path) + tail_of(error_log());
    }
    // Looked for before the readiness test, which could pass by mistake: the program that holds
    // the port would accept the connection, while lpstat reaches cupsd through the socket.
    if (error_log().find(taken) != std::string::npos) {
      stop();
      return "port taken";
    }
    // The tests run from cheap to costly, and lpstat starts only when the first two hold. The port
    // is tried separately because lpstat goes through the socket, whereas jobs() needs the port.
    if (fs::exists(dir_ / "run/cups.sock") && accepts_connections(port) &&
        client({"lpstat", "-r"}, 10).output.find("scheduler is running") != std::string::npos) {
      return std::nullopt;
    }
    pause_briefly();
  }
  stop();
  return "cupsd did not come up within " + std::to_string(kStartSeconds) + " s: " +
         tail_of(error_log());
}

void PrivateScheduler::stop() {
  // Besides allowing repeated calls, this guards the kill calls: with pid_ at -1, kill(pid_) would
  // signal every process that root may signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // Waited for without reaping it: while cupsd is not reaped, its process
  // group cannot be another's, and what it left running there can be ended.
  const auto ended = [this](int options) {
    // Zeroed because waitid with WNOHANG also returns 0 when the child is still running; si_pid
    // then stays 0 and differs from pid_.
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT | options) == 0 &&
           info.si_pid == pid_;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStopSeconds);
  bool gone = false;
  while (!(gone = ended(WNOHANG)) && std::chrono::steady_clock::now() < deadline) pause_briefly();
  if (!gone) {
    kill(pid_, SIGKILL);
    // Without WNOHANG this blocks until the kill has taken effect.
    ended(0);
  }
  // The negative number addresses the process group, whose id equals pid_ since the child called
  // setsid. Only after this is cupsd reaped, which frees the number.
  kill(-pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

ProcessResult PrivateScheduler::client(std::vector<std::string> args, int timeout_seconds) const {
  // env sets the variables for this one command, so two schedulers can be used side by side from
  // one test program. HOME keeps a user's own CUPS settings out, and LC_ALL=C keeps the messages
  // in the English that submit() and start_on() search for.
  args.insert(args.begin(), {"env", "CUPS_SERVER=" + (dir_ / "run/cups.sock").string(),
                             "HOME=" + dir_.string(), "LC_ALL=C"});
  return run_process(args, timeout_seconds);
}

int PrivateScheduler::submit(const std::vector<std::string>& lp_args, std::string& error) const {
  std::vector<std::string> args = {"lp"};
  args.insert(args.end(), lp_args.begin(), lp_args.end());
  const ProcessResult r = client(args);
  // "request id is QUEUE-N (1 file(s))", where QUEUE may hold dashes too
  const std::size_t at = r.output.find("request id is ");
  // 14 is the length of "request id is ". For "request id is psdrv-pdf-12 (1 file(s))" the space
  // is found at 26 and the last dash before it at 23, so atoi reads 12 and stops at the space. A
  // failed search passes npos on to the next step.
  const std::size_t end = at == std::string::npos ? at : r.output.find(' ', at + 14);
  const std::size_t dash = end == std::string::npos ? end : r.output.rfind('-', end);
  if (r.exit_status != 0 || dash == std::string::npos) {
    error = "lp failed: " + r.output;
    return 0;
  }
  return std::atoi(r.output.c_str() + dash + 1);
}

std::map<int, JobState> PrivateScheduler::jobs(const std::string& queue) const {
  const std::string uri = "ipp://127.0.0.1:" + std::to_string(port_) + "/printers/" + queue;
  // The columns follow the order of the DISPLAY lines in jobs.test. When ipptool fails, no rows
  // parse and the map comes back empty, which wait_for() takes as not ended yet.
  const ProcessResult r = client({"ipptool", "-c", uri, (dir_ / "conf/jobs.test").string()}, 30);
  std::map<int, JobState> found;
  std::stringstream rows(r.output);
  for (std::string row; std::getline(rows, row);) {
    const std::size_t first = row.find(',');
    const std::size_t second = first == std::string::npos ? first : row.find(',', first + 1);
    // Drops the heading row and other lines that do not begin with a job id.
    if (second == std::string::npos || row[0] < '0' || row[0] > '9') continue;
    // Only the first two commas divide the row, so a message may contain commas: 7,aborted,"a, b"
    // has them at 1 and 9, giving the state aborted and the message a, b once its quotes are
    // removed.
    JobState job{row.substr(first + 1, second - first - 1), row.substr(second + 1)};
    if (job.message.size() >= 2 && job.message.front() == '"' && job.message.back() == '"') {
      job.message = job.message.substr(1, job.message.size() - 2);
    }
    found[std::atoi(row.c_str())] = job;
  }
  return found;
}

// True means that the jobs ended, not that they printed; the caller reads the state from jobs().
// With no ids the first poll succeeds. The deadline is checked between polls, so a slow ipptool
// can carry the wait past it.
bool PrivateScheduler::wait_for(const std::string& queue, const std::vector<int>& ids,
                                int timeout_seconds) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    const std::map<int, JobState> now = jobs(queue);
    bool all_ended = true;
    for (const int id : ids) {
      const auto job = now.find(id);
      // An id that is not listed counts as still running. processing-stopped is among the ends
      // because a job whose filter failed rests there, and the wait would otherwise use up its
      // whole time.
      const bool ended = job != now.end() &&
                         (job->second.state == "completed" || job->second.state == "processing-stopped" ||
                          job->second.state == "aborted" || job->second.state == "canceled");
      all_ended = all_ended && ended;
    }
    if (all_ended) return true;
    pause_briefly();
  }
  return false;
}

std::string PrivateScheduler::error_log() const { return read_text(dir_ / "logs/error_log"); }

}  // namespace psdrv::test
