/*
 * Holds failure reasons as text until they are taken: one slot where a newer output failure
 * replaces the older, and a capped list of read failures. The errno overloads make the text and
 * pass it on to the overload that stores it.
 */
#include "platform/linux/failure_notes.h"

#include <cstring>
#include <utility>

namespace psdrv {
namespace {

std::string joined(std::string_view path, std::string_view reason) {
  std::string text(path);
  text += ": ";
  text += reason;
  return text;
}

}  // namespace

void FailureNotes::output_failed(std::string_view path, int error) {
  // strerror may reuse its buffer, so the storing overload copies the text before this returns.
  output_failed(path, std::strerror(error));
}

void FailureNotes::output_failed(std::string_view path, std::string_view reason) {
  output_ = joined(path, reason);
}

void FailureNotes::read_failed(std::string_view name, std::string_view path, int error) {
  read_failed(name, path, std::strerror(error));
}

void FailureNotes::read_failed(std::string_view name, std::string_view path,
                               std::string_view reason) {
  if (reads_.size() >= kMaxReadFailures) return;
  reads_.push_back({std::string(name), std::string(path), std::string(reason)});
}

std::string FailureNotes::take_output_failure() { return std::exchange(output_, {}); }

std::vector<FailureNotes::ReadFailure> FailureNotes::take_read_failures() {
  return std::exchange(reads_, {});
}

void FailureNotes::clear() {
  output_.clear();
  reads_.clear();
}

}  // namespace psdrv
