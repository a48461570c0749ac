/*
 * Builds the texts that tell a user what the open call's named fields take, for error messages and
 * the list of calls. The choices come from the same tables and limits that the readers check
 * against, so a changed table changes the texts with it.
 */
#include "open_fields.h"

#include <initializer_list>

#include "core/page_sizes.h"
#include "papers.h"

namespace psdrv::script {
namespace {

// The texts one after the other. Built by appending: g++ 12 at -O3 warns
// falsely about "text" + std::string.
std::string joined(std::initializer_list<std::string_view> parts) {
  std::string text;
  // The parts may be views of temporaries such as std::to_string results; these live until the
  // call's full expression ends, and the copies made here outlast them.
  for (const std::string_view part : parts) text += part;
  return text;
}

std::string range_text(long min, long max) {
  return joined({std::to_string(min), " to ", std::to_string(max)});
}

}  // namespace

std::string value_choices(const AttributeField& field) {
  std::string text;
  for (std::size_t i = 0; i < field.values.size(); ++i) {
    // Only a list without a range behind it ends in " or "; otherwise the range comes last and
    // brings its own ", or ".
    const bool last = i + 1 == field.values.size() && field.min > field.max;
    if (i != 0) text += last ? " or " : ", ";
    text += field.values[i].name;
    // Without a range the numbers are not plain from the text, so each name shows its word:
    // "courier (1), helvetica (2) or times (14)".
    if (field.min > field.max) text += joined({" (", std::to_string(field.values[i].word), ")"});
  }
  if (field.min <= field.max) {
    // fill_style has no names, so its text is just "1 to 24".
    if (!text.empty()) text += ", or ";
    text += range_text(field.min, field.max);
  }
  return text;
}

std::string port_choices() {
  return joined({"file, COM1 to COM", std::to_string(kComPorts), ", LPT1 to LPT",
                 std::to_string(kLptPorts), ", interpreter or header"});
}

// The first entry has an empty label: it introduces the fields after it. page=, port= and file=
// are written out by hand, while the attribute fields follow from their table in its order.
std::vector<OpenFieldText> open_field_texts() {
  const std::string start_words = [] {
    std::string words;
    for (std::size_t i = 0; i < kOpenStartWords.size(); ++i) {
      if (i != 0) words += ',';
      words += std::to_string(kOpenStartWords[i]);
    }
    return words;
  }();
  // Counts both end words, as the limit in append_file_name does.
  const std::string name_chars = std::to_string(kOpenNameLastWord - kOpenNameFirstWord + 1);
  std::vector<OpenFieldText> texts = {
      {"", joined({"By name instead, each field filling its words of int= (which then may not "
                   "list them); words that no field gives are ",
                   start_words, " for [0] to [10], which give the driver's defaults:"})},
      {"page=", joined({"[11], high byte: a paper, in any case: ", paper_names(),
                        " (psdrv --help gives their sizes; those that the page-size table lacks "
                        "are custom sizes, index 255 with [101] and [102]); a page-size index 0 "
                        "to ",
                        std::to_string(kPageSizes - 1),
                        "; or WIDTHxHEIGHT in hundredths of an inch, each 1 to ",
                        std::to_string(kMaxCustomHundredths),
                        " (index 255, with [101] and [102]); letter when not given"})},
      {"port=", joined({"[11], low byte: file (the file of file=), COM1 to COM",
                        std::to_string(kComPorts), " or LPT1 to LPT", std::to_string(kLptPorts),
                        " (with the port's number, from 0, in [12]), interpreter (the resident "
                        "interpreter) or header (the image header's port, --port-index); when "
                        "not given, file with file=, else header"})},
      {"file=", joined({"[12] on: the output file name, NAME or a \"string\", at most ", name_chars,
                        " characters, then a 0 word; with port=file or no port="})},
  };
  // A field added to kAttributeFields gets its line here without further change, showing its
  // word's index and its choices.
  for (const AttributeField& field : kAttributeFields) {
    texts.push_back({joined({field.name, "="}),
                     joined({"[", std::to_string(field.word), "] ", value_choices(field)})});
  }
  return texts;
}

}  // namespace psdrv::script
