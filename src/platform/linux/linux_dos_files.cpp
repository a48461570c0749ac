// DOS file services on a POSIX file system.
//
// Handles are indexes into a fixed table, offset by 5 so that they never
// collide with DOS's standard handles and never read 0. Each entry keeps a
// descriptor for reading and one for writing; they are the same except for
// CON, which reads standard input and writes standard output.
//
// A file opened for reading must be a regular file: a device or a pipe
// could hand a reader bytes without end. An output that is a FIFO is opened
// for writing only, and one without reader cannot be opened. The shared
// FileGuard, when set, keeps every open from writing a file the driver
// reads and from reading an output that is open.
//
// Why an open, a write or a close failed goes to the shared FailureNotes,
// when set: the host shows it beside the alert or warning that follows.
//
// A directory search takes its names from the listing of the directory,
// which is read once and kept for as long as the directory stays as it was
// (see Listing); it keeps the matching files sorted by name (strcmp order,
// so results do not depend on the file system's order) in one of a few
// search slots, and puts the slot number, the slot's generation and the
// index of the next file into the reserved bytes of the DTA. find_next works only from those bytes: a DTA
// saved and restored around another search continues where it was saved,
// and a DTA whose slot has since been reused, or that never came from this
// object, finds nothing.
#include "platform/linux/linux_dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/limits.h"
#include "platform/dos_names.h"
#include "platform/linux/device_io.h"
#include "platform/linux/failure_notes.h"
#include "platform/linux/file_guard.h"

namespace psdrv {
namespace {

constexpr std::uint16_t kFirstHandle = 5;
constexpr unsigned kDriveCount = 26;
constexpr unsigned kPrinterDevices = 3;
constexpr unsigned kSerialDevices = 4;

// Reserved bytes of the DTA: a signature, the slot, its generation and the
// index of the next file to report.
constexpr std::uint8_t kDtaMagic0 = 'L';
constexpr std::uint8_t kDtaMagic1 = 'X';
constexpr unsigned kDtaSlotByte = 2;
constexpr unsigned kDtaGenerationOffset = 3;
constexpr unsigned kDtaNextOffset = 7;

// Generations are unique in the process, so a DTA filled by another
// LinuxDosFiles never matches a slot of this one. 0 marks a free slot.
std::atomic<std::uint32_t> next_generation{1};

std::uint32_t take_generation() {
  std::uint32_t g = next_generation.fetch_add(1);
  if (g == 0) g = next_generation.fetch_add(1);
  return g;
}

void put_u16(std::uint8_t* p, unsigned value) {
  p[0] = static_cast<std::uint8_t>(value & 0xFF);
  p[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void put_u32(std::uint8_t* p, std::uint32_t value) {
  for (unsigned i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t get_u32(const std::uint8_t* p) {
  std::uint32_t value = 0;
  for (unsigned i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(p[i]) << (8 * i);
  return value;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Reasons of our own for the failure notes.
constexpr char kDriverFileReason[] = "it is a file the driver reads or has read in this run";
constexpr char kStandardOutput[] = "the standard output";

bool has_drive(const char* name) {
  const char c = dos_upper(name[0]);
  return c >= 'A' && c <= 'Z' && name[1] == ':';
}

bool same_folded(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (dos_upper(*a) != dos_upper(*b)) return false;
  }
  return *a == *b;
}

// Copies text onto out at *length, keeping the NUL; false when it does not fit.
bool append(char* out, std::size_t limit, std::size_t* length, const char* text, std::size_t n) {
  if (*length + n + 1 > limit) return false;
  std::memcpy(out + *length, text, n);
  *length += n;
  out[*length] = '\0';
  return true;
}

// DOS devices, found by the last component of a name whatever its
// directory and extension.
enum class DeviceKind { kNone, kNull, kConsole, kPrinter, kSerial };
struct Device {
  DeviceKind kind = DeviceKind::kNone;
  unsigned index = 0;
};

Device device_of(const char* name) {
  const char* last = name;
  for (const char* p = name; *p != '\0'; ++p) {
    if (is_separator(*p) || *p == ':') last = p + 1;
  }
  char base[8]{};
  std::size_t n = 0;
  for (const char* p = last; *p != '\0' && *p != '.'; ++p) {
    if (n + 1 >= sizeof base) return {};
    base[n++] = dos_upper(*p);
  }
  struct Entry {
    const char* name;
    DeviceKind kind;
    unsigned index;
  };
  static constexpr Entry kDevices[] = {
      {"NUL", DeviceKind::kNull, 0},     {"CON", DeviceKind::kConsole, 0},
      {"PRN", DeviceKind::kPrinter, 0},  {"LPT1", DeviceKind::kPrinter, 0},
      {"LPT2", DeviceKind::kPrinter, 1}, {"LPT3", DeviceKind::kPrinter, 2},
      {"AUX", DeviceKind::kSerial, 0},   {"COM1", DeviceKind::kSerial, 0},
      {"COM2", DeviceKind::kSerial, 1},  {"COM3", DeviceKind::kSerial, 2},
      {"COM4", DeviceKind::kSerial, 3},
  };
  for (const Entry& e : kDevices) {
    if (std::strcmp(base, e.name) == 0) return {e.kind, e.index};
  }
  return {};
}

bool set_blocking(int fd) {
  const int status = fcntl(fd, F_GETFL);
  return status >= 0 && fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == 0;
}

bool same_time(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// DOS packs a time as hours:5 minutes:6 two-seconds:5 and a date as
// (year - 1980):7 month:4 day:5. Times outside 1980 to 2107 are clamped.
void pack_dos_time(std::time_t when, std::uint16_t* time, std::uint16_t* date) {
  std::tm t{};
  localtime_r(&when, &t);
  const int year = t.tm_year + 1900;
  if (year < 1980) {
    *time = 0;
    *date = (1 << 5) | 1;
    return;
  }
  if (year > 2107) {
    *time = static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29);
    *date = static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31);
    return;
  }
  *time = static_cast<std::uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
  *date = static_cast<std::uint16_t>(((year - 1980) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
}

}  // namespace

struct LinuxDosFiles::Impl {
  struct Handle {
    int read_fd = -1;
    int write_fd = -1;
    bool output = false;  // write_fd was admitted by the guard as an output
    std::string path;     // the host path of an output, for the notes of its failures
    bool existing_file = false;  // an output that is a regular file opened by its name
  };
  // Why the open in hand failed: the host path (the DOS name when there is
  // none) and the system's error, or a reason of our own.
  struct Failure {
    std::string path;
    std::string reason = "it cannot be opened";
  };
  struct Found {
    char name[kSearchNameMax + 1]{};
    std::uint8_t attributes = 0;
    std::uint16_t time = 0;
    std::uint16_t date = 0;
    std::uint32_t size = 0;
  };
  struct Search {
    std::uint32_t generation = 0;  // 0: free
    std::uint64_t last_used = 0;
    std::vector<Found> files;
  };
  // The 8.3 names of the last directory searched. A directory of thousands
  // of fonts is searched once per font, so it is read once and kept while
  // its identity and times stay the same. A listing taken within a second
  // of the directory's last change of entries is not kept, since a further
  // change in the same tick of the file system's clock would not move the
  // time. Every file this object creates or writes drops it too.
  struct Listing {
    std::string directory;
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    timespec changed{};
    bool valid = false;
    std::vector<std::string> names;
    std::unordered_multimap<std::string, std::size_t> by_fcb;  // exact look-ups
  };

  std::string drives[kDriveCount];
  std::string printers[kPrinterDevices];
  std::string serials[kSerialDevices];
  int console_output = 1;  // what writing CON writes: the standard output unless the host says
  Handle handles[kMaxHandles];
  Search searches[kSearchSlots];
  std::uint64_t use_clock = 0;
  Listing listing;
  unsigned long directory_reads = 0;
  unsigned long truncations = 0;
  FileGuard* guard = nullptr;
  FailureNotes* notes = nullptr;
  Failure failure;
  Device withheld;  // the last withheld device an open asked for
  // The last file that an output was appended to, and the bytes it held.
  std::string appended_path;
  std::int64_t appended_size = 0;

  Impl() {
    for (unsigned i = 0; i < kPrinterDevices; ++i) printers[i] = "/dev/lp" + std::to_string(i);
    for (unsigned i = 0; i < kSerialDevices; ++i) serials[i] = "/dev/ttyS" + std::to_string(i);
  }

  ~Impl() {
    for (Handle& h : handles) release(h);
  }

  void fail(const char* path, int error) { failure = {path, std::strerror(error)}; }
  void fail(const char* path, const char* reason) { failure = {path, reason}; }

  // The failure of an output, for the host.
  void note_output_failure(const std::string& path, int error) const {
    if (notes != nullptr) notes->output_failed(path, error);
  }
  // The failure of the open in hand, by the host path or else the DOS name.
  void note_open_failure(const char* name, bool output) const {
    if (notes == nullptr) return;
    const std::string path = failure.path.empty() ? std::string(name) : failure.path;
    if (output) {
      notes->output_failed(path, failure.reason);
    } else {
      notes->read_failed(name, path, failure.reason);
    }
  }

  // Opens a DOS name: a device name in any directory, whether or not that
  // directory exists; only the drive must be known.
  std::uint16_t open_named(const char* name, DosOpenMode mode, bool create) {
    failure = Failure{};
    if (!drive_is_known(name)) {
      failure.reason = std::string("drive ") + dos_upper(name[0]) + " is not mapped";
      return 0;
    }
    const Device d = device_of(name);
    if (d.kind != DeviceKind::kNone) return open_device(d, mode);
    return open_file(name, mode, create);
  }

  // Closes the descriptors of a handle; false when a close reports an error,
  // which is noted for an output.
  bool release(Handle& h) {
    bool ok = true;
    int error = 0;
    if (h.write_fd >= 0) {
      drain_output(h.write_fd);
      if (h.output && guard != nullptr) guard->release_writer(h.write_fd);
    }
    if (h.read_fd >= 0 && ::close(h.read_fd) != 0) {
      ok = false;
      error = errno;
    }
    if (h.write_fd >= 0 && h.write_fd != h.read_fd && ::close(h.write_fd) != 0) {
      ok = false;
      error = errno;
    }
    if (!ok && h.output) note_output_failure(h.path, error);
    h = Handle{};
    return ok;
  }

  Handle* handle_of(std::uint16_t handle) {
    if (handle < kFirstHandle) return nullptr;
    const std::size_t index = handle - kFirstHandle;
    if (index >= kMaxHandles || handles[index].read_fd < 0) return nullptr;
    return &handles[index];
  }

  // Files the descriptors under a free handle; closes them when none is free.
  std::uint16_t take_handle(int read_fd, int write_fd, bool output, const char* path) {
    for (std::size_t i = 0; i < kMaxHandles; ++i) {
      if (handles[i].read_fd < 0) {
        handles[i] = Handle{read_fd, write_fd, output, output ? path : ""};
        return static_cast<std::uint16_t>(i + kFirstHandle);
      }
    }
    Handle h{read_fd, write_fd, false, {}};
    release(h);
    fail(path, EMFILE);
    return 0;
  }

  bool admit_reader(int fd) const { return guard == nullptr || guard->admit_reader(fd); }
  bool admit_writer(int fd) const { return guard == nullptr || guard->admit_writer(fd); }

  // Appends one component to the host path in out, matching it without
  // regard to case when it does not exist as spelled. *is_link, when asked
  // for, tells whether the entry appended is a symbolic link.
  static bool append_component(char* out, std::size_t limit, std::size_t* length,
                               const char* component, std::size_t n, bool* is_link = nullptr) {
    if (is_link != nullptr) *is_link = false;
    const std::size_t start = *length;
    if (start > 0 && out[start - 1] != '/' && !append(out, limit, length, "/", 1)) return false;
    const std::size_t dir_length = *length;
    if (!append(out, limit, length, component, n)) return false;
    struct stat st {};
    if (lstat(out, &st) == 0) {
      if (is_link != nullptr) *is_link = S_ISLNK(st.st_mode);
      return true;
    }
    if ((n == 1 && component[0] == '.') || (n == 2 && component[0] == '.' && component[1] == '.')) {
      return true;
    }

    // Look for a spelling that differs only in case.
    char spelled[256];
    if (n >= sizeof spelled) return true;  // no directory entry can be that long
    std::memcpy(spelled, component, n);
    spelled[n] = '\0';
    out[dir_length] = '\0';
    DIR* dir = opendir(dir_length == 0 ? "." : out);
    char best[256] = "";
    if (dir != nullptr) {
      while (const dirent* entry = readdir(dir)) {
        if (!same_folded(entry->d_name, spelled)) continue;
        if (best[0] == '\0' || std::strcmp(entry->d_name, best) < 0) {
          const std::size_t name_length = strnlen(entry->d_name, sizeof best - 1);
          std::memcpy(best, entry->d_name, name_length);
          best[name_length] = '\0';
        }
      }
      closedir(dir);
    }
    *length = dir_length;
    out[dir_length] = '\0';
    // Nothing matched: keep the spelling, so that create() makes it so.
    const char* chosen = best[0] != '\0' ? best : spelled;
    if (!append(out, limit, length, chosen, std::strlen(chosen))) return false;
    if (is_link != nullptr && best[0] != '\0') *is_link = lstat(out, &st) == 0 && S_ISLNK(st.st_mode);
    return true;
  }

  // Maps the part of a DOS name after its drive letter under the drive's
  // root. Every component is resolved as the kernel would resolve it, links
  // included, so the path stays inside the root: ".." at the root stays
  // there, as in DOS, and a name whose link leads out of the drive (or to
  // nothing) is not found. Components that do not exist are kept as spelled.
  bool map_on_drive(const std::string& root, const char* rest, char* out, std::size_t limit) const {
    char real_root[PATH_MAX];
    if (realpath(root.c_str(), real_root) == nullptr) return false;
    std::size_t length = 0;
    const std::size_t root_length = std::strlen(real_root);
    if (!append(out, limit, &length, real_root, root_length)) return false;
    const auto inside = [&](const char* path) {
      if (root_length == 1) return true;  // the drive is the whole file system
      return std::strncmp(path, real_root, root_length) == 0 &&
             (path[root_length] == '\0' || path[root_length] == '/');
    };

    const char* p = rest;
    while (*p != '\0') {
      while (is_separator(*p)) ++p;
      const char* begin = p;
      while (*p != '\0' && !is_separator(*p)) ++p;
      if (p == begin) break;
      const std::size_t n = static_cast<std::size_t>(p - begin);
      if (n == 1 && begin[0] == '.') continue;
      if (n == 2 && begin[0] == '.' && begin[1] == '.') {
        // The path so far holds no link, so its parent is the lexical one.
        if (length == root_length) continue;
        std::size_t cut = length;
        while (cut > root_length && out[cut - 1] != '/') --cut;
        length = cut > root_length ? cut - 1 : root_length;
        out[length] = '\0';
        continue;
      }
      bool is_link = false;
      if (!append_component(out, limit, &length, begin, n, &is_link)) return false;
      if (!is_link) continue;
      char resolved[PATH_MAX];
      if (realpath(out, resolved) == nullptr || !inside(resolved)) return false;
      length = 0;
      if (!append(out, limit, &length, resolved, std::strlen(resolved))) return false;
    }
    return true;
  }

  // Maps a DOS name to a host path, file names only (no devices).
  bool map_path(const char* name, char* out, std::size_t limit) const {
    if (limit == 0) return false;
    out[0] = '\0';
    if (has_drive(name)) {
      const std::string& root = drives[dos_upper(name[0]) - 'A'];
      return !root.empty() && map_on_drive(root, name + 2, out, limit);
    }
    // A name without a drive is a host path, taken as it is spelled.
    std::size_t length = 0;
    if (is_separator(name[0]) && !append(out, limit, &length, "/", 1)) return false;
    const char* p = name;
    while (*p != '\0') {
      while (is_separator(*p)) ++p;
      const char* begin = p;
      while (*p != '\0' && !is_separator(*p)) ++p;
      if (p == begin) break;
      if (!append_component(out, limit, &length, begin, static_cast<std::size_t>(p - begin))) {
        return false;
      }
    }
    if (length == 0) return append(out, limit, &length, ".", 1);
    return true;
  }

  const std::string* device_path(const Device& d) const {
    switch (d.kind) {
      case DeviceKind::kPrinter:
        return &printers[d.index];
      case DeviceKind::kSerial:
        return &serials[d.index];
      default:
        return nullptr;
    }
  }

  bool drive_is_known(const char* name) const {
    return !has_drive(name) || !drives[dos_upper(name[0]) - 'A'].empty();
  }

  std::uint16_t open_console(DosOpenMode mode) {
    // Reading CON reads the keyboard, writing it writes the screen.
    const int read_fd = fcntl(0, F_DUPFD_CLOEXEC, 0);
    const int write_fd = fcntl(console_output, F_DUPFD_CLOEXEC, 0);
    const bool output = mode != kOpenRead;
    const bool opened = read_fd >= 0 && write_fd >= 0;
    if (!opened) fail(kStandardOutput, errno);
    const bool admitted = opened && (!output || admit_writer(write_fd));
    if (opened && !admitted) fail(kStandardOutput, kDriverFileReason);
    if (!admitted) {
      Handle h{read_fd, write_fd, false, {}};
      release(h);
      return 0;
    }
    return take_handle(read_fd, write_fd, output, kStandardOutput);
  }

  // The printer and serial devices are outputs: reading one would wait for
  // ever for a printer to speak. A tty is set raw, as the serial port is,
  // so that no byte of the document is changed on its way.
  std::uint16_t open_device(const Device& d, DosOpenMode mode) {
    if (d.kind == DeviceKind::kConsole) return open_console(mode);
    if (d.kind == DeviceKind::kNull) {
      const int access = mode == kOpenRead ? O_RDONLY : O_RDWR;
      const int fd = open_retrying("/dev/null", access | O_CLOEXEC);
      if (fd < 0) fail("/dev/null", errno);
      return fd < 0 ? 0 : take_handle(fd, fd, false, "/dev/null");
    }
    if (mode == kOpenRead) {
      fail("", "a printer or serial device cannot be read");
      return 0;
    }
    if (device_path(d)->empty()) {
      withheld = d;
      fail("", "the port's bytes go to a command");
      return 0;
    }
    // Opened without waiting, so that a printer that is off line or a line
    // without carrier does not hold the open; the writes then wait as
    // DOS's would.
    const char* path = device_path(d)->c_str();
    const int fd = open_output_device(path, mode == kOpenReadWrite);
    if (fd < 0) {
      fail_writer_open(path);
      return 0;
    }
    const bool admitted = admit_writer(fd);
    if (!admitted || !set_blocking(fd)) {
      if (admitted) {
        fail(path, errno);
        if (guard != nullptr) guard->release_writer(fd);
      } else {
        fail(path, kDriverFileReason);
      }
      Handle h{fd, fd, false, {}};
      release(h);
      return 0;
    }
    if (isatty(fd)) set_raw_keeping_speed(fd);
    return take_handle(fd, fd, true, path);
  }

  // A FIFO that no program reads cannot be opened for writing (ENXIO); the
  // system's words for that say nothing to the user.
  void fail_writer_open(const char* path) {
    const int error = errno;
    struct stat st {};
    if (error == ENXIO && ::stat(path, &st) == 0 && S_ISFIFO(st.st_mode)) {
      fail(path, "it is a FIFO that no program reads");
    } else {
      fail(path, error);
    }
  }

  // Only regular files are read. The open does not wait, so that a FIFO
  // without writer cannot hold it.
  std::uint16_t open_for_reading(const char* path) {
    const int fd = open_retrying(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      fail(path, errno);
      return 0;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !set_blocking(fd) || !admit_reader(fd)) {
      if (!S_ISREG(st.st_mode)) {
        fail(path, S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a regular file");
      } else {
        fail(path, "it is an output being written");
      }
      ::close(fd);
      return 0;
    }
    return take_handle(fd, fd, false, path);
  }

  // A FIFO is written only, and needs a reader. A file is cut by create()
  // only once the guard has let it be written, and only when it holds
  // something: ext4 takes a file cut to nothing and written again for a
  // replaced one and writes its data out at the close, in the closing
  // process, so that every document created would reach the disk inside
  // its job. A new file has nothing to cut.
  std::uint16_t open_for_writing(const char* path, DosOpenMode mode, bool create) {
    listing.valid = false;
    struct stat st {};
    int fd = -1;
    if (::stat(path, &st) == 0 && S_ISFIFO(st.st_mode)) {
      fd = open_output_device(path, false);
      if (fd < 0) {
        fail_writer_open(path);
      } else if (!set_blocking(fd)) {
        fail(path, errno);
        ::close(fd);
        fd = -1;
      }
    } else {
      const int access = mode == kOpenWrite && !create ? O_WRONLY : O_RDWR;
      fd = open_retrying(path, access | (create ? O_CREAT : 0) | O_CLOEXEC | O_NOCTTY);
      if (fd < 0) fail(path, errno);
    }
    if (fd < 0) return 0;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
      fail(path, "it is a directory");
      ::close(fd);
      return 0;
    }
    if (!admit_writer(fd)) {
      fail(path, kDriverFileReason);
      ::close(fd);
      return 0;
    }
    const bool cut = create && S_ISREG(st.st_mode) && st.st_size > 0;
    if (cut) ++truncations;
    if (cut && ftruncate(fd, 0) != 0) {
      fail(path, errno);
      Handle h{fd, fd, true, {}};
      h.output = false;
      if (guard != nullptr) guard->release_writer(fd);
      release(h);
      return 0;
    }
    const std::uint16_t handle = take_handle(fd, fd, true, path);
    if (handle != 0) handles[handle - kFirstHandle].existing_file = !create && S_ISREG(st.st_mode);
    return handle;
  }

  std::uint16_t open_file(const char* name, DosOpenMode mode, bool create) {
    char path[kMaxHostPath];
    if (!map_path(name, path, sizeof path)) {
      fail("", "the name leads nowhere on its drive (a link out of the drive, or a path too long)");
      return 0;
    }
    if (mode == kOpenRead && !create) return open_for_reading(path);
    return open_for_writing(path, mode, create);
  }

  // The names of the directory at host_dir, from the listing when it still
  // holds; false when the directory cannot be read.
  const std::vector<std::string>* names_of(const char* host_dir) {
    struct stat st {};
    if (::stat(host_dir, &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    if (listing.valid && listing.directory == host_dir && listing.device == st.st_dev &&
        listing.inode == st.st_ino && same_time(listing.modified, st.st_mtim) &&
        same_time(listing.changed, st.st_ctim)) {
      return &listing.names;
    }
    listing.valid = false;
    listing.names.clear();
    listing.by_fcb.clear();
    DIR* dir = opendir(host_dir);
    if (dir == nullptr) return nullptr;
    ++directory_reads;
    while (const dirent* entry = readdir(dir)) {
      if (!dos_name_is_8_3(entry->d_name)) continue;
      char fcb[kDosFcbNameSize];
      dos_fcb_name(entry->d_name, fcb);
      listing.by_fcb.emplace(std::string(fcb, sizeof fcb), listing.names.size());
      listing.names.emplace_back(entry->d_name);
    }
    closedir(dir);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    listing.directory = host_dir;
    listing.device = st.st_dev;
    listing.inode = st.st_ino;
    listing.modified = st.st_mtim;
    listing.changed = st.st_ctim;
    listing.valid = now.tv_sec > st.st_mtim.tv_sec + 1;
    return &listing.names;
  }

  // The least recently used slot, a free one first.
  std::size_t pick_slot() const {
    std::size_t best = 0;
    for (std::size_t i = 0; i < kSearchSlots; ++i) {
      if (searches[i].generation == 0) return i;
      if (searches[i].last_used < searches[best].last_used) best = i;
    }
    return best;
  }

  static void fill_dta(const Found& f, std::uint8_t* dta) {
    std::memset(dta + kDtaReservedSize, 0, kDtaSize - kDtaReservedSize);
    dta[kDtaAttributeOffset] = f.attributes;
    put_u16(dta + kDtaTimeOffset, f.time);
    put_u16(dta + kDtaDateOffset, f.date);
    put_u32(dta + kDtaSizeOffset, f.size);
    std::memcpy(dta + kDtaNameOffset, f.name, std::strlen(f.name) + 1);
  }

  // Reports the file at index next of the slot named in the DTA.
  bool report(std::size_t slot, std::uint32_t next, std::uint8_t* dta) {
    Search& s = searches[slot];
    if (next >= s.files.size()) return false;
    s.last_used = ++use_clock;
    fill_dta(s.files[next], dta);
    put_u32(dta + kDtaNextOffset, next + 1);
    return true;
  }
};

LinuxDosFiles::LinuxDosFiles() : impl_(new Impl) {}

LinuxDosFiles::~LinuxDosFiles() { delete impl_; }

bool LinuxDosFiles::map_drive(char letter, const char* host_directory) {
  const char c = dos_upper(letter);
  if (c < 'A' || c > 'Z' || host_directory == nullptr) return false;
  const std::size_t n = std::strlen(host_directory);
  if (n == 0 || n >= kMaxHostPath) return false;
  impl_->drives[c - 'A'] = host_directory;
  return true;
}

void LinuxDosFiles::unmap_drive(char letter) {
  const char c = dos_upper(letter);
  if (c >= 'A' && c <= 'Z') impl_->drives[c - 'A'].clear();
}

bool LinuxDosFiles::set_printer_device(unsigned index, const char* host_path) {
  if (index >= kPrinterDevices || host_path == nullptr) return false;
  const std::size_t n = std::strlen(host_path);
  if (n == 0 || n >= kMaxHostPath) return false;
  impl_->printers[index] = host_path;
  return true;
}

bool LinuxDosFiles::set_serial_device(unsigned index, const char* host_path) {
  if (index >= kSerialDevices || host_path == nullptr) return false;
  const std::size_t n = std::strlen(host_path);
  if (n == 0 || n >= kMaxHostPath) return false;
  impl_->serials[index] = host_path;
  return true;
}

void LinuxDosFiles::withhold_printer_device(unsigned index) {
  if (index < kPrinterDevices) impl_->printers[index].clear();
}

void LinuxDosFiles::withhold_serial_device(unsigned index) {
  if (index < kSerialDevices) impl_->serials[index].clear();
}

bool LinuxDosFiles::take_withheld_request(bool& printer, unsigned& index) {
  const Device d = impl_->withheld;
  impl_->withheld = Device{};
  if (d.kind == DeviceKind::kNone) return false;
  printer = d.kind == DeviceKind::kPrinter;
  index = d.index;
  return true;
}

bool LinuxDosFiles::take_append(std::string& path, std::int64_t& size) {
  if (impl_->appended_path.empty()) return false;
  path.swap(impl_->appended_path);
  impl_->appended_path.clear();
  size = impl_->appended_size;
  return true;
}

void LinuxDosFiles::set_guard(FileGuard* guard) { impl_->guard = guard; }

void LinuxDosFiles::set_failure_notes(FailureNotes* notes) { impl_->notes = notes; }
void LinuxDosFiles::set_console_output(int fd) { impl_->console_output = fd; }

unsigned long LinuxDosFiles::directory_reads() const { return impl_->directory_reads; }
unsigned long LinuxDosFiles::truncations() const { return impl_->truncations; }

// Devices map to their host device; CON shows as /dev/stdout, though open()
// duplicates the process's standard handles rather than opening that path.
bool LinuxDosFiles::host_path(const char* dos_name, char* out, std::size_t out_size) const {
  if (dos_name == nullptr || out == nullptr || out_size == 0) return false;
  if (!impl_->drive_is_known(dos_name)) return false;
  const Device d = device_of(dos_name);
  if (d.kind != DeviceKind::kNone) {
    const char* path = d.kind == DeviceKind::kNull      ? "/dev/null"
                       : d.kind == DeviceKind::kConsole ? "/dev/stdout"
                                                        : impl_->device_path(d)->c_str();
    std::size_t length = 0;
    return append(out, out_size, &length, path, std::strlen(path));
  }
  return impl_->map_path(dos_name, out, std::min(out_size, kMaxHostPath));
}

// An output that cannot be opened is created next, so only the failure of
// a reader's open is noted here, and that of the create.
std::uint16_t LinuxDosFiles::open(const char* name, DosOpenMode mode) {
  if (name == nullptr) return 0;
  if (mode != kOpenRead && mode != kOpenWrite && mode != kOpenReadWrite) return 0;
  const std::uint16_t handle = impl_->open_named(name, mode, false);
  if (handle == 0 && mode == kOpenRead) impl_->note_open_failure(name, false);
  return handle;
}

std::uint16_t LinuxDosFiles::create(const char* name) {
  if (name == nullptr) return 0;
  const std::uint16_t handle = impl_->open_named(name, kOpenReadWrite, true);
  if (handle == 0) impl_->note_open_failure(name, true);
  return handle;
}

std::int32_t LinuxDosFiles::read(std::uint16_t handle, std::uint8_t* buffer, std::uint16_t count) {
  Impl::Handle* h = impl_->handle_of(handle);
  if (h == nullptr || buffer == nullptr) return -1;
  ssize_t n = 0;
  do {
    n = ::read(h->read_fd, buffer, count);
  } while (n < 0 && errno == EINTR);
  return n < 0 ? -1 : static_cast<std::int32_t>(n);
}

// A DOS write to a disk is whole, so partial writes are continued; an error
// after some bytes went out reports those bytes, so the caller sees a short
// write. A write of 0 bytes does nothing (it does not truncate the file).
std::int32_t LinuxDosFiles::write(std::uint16_t handle, const std::uint8_t* data,
                                  std::uint16_t count) {
  Impl::Handle* h = impl_->handle_of(handle);
  if (h == nullptr || (data == nullptr && count > 0)) return -1;
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(h->write_fd, data + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (h->output) impl_->note_output_failure(h->path, n < 0 ? errno : ENOSPC);
      return done == 0 ? -1 : static_cast<std::int32_t>(done);
    }
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::int32_t>(done);
}

std::int64_t LinuxDosFiles::seek(std::uint16_t handle, std::int32_t offset, DosSeekMethod method) {
  Impl::Handle* h = impl_->handle_of(handle);
  if (h == nullptr) return -1;
  int whence = SEEK_SET;
  if (method == kSeekCurrent) {
    whence = SEEK_CUR;
  } else if (method == kSeekEnd) {
    whence = SEEK_END;
  } else if (method != kSeekStart) {
    return -1;
  }
  const off_t position = lseek(h->write_fd, offset, whence);
  if (position > 0 && h->existing_file && method == kSeekEnd && offset == 0) {
    impl_->appended_path = h->path;
    impl_->appended_size = position;
  }
  return position < 0 ? -1 : static_cast<std::int64_t>(position);
}

bool LinuxDosFiles::close(std::uint16_t handle) {
  Impl::Handle* h = impl_->handle_of(handle);
  return h != nullptr && impl_->release(*h);
}

// Only regular files with 8.3 names are found. A name beginning with a point
// counts as hidden and a file without the owner's write permission as
// read-only; either is found only when its bit is in the mask. The host
// keeps no archive or system bits, so none is reported.
bool LinuxDosFiles::find_first(const char* pattern, std::uint8_t attribute_mask,
                               std::uint8_t* dta) {
  if (dta == nullptr) return false;
  std::memset(dta, 0, kDtaSize);
  if (pattern == nullptr || !impl_->drive_is_known(pattern)) return false;

  // Split the pattern into its directory and its last component.
  const char* last = pattern;
  for (const char* p = pattern; *p != '\0'; ++p) {
    if (is_separator(*p) || (*p == ':' && p == pattern + 1)) last = p + 1;
  }
  char directory[kMaxHostPath];
  const std::size_t dir_chars = static_cast<std::size_t>(last - pattern);
  if (dir_chars >= sizeof directory) return false;
  std::memcpy(directory, pattern, dir_chars);
  directory[dir_chars] = '\0';
  char host_dir[kMaxHostPath];
  if (!impl_->map_path(directory, host_dir, sizeof host_dir)) return false;

  const std::vector<std::string>* names = impl_->names_of(host_dir);
  if (names == nullptr) return false;
  const int dir_fd = ::open(host_dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return false;
  std::vector<Impl::Found> files;
  const auto consider = [&](const std::string& name) {
    struct stat st {};
    if (fstatat(dir_fd, name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) return;
    Impl::Found f;
    if (name[0] == '.') f.attributes |= kAttrHidden;
    if ((st.st_mode & S_IWUSR) == 0) f.attributes |= kAttrReadOnly;
    if ((f.attributes & ~attribute_mask) != 0) return;
    std::memcpy(f.name, name.c_str(), name.size() + 1);
    pack_dos_time(st.st_mtime, &f.time, &f.date);
    f.size = static_cast<std::uint64_t>(st.st_size) > 0xFFFFFFFFu
                 ? 0xFFFFFFFFu
                 : static_cast<std::uint32_t>(st.st_size);
    files.push_back(f);
  };
  if (dos_has_wildcard(last)) {
    for (const std::string& name : *names) {
      if (dos_wildcard_match(last, name.c_str())) consider(name);
    }
  } else {
    // A name without wildcards is looked up, not searched for.
    char fcb[kDosFcbNameSize];
    dos_fcb_name(last, fcb);
    const auto [first, end] = impl_->listing.by_fcb.equal_range(std::string(fcb, sizeof fcb));
    for (auto it = first; it != end; ++it) consider((*names)[it->second]);
  }
  ::close(dir_fd);
  if (files.empty()) return false;
  std::sort(files.begin(), files.end(), [](const Impl::Found& a, const Impl::Found& b) {
    return std::strcmp(a.name, b.name) < 0;
  });

  const std::size_t slot = impl_->pick_slot();
  Impl::Search& s = impl_->searches[slot];
  s.generation = take_generation();
  s.files = std::move(files);
  dta[0] = kDtaMagic0;
  dta[1] = kDtaMagic1;
  dta[kDtaSlotByte] = static_cast<std::uint8_t>(slot);
  put_u32(dta + kDtaGenerationOffset, s.generation);
  return impl_->report(slot, 0, dta);
}

bool LinuxDosFiles::find_next(std::uint8_t* dta) {
  if (dta == nullptr || dta[0] != kDtaMagic0 || dta[1] != kDtaMagic1) return false;
  const std::size_t slot = dta[kDtaSlotByte];
  if (slot >= kSearchSlots) return false;
  const std::uint32_t generation = get_u32(dta + kDtaGenerationOffset);
  if (generation == 0 || impl_->searches[slot].generation != generation) return false;
  return impl_->report(slot, get_u32(dta + kDtaNextOffset), dta);
}

}  // namespace psdrv
