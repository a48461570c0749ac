// The alert service of the command-line host: it shows the driver's alert on
// standard error and answers it, with a fixed button (--alert-answer), with
// the user's choice read from the terminal, or, without a terminal, with the
// default button. Standard input is never read, since it may carry the script.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/alert_service.h"
#include "platform/interrupt_service.h"

namespace psdrv::host {

class TerminalAlerts final : public AlertService {
 public:
  // report: where alerts and notes go (standard error); fixed_answer: the
  // button of --alert-answer; terminal_path: where the user is asked.
  TerminalAlerts(std::ostream& report, std::optional<std::int16_t> fixed_answer,
                 std::string terminal_path = "/dev/tty");
  ~TerminalAlerts() override;
  TerminalAlerts(const TerminalAlerts&) = delete;
  TerminalAlerts& operator=(const TerminalAlerts&) = delete;

  // Called from inside the driver: never throws. A block without an int_out
  // array gets no answer.
  void show(AlertBlock& block) override;

  // The user's interrupt: once it has come, no question is asked, and one
  // being asked ends; the default button is the answer.
  void set_interrupts(InterruptService* interrupts) { interrupts_ = interrupts; }

  // Shows one alert string and returns the button chosen. A default button
  // outside the alert's buttons is taken as button 1, the one an alert
  // always has.
  std::int16_t answer(std::string_view alert_string, std::int16_t default_button);

 private:
  bool open_terminal();
  bool read_terminal_line(std::string& line);
  void write_terminal(std::string_view text);
  bool interrupted() const { return interrupts_ != nullptr && interrupts_->requested(); }

  std::ostream& report_;
  std::optional<std::int16_t> fixed_answer_;
  std::string terminal_path_;
  InterruptService* interrupts_ = nullptr;
  int terminal_fd_ = -1;
  bool terminal_tried_ = false;
  bool terminal_writable_ = false;  // a real terminal, opened for writing too
};

}  // namespace psdrv::host
