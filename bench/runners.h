// What the benchmarks run a workload through, and how they time it: the
// driver in this process through its entry, the calls kept in memory or
// written as a call script, the byte-sink limit, and whole programs.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "plane_picture.h"
#include "workloads.h"

namespace psdrv::bench {

// Seconds since an arbitrary start, from the monotonic clock.
double now_seconds();

// Writes the dirty pages of the file system of directory to disk, so that
// the next timed run does not pay for the writes of the one before.
void settle(const std::string& directory);

// A driver directory for the workload in work: the shipped preamble and
// error strings with the workload's settings file. Returns its path.
std::string workload_driver_dir(const std::string& work, Workload workload);

// The calls of a workload held in memory, so that a timed run makes only
// the driver's calls.
class CallList final : public CallSink {
 public:
  void call(std::int16_t opcode, std::int16_t sub_function, std::span<const std::int16_t> int_in,
            std::span<const std::int16_t> pts_in) override;
  void replay(CallSink& sink) const;

 private:
  struct Call {
    std::int16_t opcode;
    std::int16_t sub_function;
    std::uint32_t int_at, int_count, pts_at, pts_count;
  };
  std::vector<Call> calls_;
  std::vector<std::int16_t> words_;
};

// Writes each call as a line of a call script, as psdrv reads it.
class ScriptFile final : public CallSink {
 public:
  explicit ScriptFile(const std::string& path);
  ~ScriptFile() override;
  void call(std::int16_t opcode, std::int16_t sub_function, std::span<const std::int16_t> int_in,
            std::span<const std::int16_t> pts_in) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The driver loaded in this process with the Linux services, as psdrv
// loads it: drive C is driver_dir, drive E files_dir.
class EntryHost final : public CallSink {
 public:
  EntryHost(const std::string& driver_dir, const std::string& files_dir);
  ~EntryHost() override;
  void call(std::int16_t opcode, std::int16_t sub_function, std::span<const std::int16_t> int_in,
            std::span<const std::int16_t> pts_in) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The byte-sink limit: bytes written to a new file through the driver's
// own file service, in blocks of its output buffer's size. Returns seconds.
double write_blocks(const std::string& path, std::span<const std::uint8_t> bytes);
// The pixels of a picture as the hex loop takes them: the bytes of its one
// plane, or one grey sample a byte.
std::vector<std::uint8_t> picture_pixels(const encoder::PlanePicture& picture);
// The limit of the images: the pixels turned into hexadecimal by a plain
// loop and written the same way to a new file; two digits a byte of one
// plane, one a grey sample (4 bits). Returns seconds.
double hex_loop(const std::string& path, std::span<const std::uint8_t> pixels, bool samples);

// The end-to-end limit: what a host that only moved bytes would do for a
// job in one process. It reads the script in the blocks psdrv reads it in
// (64 KiB) and the input file, if any (the image file), in the driver's
// image blocks (511 bytes) through the file service, and writes document to
// a new file at path in blocks of the output buffer's size, the writes
// keeping pace with the reading of the script. Returns seconds.
double end_to_end_limit(const std::string& script, const std::string& input, const std::string& path,
                        std::span<const std::uint8_t> document);

// A program run to its end.
struct ProgramRun {
  double seconds = 0;      // wall time
  long peak_kbytes = 0;    // peak resident memory
  int status = -1;         // exit status, or -1 when it did not exit
};

// Runs argv in directory, its standard input and output on /dev/null. The
// program is started by a fresh copy of this one (see run_launcher), so
// that its peak memory is its own: a child forked straight from a large
// process would count that process's pages as well.
ProgramRun run_program(const std::vector<std::string>& argv, const std::string& directory);
// The launcher's side: "--run DIRECTORY PROGRAM ARGS...": runs the program
// and prints its seconds, peak kilobytes and status on standard output.
// Returns the exit status of the launcher.
int run_launcher(int argc, char** argv);

// Jobs: the same program started once in each of directories, its standard
// input and output on /dev/null.
struct JobsRun {
  double seconds = 0;      // wall time, from the first start to the last end
  bool all_succeeded = true;  // every job exited with status 0
};
// All started together, then waited for.
JobsRun run_together(const std::vector<std::string>& argv, const std::vector<std::string>& directories);
// One after another, each started when the one before has ended.
JobsRun run_in_turn(const std::vector<std::string>& argv, const std::vector<std::string>& directories);

// The reference job of the jobs section: a loop of arithmetic in
// registers, iterations long, that touches no memory and makes no system
// call, so that its jobs together show how much of the machine's processors
// a set of jobs can have at all. "--spin ITERATIONS" runs it.
int run_spin(int argc, char** argv);

// What else ran: the processor time that programs other than this one and
// its children took since the start, from the machine's busy time
// (/proc/stat) less this process's own and its waited-for children's.
class OtherLoad {
 public:
  OtherLoad();
  // The average number of cores the others kept busy since the start.
  double cores() const;
  // The load average of the last minute, as the system counts it.
  static double load_average();

 private:
  double start_ = 0, busy_ = 0, own_ = 0;
};

// A new directory under the system's temporary one, named from prefix,
// removed with everything in it when the object goes (for a static one, at
// the end of the program).
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& prefix);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::vector<std::uint8_t> read_bytes(const std::string& path);
std::uint64_t file_size(const std::string& path);

}  // namespace psdrv::bench
