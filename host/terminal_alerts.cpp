// Alerts on the terminal. The alert is printed on standard error; the
// question, when one is asked, goes to the terminal itself if it is one (so
// the user sees it even with standard error redirected), else to standard
// error as well.
#include "terminal_alerts.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "alert_text.h"

namespace psdrv::host {
namespace {

// An alert string longer than this is cut; the driver's own are at most 255.
constexpr std::size_t kMaxAlertString = 4096;
constexpr std::size_t kMaxAnswerLine = 256;

std::string describe(const AlertText& alert, int default_button) {
  std::ostringstream text;
  text << "psdrv: printer alert";
  if (!alert.icon.empty()) text << " (icon " << alert.icon << ")";
  text << ":\n";
  for (const std::string& line : alert.lines) text << "    " << line << '\n';
  for (std::size_t i = 0; i < alert.buttons.size(); ++i) {
    const int number = static_cast<int>(i + 1);
    text << "  [" << number << "] " << alert.buttons[i];
    if (number == default_button) text << "  (default)";
    text << '\n';
  }
  return text.str();
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// A button number typed by the user, or 0 when the text is not one of them.
int typed_button(std::string_view text, int buttons) {
  if (text.empty() || text.size() > 5) return 0;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= buttons ? value : 0;
}

}  // namespace

TerminalAlerts::TerminalAlerts(std::ostream& report, std::optional<std::int16_t> fixed_answer,
                               std::string terminal_path)
    : report_(report), fixed_answer_(fixed_answer), terminal_path_(std::move(terminal_path)) {}

TerminalAlerts::~TerminalAlerts() {
  if (terminal_fd_ >= 0) ::close(terminal_fd_);
}

void TerminalAlerts::show(AlertBlock& block) {
  if (block.int_out == nullptr) return;
  const std::int16_t default_button = block.int_in != nullptr ? block.int_in[0] : 1;
  std::string text;
  if (block.ptr_in != nullptr && block.ptr_in[0] != nullptr) {
    text.assign(block.ptr_in[0], strnlen(block.ptr_in[0], kMaxAlertString));
  }
  try {
    block.int_out[0] = answer(text, default_button);
  } catch (...) {
    // Nothing may leave through the driver; the first button is the safe
    // answer, since the driver reads only 2 as "try again".
    block.int_out[0] = 1;
  }
}

std::int16_t TerminalAlerts::answer(std::string_view alert_string, std::int16_t default_button) {
  const AlertText alert = parse_alert_string(alert_string);
  const int buttons = static_cast<int>(alert.buttons.size());
  const int chosen_default = default_button >= 1 && default_button <= buttons ? default_button : 1;
  const std::string shown = describe(alert, chosen_default);
  report_ << shown;

  if (fixed_answer_) {
    report_ << "psdrv: answering button " << *fixed_answer_ << " (--alert-answer)\n";
    report_.flush();
    return *fixed_answer_;
  }
  const std::string default_label = alert.buttons[static_cast<std::size_t>(chosen_default - 1)];
  if (interrupted()) {
    report_ << "psdrv: interrupted; answering the default button " << chosen_default << " ("
            << default_label << ")\n";
    report_.flush();
    return static_cast<std::int16_t>(chosen_default);
  }
  if (!open_terminal()) {
    report_ << "psdrv: no terminal to ask; answering the default button " << chosen_default << " ("
            << default_label << ")\n";
    report_.flush();
    return static_cast<std::int16_t>(chosen_default);
  }

  // When standard error is not the terminal, the user would not see the
  // alert: show it on the terminal as well.
  if (terminal_writable_ && !::isatty(STDERR_FILENO)) write_terminal(shown);
  report_.flush();
  const std::string prompt = "Choose a button (1-" + std::to_string(buttons) + ", Enter for " +
                             std::to_string(chosen_default) + "): ";
  while (true) {
    write_terminal(prompt);
    std::string line;
    if (!read_terminal_line(line)) {
      report_ << (interrupted() ? "\npsdrv: interrupted" : "\npsdrv: no answer from the terminal")
              << "; answering the default button " << chosen_default << " (" << default_label
              << ")\n";
      return static_cast<std::int16_t>(chosen_default);
    }
    const std::string_view typed = trim(line);
    if (typed.empty()) return static_cast<std::int16_t>(chosen_default);
    const int button = typed_button(typed, buttons);
    if (button != 0) return static_cast<std::int16_t>(button);
    write_terminal("Please answer with a button number from 1 to " + std::to_string(buttons) +
                   ".\n");
  }
}

bool TerminalAlerts::open_terminal() {
  if (terminal_tried_) return terminal_fd_ >= 0;
  terminal_tried_ = true;
  terminal_fd_ = ::open(terminal_path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal_fd_ >= 0) {
    terminal_writable_ = ::isatty(terminal_fd_) != 0;
    return true;
  }
  terminal_fd_ = ::open(terminal_path_.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  return terminal_fd_ >= 0;
}

bool TerminalAlerts::read_terminal_line(std::string& line) {
  line.clear();
  bool got_any = false;
  while (true) {
    char c = 0;
    const ssize_t n = ::read(terminal_fd_, &c, 1);
    if (n < 0 && errno == EINTR) {
      if (interrupted()) return false;
      continue;
    }
    if (n <= 0) return got_any;
    got_any = true;
    if (c == '\n') return true;
    if (line.size() < kMaxAnswerLine) line += c;
  }
}

void TerminalAlerts::write_terminal(std::string_view text) {
  if (!terminal_writable_) {
    report_ << text;
    report_.flush();
    return;
  }
  while (!text.empty()) {
    const ssize_t n = ::write(terminal_fd_, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace psdrv::host
