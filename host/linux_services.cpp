#include "linux_services.h"

#include <system_error>

#include "core/driver_entry.h"
#include "core/driver_header.h"
#include "core/driver_state.h"
#include "output/out_byte.h"
#include "platform/linux/linux_clock.h"
#include "platform/linux/linux_dos_files.h"
#include "platform/linux/linux_memory.h"
#include "platform/linux/linux_parallel.h"
#include "platform/linux/linux_serial.h"
#include "platform/platform.h"

namespace psdrv::host {
namespace {

namespace fs = std::filesystem;

constexpr char kDriverDrive = 'C';
// Byte 0 the drive number (2 = C), then the directory: empty, the root.
constexpr DriverDirectoryBlock kDriverDirectoryBlock[] = {2, 0};

// The file that marks an install's driver directory.
constexpr char kMarkerFile[] = "PRTRERR.STR";

std::optional<std::string> port_device_error(bool set, const char* port, unsigned number,
                                             const std::string& device) {
  if (set) return std::nullopt;
  return port + std::to_string(number) + ": '" + device + "' cannot be used";
}

}  // namespace

struct LinuxServices::Backends {
  LinuxDosFiles files;
  LinuxMemory memory;
  LinuxClock clock;
  LinuxSerial serial;
  LinuxParallel parallel;
};

std::optional<std::string> absolute_directory(const std::string& path) {
  std::error_code error;
  if (!fs::is_directory(path, error)) return std::nullopt;
  std::string absolute = fs::absolute(path, error).string();
  if (error) return std::nullopt;
  return absolute;
}

std::optional<std::string> installed_driver_dir(const fs::path& anchor, std::string_view relative,
                                                const fs::path& configured) {
  if (anchor.empty()) return std::nullopt;
  const fs::path installed = anchor / relative;
  std::error_code error;
  if (!fs::is_regular_file(installed / kMarkerFile, error)) return std::nullopt;
  // The configured install directory when that is where we run from; the
  // one beside the program or library when the install tree has been moved.
  if (fs::equivalent(installed, configured, error)) return configured.string();
  return fs::weakly_canonical(installed, error).string();
}

LinuxServices::LinuxServices() : backends_(std::make_unique<Backends>()) {}

LinuxServices::~LinuxServices() {
  if (installed_) install_platform(Platform{});
}

std::optional<std::string> LinuxServices::map_driver_dir(const std::string& directory) {
  if (!backends_->files.map_drive(kDriverDrive, directory.c_str())) {
    return "the driver directory '" + directory + "' cannot be mapped (path too long)";
  }
  return std::nullopt;
}

std::optional<std::string> LinuxServices::map_drive(char letter, const std::string& directory) {
  const std::optional<std::string> absolute = absolute_directory(directory);
  if (!absolute) {
    return std::string("drive ") + letter + ": '" + directory + "' is not a directory";
  }
  if (!backends_->files.map_drive(letter, absolute->c_str())) {
    return std::string("drive ") + letter + ": '" + directory +
           "' cannot be mapped (path too long)";
  }
  return std::nullopt;
}

std::optional<std::string> LinuxServices::set_serial_device(unsigned number,
                                                            const std::string& device) {
  const bool set = number != 0 && backends_->files.set_serial_device(number - 1, device.c_str()) &&
                   backends_->serial.set_device(number - 1, device.c_str());
  return port_device_error(set, "COM", number, device);
}

std::optional<std::string> LinuxServices::set_parallel_device(unsigned number,
                                                              const std::string& device) {
  const bool set = number != 0 &&
                   backends_->files.set_printer_device(number - 1, device.c_str()) &&
                   backends_->parallel.set_device(number - 1, device.c_str());
  return port_device_error(set, "LPT", number, device);
}

void LinuxServices::load(std::uint8_t port_index, AlertService& alerts) {
  fresh_load();
  set_port_index(port_index);
  Platform services;
  services.files = &backends_->files;
  services.memory = &backends_->memory;
  services.clock = &backends_->clock;
  services.serial = &backends_->serial;
  services.parallel = &backends_->parallel;
  services.alerts = &alerts;
  install_platform(services);
  installed_ = true;
}

void LinuxServices::set_port_index(std::uint8_t port_index) {
  driver_header.port_index = port_index;
}

void LinuxServices::unload() {
  if (!installed_) return;
  close_open_channel();
  install_platform(Platform{});
  installed_ = false;
  fresh_load();
}

bool LinuxServices::output_off() const { return state.output_suppressed != 0; }

std::int16_t LinuxServices::call(const ParamBlock& block) const {
  return driver_entry(block, 0, kDriverDirectoryBlock);
}

}  // namespace psdrv::host
