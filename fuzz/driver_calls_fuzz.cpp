// The stream of calls a host may send, open and close included, with real
// files: the Linux file services on a scratch directory (drive C a driver
// directory, D the outputs, E images and drawings), the file guard, and the
// simulated devices behind the serial and parallel ports, the memory, the
// clock, the alerts and the resident interpreter, whose faults the input
// chooses. Every opcode, escape and primitive, counts below, at and beyond
// the limits (call_stream.h). File names come from tables, so that no input
// can write outside the scratch directory.
//
// The driver must neither crash, hang nor read or write outside its
// buffers, and after the last call the output buffer is given back.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "call_stream.h"
#include "core/driver_header.h"
#include "fuzz_fixtures.h"
#include "fuzz_platform.h"
#include "platform/linux/file_guard.h"
#include "platform/linux/linux_dos_files.h"

namespace {

namespace fs = std::filesystem;
using psdrv::fuzz::CountMode;

constexpr std::size_t kMaxCallsPerInput = 64;

// The outputs an open may name: files on D, a directory that is not there,
// one that is read-only, the drive itself, devices, a FIFO without reader,
// a driver file, a link out of the drive, a path that climbs, a long name.
const char* const kOutputs[] = {
    "D:\\OUT.PS",       "D:\\OUT2.PS",       "D:\\NODIR\\OUT.PS", "D:\\RO\\OUT.PS", "D:\\",
    "NUL",              "LPT1",              "COM2.TXT",          "D:\\FIFO",       "C:\\PS2.PRE",
    "D:\\LINK.PS",      "D:\\..\\..\\UP.PS", "d:\\out.ps",        "",
    "D:\\ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJ.PS",
};
const char* const kImages[] = {
    "E:\\IMG0.IMG", "E:\\IMG1.IMG", "E:\\IMG2.IMG", "E:\\IMG3.IMG", "E:\\CUT.IMG", "E:\\NONE.IMG",
    "E:\\",         "NUL",          "COM1",         "D:\\OUT.PS",   "C:\\PS2.PRE",
    "E:\\ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKL.IMG",
};
const char* const kDrawings[] = {
    "E:\\DRAW.EPS", "E:\\ATEND.EPS", "E:\\BIN.EPS", "E:\\CREATOR.PS", "D:\\OUT.PS", "D:\\OUT2.PS",
    "E:\\NONE.EPS", "NUL",           "E:\\IMG0.IMG", "C:\\PS1.PRE",   "E:\\EMPTY.EPS",
};

template <std::size_t N>
const char* choose(const char* const (&names)[N], std::uint8_t choice) {
  return names[choice % N];
}

// A directory block a call may hand over instead of the driver's: a
// directory that is not there.
constexpr psdrv::DriverDirectoryBlock kNoDirectory[] = {2, '\\', 'N', 'O', 0};

struct Scratch {
  fs::path root;
  fs::path drivers[4];
  fs::path out;
  fs::path data;
};

Scratch scratch;

void write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
void write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  write(path, std::string(bytes.begin(), bytes.end()));
}

void copy_driver_files(const fs::path& to, bool error_strings) {
  fs::create_directories(to / "PSFONTS");
  // Stand-ins for the preamble, whose bytes the driver copies without
  // reading them: the shipped files would make every open copy 40 KB.
  write(to / "ps1.pre", "% the first preamble file\n");
  write(to / "ps2.pre", std::string("% the second, with an end-of-file mark: \x1a\n"));
  if (error_strings) fs::copy_file(fs::path(PSDRV_SOURCE_DRIVER_DIR) / "PRTRERR.STR", to / "PRTRERR.STR");
  write(to / "PSFONTS" / "FONTA.PFA", psdrv::fuzz::pfa_font("PsdrvA"));
  const std::string pfb = psdrv::fuzz::pfb_font("PsdrvB");
  write(to / "PSFONTS" / "FONTB.PFB", pfb);
  write(to / "PSFONTS" / "CUT.PFB", pfb.substr(0, pfb.size() / 2));
  write(to / "PSFONTS" / "INFO.PFI", "name(PsdrvInfo) file(FONTA) face(310) attributes(1)");
}

void make_scratch() {
  char pattern[] = "/tmp/psdrv-calls-fuzz-XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::abort();
  scratch.root = pattern;
  for (int i = 0; i < 4; ++i) scratch.drivers[i] = scratch.root / ("drv" + std::to_string(i));
  // The shipped configuration; fonts and their information files; the
  // other choices of the file; no configuration and no error strings.
  copy_driver_files(scratch.drivers[0], true);
  fs::copy_file(fs::path(PSDRV_SOURCE_DRIVER_DIR) / "POSTSCPT.CNF", scratch.drivers[0] / "POSTSCPT.CNF");
  copy_driver_files(scratch.drivers[1], true);
  write(scratch.drivers[1] / "POSTSCPT.CNF",
        "psfonts(c:\\PSFONTS)\npfi(1)\nfont(PsdrvA,300,,,DOWN:FONTA)\nfont(PsdrvB,301,B,PI,DOWN:FONTB)\n"
        "font(PsdrvCut,302,,,DOWN:CUT)\nfont(Helvetica Narrow,303,,,)\n");
  copy_driver_files(scratch.drivers[2], true);
  write(scratch.drivers[2] / "POSTSCPT.CNF",
        "imgtype(COMPACT)\ncoltype(COLOR)\neoftype(MAC)\nmargins(18 18 36 36)\n");
  copy_driver_files(scratch.drivers[3], false);

  scratch.out = scratch.root / "out";
  fs::create_directories(scratch.out / "RO");
  fs::permissions(scratch.out / "RO", fs::perms::owner_read | fs::perms::owner_exec);
  if (mkfifo((scratch.out / "FIFO").c_str(), 0600) != 0) std::abort();
  fs::create_symlink("/tmp", scratch.out / "LINK.PS");

  scratch.data = scratch.root / "data";
  fs::create_directories(scratch.data);
  write(scratch.data / "IMG0.IMG", psdrv::fuzz::picture_file(64, 40, 1));
  write(scratch.data / "IMG1.IMG", psdrv::fuzz::picture_file(33, 20, 4));
  write(scratch.data / "IMG2.IMG", psdrv::fuzz::picture_file(17, 9, 3));
  write(scratch.data / "IMG3.IMG", psdrv::fuzz::picture_file(12, 30, 8));
  const std::vector<std::uint8_t> whole = psdrv::fuzz::picture_file(64, 40, 1);
  write(scratch.data / "CUT.IMG", std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)));
  write(scratch.data / "DRAW.EPS", psdrv::fuzz::plain_drawing());
  write(scratch.data / "ATEND.EPS", psdrv::fuzz::atend_drawing());
  write(scratch.data / "BIN.EPS", psdrv::fuzz::binary_header_drawing());
  write(scratch.data / "CREATOR.PS", "%%Creator: YAX\n%%BoundingBox: 0 0 10 10\nshowpage\x04\n");
  write(scratch.data / "EMPTY.EPS", "");
  // Relative names land among the outputs.
  if (chdir(scratch.out.c_str()) != 0) std::abort();
}

void remove_scratch() {
  std::error_code error;
  fs::permissions(scratch.out / "RO", fs::perms::owner_all, fs::perm_options::add, error);
  fs::remove_all(scratch.root, error);
}

// Removes what an input wrote: every regular file among the outputs, and
// what an output name cut short made in a driver directory ("C:\PS2" of
// "C:\PS2.PRE").
void clear_outputs() {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(scratch.out, error)) {
    if (entry.is_regular_file(error) && !entry.is_symlink(error)) fs::remove(entry.path(), error);
  }
  for (const fs::path& driver : scratch.drivers) {
    for (const fs::directory_entry& entry : fs::directory_iterator(driver, error)) {
      const std::string name = entry.path().filename().string();
      const bool driver_file = name == "ps1.pre" || name == "ps2.pre" || name == "PRTRERR.STR" || name == "POSTSCPT.CNF";
      if (entry.is_regular_file(error) && !driver_file) fs::remove(entry.path(), error);
    }
  }
}

// The devices' faults, from the header of the input.
void set_faults(psdrv::fuzz::FuzzPlatform& p, psdrv::fuzz::InputReader& in) {
  const std::uint8_t devices = in.byte();
  p.memory.refuse = (devices & 0x01) != 0;
  p.serial.ready_after_polls = (devices & 0x02) != 0 ? -1 : (devices >> 4);
  p.serial.vanished = (devices & 0x04) != 0;
  p.interpreter.vector = (devices & 0x08) == 0;
  const std::uint8_t serial = in.byte();
  p.serial.send_timeouts = serial & 0x0F;
  switch (serial >> 4) {
    case 1: p.serial.incoming = {0x13, 0x41, 0x11}; break;  // XOFF, noise, XON
    case 2: p.serial.incoming = {0x13}; break;              // XOFF without XON
    case 3: p.serial.incoming = {0x42}; break;              // a byte that is no XOFF
    default: break;
  }
  for (int i = 0; i < 4; ++i) {
    const std::uint8_t status = in.byte();
    if (status != 0) p.parallel.script.push_back(status);
  }
  const std::uint8_t answers = in.byte();
  for (int i = 0; i < 4; ++i) p.alerts.answers.push_back(static_cast<std::int16_t>(1 + ((answers >> (2 * i)) & 3) % 3));
  const std::uint8_t interpreter = in.byte();
  if (interpreter != 0) p.interpreter.statuses = {static_cast<std::uint8_t>(interpreter | psdrv::kInterpReady)};
  p.interpreter.send_replies = {static_cast<std::uint8_t>(in.byte() & 0x1D)};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  make_scratch();
  std::atexit(remove_scratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  psdrv::fuzz::InputReader in(data, size);
  const std::uint8_t setup = in.byte();

  psdrv::FileGuard guard;
  psdrv::LinuxDosFiles files;
  files.set_guard(&guard);
  const fs::path& driver = scratch.drivers[setup & 3];
  files.map_drive('C', driver.c_str());
  files.map_drive('D', scratch.out.c_str());
  files.map_drive('E', scratch.data.c_str());
  files.set_printer_device(0, (scratch.out / "lpt1.out").c_str());
  files.set_serial_device(1, (scratch.out / "com2.out").c_str());
  for (const char* file : {"ps1.pre", "ps2.pre", "PRTRERR.STR", "POSTSCPT.CNF"}) {
    guard.protect((driver / file).c_str());
  }

  {
    psdrv::fuzz::FuzzPlatform p;
    set_faults(p, in);
    p.install_services({&files, &p.memory, &p.clock, &p.serial, &p.parallel, &p.alerts, &p.interpreter});
    psdrv::driver_header.port_index = static_cast<std::uint8_t>(((setup >> 2) & 7) % 7);

    psdrv::fuzz::DecodedCall call;
    std::int16_t int_out[45] = {};
    std::int16_t pts_out[12] = {};
    for (std::size_t n = 0; n < kMaxCallsPerInput && !in.empty(); ++n) {
      psdrv::fuzz::read_call(in, call);
      if (call.name_at >= 0) {
        const bool open = call.control[0] == 1;
        const bool image = call.control[0] == 5 && call.control[5] == 23;
        const char* name = open ? choose(kOutputs, call.name_choice)
                                : image ? choose(kImages, call.name_choice) : choose(kDrawings, call.name_choice);
        psdrv::fuzz::put_name(call, name);
      }
      const psdrv::ParamBlock block{call.control, call.int_in, call.pts_in, int_out, pts_out};
      psdrv::driver_entry(block, call.hands_directory ? 0 : 1,
                          call.other_directory ? kNoDirectory : psdrv::fuzz::kDriverDirectory);
    }
    // The host's last call, and what an unload does.
    psdrv::fuzz::FuzzCall close;
    close.control[0] = 2;
    close.make(0);
    p.uninstall();
    if (p.memory.outstanding() != 0) {
      std::fprintf(stderr, "driver calls fuzz: the output buffer was not given back\n");
      std::abort();
    }
  }
  clear_outputs();
  return 0;
}
