#include "platform/linux/file_guard.h"

#include <sys/stat.h>

#include <algorithm>

namespace psdrv {

bool FileGuard::identity_of(int fd, Identity& identity) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  identity = {st.st_dev, st.st_ino};
  return true;
}

bool FileGuard::is_read(const Identity& identity) const {
  return std::find(read_.begin(), read_.end(), identity) != read_.end();
}

void FileGuard::protect(const char* host_path) {
  struct stat st {};
  if (host_path == nullptr || ::stat(host_path, &st) != 0 || !S_ISREG(st.st_mode)) return;
  const Identity identity{st.st_dev, st.st_ino};
  if (!is_read(identity)) read_.push_back(identity);
}

bool FileGuard::is_protected(const char* host_path) const {
  struct stat st {};
  if (host_path == nullptr || ::stat(host_path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return is_read({st.st_dev, st.st_ino});
}

bool FileGuard::admit_reader(int fd) {
  Identity identity;
  if (!identity_of(fd, identity)) return true;
  for (const Writer& writer : writers_) {
    if (writer.identity == identity) return false;
  }
  if (!is_read(identity)) read_.push_back(identity);
  return true;
}

bool FileGuard::admit_writer(int fd) {
  Identity identity;
  if (!identity_of(fd, identity)) return true;
  if (is_read(identity)) return false;
  writers_.push_back({fd, identity});
  if (std::find(written_.begin(), written_.end(), identity) == written_.end()) {
    written_.push_back(identity);
  }
  return true;
}

bool FileGuard::was_written(const char* host_path) const {
  struct stat st {};
  if (host_path == nullptr || ::stat(host_path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const Identity identity{st.st_dev, st.st_ino};
  return std::find(written_.begin(), written_.end(), identity) != written_.end();
}

void FileGuard::release_writer(int fd) {
  std::erase_if(writers_, [fd](const Writer& writer) { return writer.fd == fd; });
}

}  // namespace psdrv
