#include "call_overrides.h"

#include <algorithm>

#include "core/call_arrays.h"
#include "core/escape_dispatch.h"
#include "core/open_call.h"
#include "open_fields.h"
#include "output/output_state.h"

namespace psdrv::host {
namespace {

constexpr std::int16_t kOpcodeEscape = 5;
// The DOS name whose writes go to the run's output (LinuxDosFiles'
// console output), and the 0 word that ends it.
constexpr std::int16_t kOutputName[] = {'C', 'O', 'N', 0};

// The words of a call as the driver sees them: the listed ones, then 0 up
// to the count; afterwards the count is what is listed.
std::vector<std::int16_t>& words_of(ScriptCall& call, std::size_t at_least) {
  std::vector<std::int16_t>& words = call.int_in;
  words.resize(std::max<std::size_t>({words.size(), call.int_in_count(), at_least}), 0);
  call.int_count.reset();
  return words;
}

}  // namespace

OverriddenCalls::OverriddenCalls(CallSource& calls, const Options& options)
    : calls_(calls), to_output_(options.output.has_value()), page_(options.page) {
  if (options.landscape) settings_[setting_count_++] = {kEscOrientation, 1};
  if (options.copies) settings_[setting_count_++] = {kEscCopies, *options.copies};
  next_added_ = setting_count_;
}

bool OverriddenCalls::next(ScriptCall& call) {
  added_ = next_added_ < setting_count_;
  if (added_) {
    // On the open's line, for messages; the arrays keep their room.
    call.opcode = kOpcodeEscape;
    call.sub_function = settings_[next_added_].escape;
    call.int_in.assign(1, settings_[next_added_].value);
    call.pts_in.clear();
    call.int_count.reset();
    call.pts_count.reset();
    call.handle.reset();
    ++next_added_;
    return true;
  }
  if (!calls_.next(call)) return false;
  if (call.opcode == kOpcodeOpenWorkstation) {
    override_open(call);
    next_added_ = 0;
  } else if (setting_count_ != 0) {
    override_setting(call);
  }
  return true;
}

// The script's own escape 27 or 28 takes the value of the option, so that
// no later call of the document undoes it.
void OverriddenCalls::override_setting(ScriptCall& call) const {
  if (call.opcode != kOpcodeEscape) return;
  for (std::size_t i = 0; i < setting_count_; ++i) {
    if (call.sub_function == settings_[i].escape) words_of(call, 1)[0] = settings_[i].value;
  }
}

// An open call with fewer than 12 words takes the header's port and the
// letter page; it is given the words that say so, with the words that give
// the driver's defaults before them, as a named field would, and then the
// page and port that the options choose.
void OverriddenCalls::override_open(ScriptCall& call) const {
  if (!to_output_ && !page_) return;
  const std::size_t listed = std::max<std::size_t>(call.int_in.size(), call.int_in_count());
  std::vector<std::int16_t>& words = words_of(call, kOpenPageWord + 1);
  if (listed <= kOpenPageWord) {
    const auto first = static_cast<std::ptrdiff_t>(std::min(listed, script::kOpenStartWords.size()));
    std::copy(script::kOpenStartWords.begin() + first, script::kOpenStartWords.end(), words.begin() + first);
    words[kOpenPageWord] = static_cast<std::int16_t>(script::kDefaultPageIndex << 8 | kOpenHeaderPort);
  }
  const auto word = static_cast<std::uint16_t>(words[kOpenPageWord]);
  unsigned page = word >> 8;
  unsigned port = word & 0xFF;
  if (page_) page = page_->index;
  if (to_output_) port = kPortFile;
  words[kOpenPageWord] = static_cast<std::int16_t>(static_cast<std::uint16_t>(page << 8 | port));
  if (to_output_) {
    words_of(call, kOpenNameFirstWord + std::size(kOutputName));
    std::copy(std::begin(kOutputName), std::end(kOutputName), words.begin() + kOpenNameFirstWord);
  }
  if (page_ && page_->index == kOpenCustomPage) {
    words_of(call, kOpenCustomHeightWord + 1);
    words[kOpenCustomWidthWord] = page_->width;
    words[kOpenCustomHeightWord] = page_->height;
  }
}

}  // namespace psdrv::host
