// The page of psdrv's --page option and of the CUPS filter's media option:
// a value as the open call's page= field takes it (a paper name, a
// page-size index, or WIDTHxHEIGHT in hundredths of an inch), read by the
// call script's own reader of that field, so that the option and the field
// never differ.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace psdrv::host {

struct PageChoice {
  std::uint8_t index = 0;   // the page-size index of word [11]'s high byte
  std::int16_t width = 0;   // with the custom index: hundredths of an inch,
  std::int16_t height = 0;  // words [101] and [102]
};

struct PageReading {
  std::optional<PageChoice> page;
  std::string error;  // without page: why the value is none
};

// The page that `page=VALUE` of an open call gives.
PageReading read_page_choice(std::string_view value);

}  // namespace psdrv::host
