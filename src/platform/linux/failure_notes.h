// Why a file or device failed, as the system told the backend. The results
// the driver sees carry no reason (a handle of 0, a short count, a status
// byte), and the driver has no use for one; the backends note it here as the
// failure happens, and the host shows it beside the alert or the warning
// that the failure leads to. Every note names the host path and the reason,
// "nodir/OUT.PS: No such file or directory".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace psdrv {

class FailureNotes {
 public:
  // Read failures kept until the host looks; later ones are dropped.
  static constexpr std::size_t kMaxReadFailures = 8;

  // An output that could not be opened, created, written or closed; the
  // last one is kept. error is an errno value.
  void output_failed(std::string_view path, int error);
  void output_failed(std::string_view path, std::string_view reason);
  // A file that could not be opened for reading, by the name the driver
  // asked for.
  void read_failed(std::string_view name, std::string_view path, int error);
  void read_failed(std::string_view name, std::string_view path, std::string_view reason);

  struct ReadFailure {
    std::string name;    // the name the driver asked for
    std::string path;    // the host path it maps to; the name when it maps to none
    std::string reason;  // why it cannot be read
  };

  // The last output failure since the last take, "PATH: REASON", and forgets
  // it; empty when there was none.
  std::string take_output_failure();
  // The read failures since the last take, oldest first, and forgets them.
  std::vector<ReadFailure> take_read_failures();
  // Forgets everything noted.
  void clear();

 private:
  std::string output_;
  std::vector<ReadFailure> reads_;
};

}  // namespace psdrv
