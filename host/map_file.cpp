/*
 * Writes the document map to the standard output or to a named file, and returns the reason as
 * text when it cannot. For a named file, the checks that go by name come first, then the open,
 * then the check on the descriptor, and only after these is old content cut. The map text then
 * runs through a stream buffer that keeps the system's error number, which a plain stream would
 * lose, so that the message can tell it.
 */
#include "map_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <streambuf>
#include <system_error>

#include "map_text.h"
#include "quoted.h"

namespace psdrv::host {
namespace {

// A stream buffer that writes to a descriptor, remembering the first error.
class DescriptorBuffer final : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd) : fd_(fd) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }
  ~DescriptorBuffer() override { flush_buffer(); }
  DescriptorBuffer(const DescriptorBuffer&) = delete;
  DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

  int error() const { return error_; }

 protected:
  // After a flush the buffer is empty, so the character that did not fit has room. With eof there
  // is no character to store, and not_eof turns it into a value that means success.
  int_type overflow(int_type c) override {
    if (!flush_buffer()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return flush_buffer() ? 0 : -1; }

 private:
  // A write may take only part: if 4096 of 65536 bytes go out, the next turn offers the other
  // 61440. The first error stays, so later flushes write nothing and fail too.
  bool flush_buffer() {
    const char* at = pbase();
    while (at < pptr() && error_ == 0) {
      const ssize_t n = ::write(fd_, at, static_cast<std::size_t>(pptr() - at));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // A write of 0 bytes sets no errno; counting it as EIO keeps the loop from turning
        // forever.
        error_ = n < 0 ? errno : EIO;
        break;
      }
      at += n;
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return error_ == 0;
  }

  int fd_;
  int error_ = 0;
  std::array<char, 64 * 1024> buffer_{};
};

// Compares the files themselves, so links and other spellings match; a name that does not exist
// yet gives false.
bool same_file(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

}  // namespace

std::optional<std::string> write_map_file(const MapFile& file, const DocumentMap& map,
                                          std::ostream& standard_output) {
  if (file.name == "-") {
    if (!write_document_map(standard_output, map, file.script_name)) {
      return "cannot write the map to the standard output";
    }
    return std::nullopt;
  }
  const std::string shown = host::quoted(file.name);
  if (file.run_wrote && file.run_wrote(file.name)) {
    return shown + " is a file this run wrote; the map was not written (choose another name)";
  }
  if (file.script_path != "-" && same_file(file.name, file.script_path)) {
    return shown + " is the script; the map was not written (choose another name)";
  }
  // Opened without cutting it, so that a file the driver reads is refused
  // before anything of it is lost.
  const int fd = ::open(file.name.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return "cannot write the map to " + shown + ": " + std::strerror(errno);
  if (file.admit) {
    // A value from admit is a refusal; empty lets the file through.
    if (file.admit(fd)) {
      ::close(fd);
      return shown + " is a file the driver reads, or read in this run; the map was not "
                     "written (choose another name)";
    }
  }
  struct stat st {};
  // Devices and FIFOs have no length to cut, so they skip this.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0) {
    const std::string reason = std::strerror(errno);
    ::close(fd);
    return "cannot write the map to " + shown + ": " + reason;
  }
  int error = 0;
  bool written = false;
  {
    DescriptorBuffer buffer(fd);
    std::ostream out(&buffer);
    written = write_document_map(out, map, file.script_name);
    error = buffer.error();
  }
  const bool closed = ::close(fd) == 0;
  if (!written || error != 0 || !closed) {
    // The write's own error goes first; EIO stands in when the stream failed without one, and
    // errno is used when close failed.
    return "cannot write the map to " + shown + ": " +
           std::strerror(error != 0 ? error : closed ? EIO : errno);
  }
  return std::nullopt;
}

}  // namespace psdrv::host
