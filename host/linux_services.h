// The Linux services of a loaded driver, set up the one way that both the
// psdrv command and the C API library use: drive C is the driver directory
// (every call hands over the driver-directory block "drive 2 (C), root
// directory", so the driver builds names like C:\PRTRERR.STR), further drive
// letters and the host devices of COMn and LPTn are what the host names, the
// resident interpreter is Ghostscript's library where it was built in, and
// the alerts go to the service the host hands over. No output may ever be
// one of the files the driver reads: the backends share one guard that
// knows them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/call_arrays.h"
#include "platform/alert_service.h"
#include "platform/linux/failure_notes.h"
#include "platform/interrupt_service.h"

namespace psdrv::host {

class DocumentMap;
class DocumentTap;

// The absolute form of path when it is a directory; empty when it is not one
// or cannot be made absolute.
std::optional<std::string> absolute_directory(const std::string& path);

// The directory of the running program (through /proc/self/exe, so also
// when it was started through a link); empty when it cannot be told.
std::filesystem::path executable_dir();

// The driver directory of an install, reached from `anchor` (the directory of
// the installed program or library) through `relative`; empty when the
// install holds no driver files there. The configured directory is returned
// as configured when the two are the same directory.
std::optional<std::string> installed_driver_dir(const std::filesystem::path& anchor,
                                                std::string_view relative,
                                                const std::filesystem::path& configured);

// The resident interpreter's worker program of an install, reached from
// `anchor` (the directory of the installed program or library) through
// `relative`; the one of the build tree, `built`, when the install holds
// none there.
std::string installed_worker(const std::filesystem::path& anchor, std::string_view relative,
                             const std::string& built);

// Empties device when it is a regular file, so that the printer a port
// stands for starts with an empty sheet; an error when it cannot be emptied.
std::optional<std::string> empty_port_file(const std::string& device);

class LinuxServices {
 public:
  LinuxServices();
  // Unloads: the services die with this object; the driver must not keep them.
  ~LinuxServices();
  LinuxServices(const LinuxServices&) = delete;
  LinuxServices& operator=(const LinuxServices&) = delete;

  // Each returns a usage error, and changes nothing the driver sees, when
  // the host's name cannot be used. They may be called before and after
  // load().
  //
  // The driver directory must hold a readable ps1.pre and ps2.pre, without
  // which every document prints only a notice; its files become ones no
  // output may be.
  std::optional<std::string> map_driver_dir(const std::string& directory);
  std::optional<std::string> map_drive(char letter, const std::string& directory);
  // COMn and LPTn, from 1: the same host device whether the driver reaches
  // it through the BIOS port or through the DOS device name. A driver file
  // cannot be a port device.
  std::optional<std::string> set_serial_device(unsigned number, const std::string& device);
  std::optional<std::string> set_parallel_device(unsigned number, const std::string& device);
  // Pipes the bytes of the port COMn or LPTn into a command run by
  // /bin/sh, such as the system's print spooler, instead; only the host's
  // own command line may name one. Each document that the port prints
  // starts the command afresh and ends it at its close; a command that
  // fails is an output failure (alert 9), told in a note. The DOS device
  // name COMn or LPTn then opens no device: no name in a call ever starts
  // a command.
  std::optional<std::string> set_serial_command(unsigned number, const std::string& command);
  std::optional<std::string> set_parallel_command(unsigned number, const std::string& command);

  // Sends every byte written to CON to the file at path instead of the
  // standard output; psdrv's --output makes every open call print on CON.
  // The file is made or emptied (a device or FIFO is written as it is; a
  // FIFO needs a reader). A usage error when it is one of the driver's files
  // or cannot be opened.
  std::optional<std::string> set_output_file(const std::string& path);

  // An output of the host's own (the call recorder's file), just opened:
  // refused, with the reason, when it is one of the driver's files;
  // otherwise the driver never reads it.
  std::optional<std::string> admit_output(int fd);

  // Where the services' own notes go (which port's command failed, and
  // why): standard error, for psdrv; none: they are not shown.
  void set_notes(std::ostream* notes);
  // The user's interrupt, which ends every wait of the driver and of the
  // backends (see platform/interrupt_service.h), from the next load() on;
  // null: none comes. It must outlive this object or the next load().
  void set_interrupts(InterruptService* interrupts);
  // From the next load() on, every byte the driver delivers also goes
  // through tap, which must outlive this object or the next load(); null:
  // no tap. (The document map takes them always.)
  void set_document_tap(DocumentTap* tap) { tap_ = tap; }

  // Puts Ghostscript with this device and output file behind port type 3
  // from the next load() on, its jobs run by the worker program `worker`
  // and ended after timeout_seconds of work (0: never); without it port
  // type 3 finds no interpreter. Does nothing when Ghostscript is not built
  // in.
  void use_ghostscript(const std::string& worker, const std::string& device,
                       const std::string& output_file, int timeout_seconds);
  // The interpreter's time limit from its next job on; false without an
  // interpreter.
  bool set_interpreter_timeout(int timeout_seconds);
  // Changes the interpreter behind port type 3 at once, also while the
  // services are installed: Ghostscript with this device and output file,
  // or none (ghostscript false), with the worker and time limit that
  // use_ghostscript() and set_interpreter_timeout() gave. An error, and nothing changed, while a
  // document is open on port type 3 or a job of the interpreter runs, for
  // Ghostscript where it is not built in, and while a document tap is set.
  // The text of an interpreter that goes goes with it: take it first.
  std::optional<std::string> change_interpreter(bool ghostscript, const std::string& device,
                                                const std::string& output_file);
  // What the interpreter wrote since the last call (its error text above
  // all); empty without an interpreter.
  std::string take_interpreter_text();

  // Puts the driver into its just-loaded state with the header's port index,
  // and installs these services with the given alert service, which must
  // outlive this object or the next load().
  void load(std::uint8_t port_index, AlertService& alerts);
  // The header's port index, which the next open workstation starts from.
  void set_port_index(std::uint8_t port_index);
  // Writes what is still buffered and closes the channel's device, without
  // a trailer, and ends the ports' commands: for a document the host never
  // closed.
  void close_channel();
  // Delivers what a document still open has written and closes its device
  // (no trailer), ends an interpreter job still running, uninstalls the
  // services and puts the driver back into its just-loaded state.
  void unload();

  // The host path that a DOS name maps to, as the driver's open would use
  // it; empty when it maps to none.
  std::optional<std::string> host_path(const std::string& dos_name) const;

  // True when an output failure has switched the output off since load().
  bool output_off() const;
  // True when the page in hand was drawn on and is not marked, so that the
  // next page end or close does not print it.
  bool page_drawn_unmarked() const;
  // True when the last include call asked to place a file placed it.
  bool last_include_placed() const;
  // The pages that page ends have shown in the document open or last closed.
  int pages_shown() const;
  // The files that the last call could not open for reading (the names the
  // driver asked for, with the host path and the reason), and forgets them.
  std::vector<FailureNotes::ReadFailure> take_read_failures();

  // Whether path names a file that the driver wrote since this object was
  // made (an output file, a port device that is a file, by any name or
  // link), or that the interpreter's jobs wrote (their output file, each
  // page's of a name with %d).
  bool wrote(const std::string& path) const;

  // One workstation call through the driver entry, with drive C as the
  // driver directory. A close workstation also ends the ports' commands,
  // which then print their document. The document map notes the call with
  // the host's tag (psdrv's script line).
  std::int16_t call(const ParamBlock& block, std::int32_t tag = 0);

  // The map of the documents since load(): which call wrote which bytes,
  // and where the interpreter's last error arose (document_map.h).
  DocumentMap& document_map();
  const DocumentMap& document_map() const;

 private:
  // Ends the commands that print through the ports: at a document's end
  // every one; after another call those that were lost during it, and every
  // one once the output is off. When one failed, the user is told with the
  // note and alert 9, and the output is switched off.
  void end_port_commands(bool document_end);
  // Prints what the services noted during a call (a DOS device name that
  // opens nothing, a document appended to an
  // existing file): before the alert it explains, or after the call.
  void print_notes();
  // Prints the path and the system's reason for the output failure that an
  // alert has just reported, when a backend noted one.
  void print_failure_reason();

  struct Backends;
  std::unique_ptr<Backends> backends_;
  std::ostream* notes_ = nullptr;
  DocumentTap* tap_ = nullptr;
  InterruptService* interrupts_ = nullptr;
  bool installed_ = false;
};

}  // namespace psdrv::host
