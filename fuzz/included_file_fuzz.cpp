// Places an arbitrary file into a page with escape 30: random bytes,
// truncated and lying binary headers, sections and trailers past the file's
// end. The first bytes of the input choose the call; the rest is the file,
// optionally behind a binary header whose offset and length the input gives.
// The driver must neither hang nor read or write outside its buffers, and
// must close the file again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/driver_entry.h"
#include "fuzz_platform.h"

namespace {

constexpr std::size_t kChoiceBytes = 1 + 8 + 8;  // flags, rectangle, header offset and length
constexpr std::uint8_t kKeepProportions = 0x01;
constexpr std::uint8_t kClipOn = 0x02;
constexpr std::uint8_t kBinaryHeader = 0x04;
constexpr std::uint8_t kLandscape = 0x08;
const char* const kFileName = "C:\\PIC.EPS";

std::int16_t word_at(const std::uint8_t* p) {
  std::int16_t w = 0;
  std::memcpy(&w, p, 2);
  return w;
}

void call(std::int16_t opcode, std::int16_t sub_function, std::vector<std::int16_t> int_in,
          std::vector<std::int16_t> pts_in) {
  std::int16_t control[12] = {};
  control[0] = opcode;
  control[1] = static_cast<std::int16_t>(pts_in.size() / 2);
  control[3] = static_cast<std::int16_t>(int_in.size());
  control[5] = sub_function;
  std::vector<std::int16_t> int_out(45), pts_out(12);
  const psdrv::ParamBlock block{control, int_in.data(), pts_in.data(), int_out.data(), pts_out.data()};
  static const std::uint8_t directory[] = {2, 0};
  psdrv::driver_entry(block, opcode == 1 ? 0 : 1, directory);
}

std::vector<std::int16_t> words_of(const char* text) {
  std::vector<std::int16_t> words;
  for (const char* c = text; *c != '\0'; ++c) words.push_back(static_cast<std::int16_t>(*c));
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kChoiceBytes) return 0;
  const std::uint8_t flags = data[0];
  std::string file;
  if ((flags & kBinaryHeader) != 0) {
    file.assign("\xC5\xD0\xD3\xC6", 4);
    file.append(reinterpret_cast<const char*>(data + 9), 8);
  }
  file.append(reinterpret_cast<const char*>(data + kChoiceBytes), size - kChoiceBytes);

  psdrv::fuzz::FuzzPlatform platform;
  platform.files.add_file(kFileName, file);
  platform.install();

  std::vector<std::int16_t> open(12, 0);
  for (std::int16_t w : words_of("C:\\OUT.PS")) open.push_back(w);
  open.push_back(0);
  call(1, 0, open, {});
  if ((flags & kLandscape) != 0) call(5, 27, {1}, {});
  if ((flags & kClipOn) != 0) call(129, 0, {1}, {word_at(data + 5), word_at(data + 7), 2549, 3299});

  std::vector<std::int16_t> include = {1, static_cast<std::int16_t>(flags & kKeepProportions), 0};
  for (std::int16_t w : words_of(kFileName)) include.push_back(w);
  call(5, 30, include, {word_at(data + 1), word_at(data + 3), word_at(data + 5), word_at(data + 7)});

  // Only the output may still be open.
  if (psdrv::state.inc_handle != 0 || platform.files.open_handles() != 1) std::abort();
  call(2, 0, {}, {});
  return 0;
}
