#include "reply_printer.h"

namespace psdrv::host {
namespace {

void append_list(std::string& line, std::span<const std::int16_t> words) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i != 0) line += ',';
    line += std::to_string(words[i]);
  }
}

}  // namespace

std::string format_reply(std::int16_t opcode, std::int16_t result, std::int16_t handle,
                         std::span<const std::int16_t> int_out,
                         std::span<const std::int16_t> pts_out_words) {
  std::string line = "reply ";
  line += std::to_string(opcode);
  line += " result=";
  line += std::to_string(result);
  line += " handle=";
  line += std::to_string(handle);
  line += " int=";
  append_list(line, int_out);
  line += " pts=";
  append_list(line, pts_out_words);
  return line;
}

}  // namespace psdrv::host
