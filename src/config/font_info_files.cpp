// The font information files: every *.pfi file of the font directory
// defines one font from its keys name(, file(, face(, attributes( and
// encode(, found anywhere in its first 1024 bytes.
#include <cstring>

#include "config/file_services.h"
#include "config/font_request.h"
#include "config/font_table.h"
#include "core/driver_state.h"

namespace psdrv {
namespace {

struct Text {
  const std::uint8_t* data;
  std::size_t length;
};

const std::uint8_t* find_key(const Text& text, const char* key) {
  return mem_search(text.data, text.length, reinterpret_cast<const std::uint8_t*>(key),
                    std::strlen(key));
}

// The value of a key up to its ")". A value whose ")" lies beyond the bytes
// read ends with them: the name is taken as far as the file shows it.
bool find_text_value(const Text& text, const char* key, Text& value) {
  const std::uint8_t* start = find_key(text, key);
  if (start == nullptr) return false;
  const std::uint8_t* end = text.data + text.length;
  const void* close = std::memchr(start, ')', static_cast<std::size_t>(end - start));
  const std::uint8_t* stop = close != nullptr ? static_cast<const std::uint8_t*>(close) : end;
  value = {start, static_cast<std::size_t>(stop - start)};
  return true;
}

// The number after a key; 0 when the key is missing.
std::int16_t find_number_value(const Text& text, const char* key) {
  std::int16_t value = 0;
  const std::uint8_t* start = find_key(text, key);
  if (start != nullptr) parse_number(start, text.data + text.length, value);
  return value;
}

// Defines the font of the information file that the search has just found.
void read_font_info_file() {
  char path[kFontPathSize] = "";
  if (!str_append(path, sizeof path, state.font_dir) || !str_append(path, sizeof path, found_name())) {
    return;
  }
  const std::uint16_t handle = file_open(path);
  if (handle == 0) return;

  const std::uint16_t got = file_read(handle, state.file_buffer, kFontInfoReadSize);
  const Text text{state.file_buffer, got};
  Text name{};
  Text file{nullptr, 0};
  if (got != 0 && find_text_value(text, "name(", name)) {
    find_text_value(text, "file(", file);
    FontRequest request;
    request.name = name.data;
    request.name_length = name.length;
    request.names_file = true;
    request.file = file.data;
    request.file_length = file.length;
    request.face = find_number_value(text, "face(");
    request.style = find_number_value(text, "attributes(");
    request.encode = find_number_value(text, "encode(");
    if (request.face >= 1) {
      // define_font searches for the outline file, which would end this
      // directory search: its state lives in search_record, so keep a copy.
      std::uint8_t search[kSearchRecordSize];
      std::memcpy(search, state.search_record, sizeof search);
      submit_font_request(request);
      std::memcpy(state.search_record, search, sizeof search);
    }
  }
  file_close(handle);
}

}  // namespace

void read_font_info_files() {
  char pattern[kFontPathSize] = "";
  if (!str_append(pattern, sizeof pattern, state.font_dir) || !str_append(pattern, sizeof pattern, "*.pfi")) {
    return;
  }
  for (std::int16_t found = find_first(pattern); found != 0; found = find_next()) {
    read_font_info_file();
  }
}

}  // namespace psdrv
