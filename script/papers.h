// The papers a user names, and the page words of the open call each gives:
// the papers of the driver's page-size table by their index, and the other
// common sizes as custom pages (index 255 with the width and height in
// hundredths of an inch, int_in[101] and [102]). The call script's page=
// reads them, --help lists them, and any other host that takes a paper by
// name (a print filter's --page NAME|WxH) finds it here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace psdrv::script {

// The words of the open call that choose the page.
struct PageWords {
  std::uint8_t page = 0;   // the high byte of int_in[11]: an index, or kOpenCustomPage
  std::int16_t width = 0;  // with kOpenCustomPage, int_in[101] and [102], in
  std::int16_t height = 0; // hundredths of an inch
  bool operator==(const PageWords&) const = default;
};

struct Paper {
  std::string_view name;  // lower case; matched in any case
  std::string_view size;  // as a user knows it: "210 x 297 mm"
  PageWords words;
};

// Every paper, in the order --help lists them.
std::span<const Paper> papers();

// The paper of a name in any case ("A4", "Letter"), or null.
const Paper* find_paper(std::string_view name);

// A page as page= gives it: a paper's name in any case, a page-size index
// from 0 to 59, or WIDTHxHEIGHT in hundredths of an inch (each 1 to
// 10922). Empty, with the message in error, for anything else.
std::optional<PageWords> read_page_words(std::string_view value, std::string& error);

// The papers' names, "letter, legal, ... or envmonarch".
std::string paper_names();

// The papers with their sizes in two columns, each line led by indent,
// for --help.
std::string paper_table(std::string_view indent);

}  // namespace psdrv::script
