/*
 * Reads the open call's named fields in two stages. The read_ functions check a value and keep it
 * in the line's OpenFields, made on first use; place_open_fields then turns what was kept into
 * words behind those that int= lists. The delay lets the fields come in any order, since clashes
 * with int= and between file= and port= show only when all are known. The kept texts are views, so
 * the line must outlive the placing.
 */
#include "open_field_reader.h"

#include <algorithm>
#include <span>
#include <string>
#include <utility>

#include "call_names.h"
#include "core/page_sizes.h"
#include "field_lists.h"
#include "papers.h"
#include "quoted_text.h"
#include "script_number.h"

namespace psdrv::script {
namespace {

// The named fields belong to the open call alone: its fields, or null with
// the fault.
OpenFields* open_fields_of(LineFields& line, LineFault& fault) {
  // The call's opcode must be set before its fields are read, or the field is refused here.
  if (line.call.opcode != kOpcodeOpenWorkstation) {
    fail(fault, "only the open call, open_workstation, takes this field");
    return nullptr;
  }
  if (!line.open) line.open.emplace();
  return &*line.open;
}

// Compares exactly, so case counts: port=file is found and port=FILE is not, though COMn is taken
// in either case.
const ValueName* find_value(std::span<const ValueName> names, std::string_view text) {
  for (const ValueName& entry : names) {
    if (entry.name == text) return &entry;
  }
  return nullptr;
}

// kNone leaves the message to the caller; kFault means that the fault is already filled in.
enum class PortDevice { kNone, kFound, kFault };

// COMn or LPTn in either case: kFound with the port's type and number.
PortDevice read_port_device(std::string_view value, std::uint8_t& type, std::uint8_t& number,
                            LineFault& fault) {
  // Three letters and at least one digit; this also makes digits[0] below a valid read.
  if (value.size() < 4) return PortDevice::kNone;
  std::string prefix(value.substr(0, 3));
  // Clearing this bit turns 'c' into 'C', and no byte other than the two cases of a letter gives
  // that letter, so the comparisons stay exact.
  for (char& c : prefix) c = static_cast<char>(c & ~0x20);  // ASCII upper case
  unsigned most = 0;
  if (prefix == "COM") {
    type = kPortSerial;
    most = kComPorts;
  } else if (prefix == "LPT") {
    type = kPortParallel;
    most = kLptPorts;
  } else {
    return PortDevice::kNone;
  }
  long n = 0;
  const std::string_view digits = value.substr(3);
  // The first character must be 1 to 9, which rules out COM0, a sign and leading zeros before
  // read_number sees the text.
  if (digits[0] < '1' || digits[0] > '9' || read_number(digits, n) != NumberForm::kOk) {
    return PortDevice::kNone;
  }
  // COM5 has the right form but no port behind it, so it gets a message of its own instead of
  // "unknown port".
  if (n > static_cast<long>(most)) {
    fail(fault, std::string(value) + " is not a port of psdrv; the ports are " + port_choices());
    return PortDevice::kFault;
  }
  // Ports count from 0 in the call: COM1 gives 0 and LPT3 gives 2.
  number = static_cast<std::uint8_t>(n - 1);
  return PortDevice::kFound;
}

// Appends the words of the output file name that file= gives, NAME or
// "NAME", as the driver takes it: 1 to 66 characters without a 0 byte.
bool append_file_name(std::string_view value, std::vector<std::int16_t>& words, LineFault& fault) {
  // words may already hold the call's earlier words, so the checks below look only at what is
  // appended from here on.
  const std::size_t first = words.size();
  if (!value.empty() && value[0] == '"') {
    const std::size_t end = read_string_words(value, words, fault);
    if (end == kFault) return false;
    // Something follows the closing quote, as in "a"b; the fault points at its first byte.
    if (end != value.size()) {
      return fail(fault, "expected the end of the field after the string", value.data() + end);
    }
  } else {
    const std::size_t quote = value.find('"');
    if (quote != std::string_view::npos) {
      return fail(fault, "a name with a quote is written as a \"string\"", value.data() + quote);
    }
    // By way of unsigned char, so that a byte from 0x80 on gives 128 to 255 and not a negative
    // word.
    for (char c : value) words.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(c)));
  }
  // Both end words hold a character, hence the + 1; the closing 0 word is not counted.
  constexpr std::size_t kMostChars = kOpenNameLastWord - kOpenNameFirstWord + 1;
  const std::size_t chars = words.size() - first;
  if (chars == 0) return fail(fault, "the output file needs a name");
  if (chars > kMostChars) {
    return fail(fault, "the name has " + std::to_string(chars) +
                           " characters; the driver takes at most " + std::to_string(kMostChars));
  }
  // The search starts at first because the words before the name may rightly be 0.
  if (std::find(words.begin() + static_cast<std::ptrdiff_t>(first), words.end(), 0) != words.end()) {
    return fail(fault, "a 0 byte in the name would end it there");
  }
  return true;
}

// "int= lists words [0] to [13]", for the named field that would fill one
// of them.
bool fail_listed(LineFault& fault, std::string_view field, std::size_t word, std::size_t listed) {
  // word is below listed here, so listed is at least 1 and listed - 1 cannot wrap.
  return fail_field(fault, field,
                    "word [" + std::to_string(word) + "] is given by int= too, which lists words [0] to [" +
                        std::to_string(listed - 1) + "]; give each word either in int= or by name");
}

}  // namespace

bool read_page(std::string_view value, LineFields& line, LineFault& fault) {
  OpenFields* open = open_fields_of(line, fault);
  if (open == nullptr) return false;
  std::string error;
  const std::optional<PageWords> page = read_page_words(value, error);
  if (!page) return fail(fault, std::move(error));
  open->page = page->page;
  // Kept for whatever page was read, but placed only when the page index is kOpenCustomPage.
  open->page_width = page->width;
  open->page_height = page->height;
  return true;
}

bool read_port(std::string_view value, LineFields& line, LineFault& fault) {
  OpenFields* open = open_fields_of(line, fault);
  if (open == nullptr) return false;
  // Kept as written for the message of place_open_fields when file= and this port disagree.
  open->port_text = value;
  // The fixed names come first; what is not among them is tried as COMn or LPTn.
  if (const ValueName* named = find_value(kPortNames, value)) {
    open->port = static_cast<std::uint8_t>(named->word);
    return true;
  }
  std::uint8_t type = 0;
  switch (read_port_device(value, type, open->port_number, fault)) {
    case PortDevice::kFound:
      open->port = type;
      return true;
    case PortDevice::kFault:
      return false;
    case PortDevice::kNone:
      break;
  }
  return fail(fault, "unknown port " + quoted(value) + "; the ports are " + port_choices());
}

// Checked now, placed with the other named fields.
bool read_file(std::string_view value, LineFields& line, LineFault& fault) {
  OpenFields* open = open_fields_of(line, fault);
  if (open == nullptr) return false;
  // A scratch array: the words are dropped and only the text is kept, because the name's place in
  // int_in is not known yet.
  std::vector<std::int16_t> name;
  if (!append_file_name(value, name, fault)) return false;
  open->file = value;
  open->has_file = true;
  return true;
}

bool read_attribute(std::size_t field_index, std::string_view value, LineFields& line,
                    LineFault& fault) {
  const AttributeField& field = kAttributeFields[field_index];
  OpenFields* open = open_fields_of(line, fault);
  if (open == nullptr) return false;
  // The bit is the field's index in kAttributeFields; place_open_fields tests the same bits.
  open->attributes |= 1u << field_index;
  if (const ValueName* named = find_value(field.values, value)) {
    open->attribute_words[field_index] = named->word;
    return true;
  }
  long number = 0;
  if (read_number(value, number) == NumberForm::kOk) {
    // An ordered min and max mean a range of numbers; number_in fills the fault for one outside
    // it.
    if (field.min <= field.max) {
      const std::optional<long> word = number_in(value, field.min, field.max, fault);
      if (!word) return false;
      open->attribute_words[field_index] = static_cast<std::int16_t>(*word);
      return true;
    }
    // With min above max only the words of the names count: face=14 is taken as times, while
    // face=3 is refused.
    for (const ValueName& named : field.values) {
      if (named.word == number) {
        open->attribute_words[field_index] = named.word;
        return true;
      }
    }
    return fail(fault, "the open call takes the " + std::string(field.noun) + " " +
                           value_choices(field) + ", not " + std::string(value));
  }
  return fail(fault, "unknown " + std::string(field.noun) + " " + quoted(value) + " (" +
                         value_choices(field) + ")");
}

// Words that neither int= nor a field gives take kOpenStartWords; the page
// and port word, the port's number or file name and the custom page size
// follow as the fields ask.
bool place_open_fields(const OpenFields& open, std::vector<std::int16_t>& words, LineFault& fault) {
  // The count of words from int=, taken before anything is added; the tests below compare against
  // it as words grows.
  const std::size_t listed = words.size();
  for (std::size_t i = 0; i < std::size(kAttributeFields); ++i) {
    // int= fills words from [0] without gaps, so a field's word is taken exactly when its index is
    // below listed.
    if ((open.attributes & (1u << i)) != 0 && kAttributeFields[i].word < listed) {
      return fail_listed(fault, kAttributeFields[i].name, kAttributeFields[i].word, listed);
    }
  }
  if (open.page && kOpenPageWord < listed) return fail_listed(fault, "page", kOpenPageWord, listed);
  if (open.port && kOpenPageWord < listed) return fail_listed(fault, "port", kOpenPageWord, listed);
  if (open.has_file) {
    if (kOpenNameFirstWord < listed) return fail_listed(fault, "file", kOpenNameFirstWord, listed);
    // Only the type of a file has a name behind the page word; the other types would give word
    // [12] another meaning.
    if (open.port && *open.port != kPortFile) {
      return fail_field(fault, "file",
                        "a file name needs port=file or no port=, not port=" + escaped(open.port_text));
    }
    // int= may list the page and port word itself and leave the name to file=. The low byte is
    // then the port type and must be that of a file; with a shorter int= the port is chosen below.
    const int int_port = listed > kOpenPageWord ? (words[kOpenPageWord] & 0xFF) : int{kPortFile};
    if (int_port != kPortFile) {
      return fail_field(fault, "file",
                        "a file name needs the port type 0 (a file) in word [11] of int=, not " +
                            std::to_string(int_port));
    }
  }

  // Fills only the gap between the listed words and the page word: with 3 words listed, [3] to
  // [10] come from kOpenStartWords.
  if (listed < kOpenPageWord) {
    words.resize(kOpenPageWord);
    std::copy(kOpenStartWords.begin() + static_cast<std::ptrdiff_t>(listed), kOpenStartWords.end(),
              words.begin() + static_cast<std::ptrdiff_t>(listed));
  }
  // After the start words, which would otherwise overwrite the attributes given by name.
  for (std::size_t i = 0; i < std::size(kAttributeFields); ++i) {
    if ((open.attributes & (1u << i)) != 0) words[kAttributeFields[i].word] = open.attribute_words[i];
  }
  // file= alone implies the file port, and neither field means the header's port; a port=
  // overrides both.
  std::uint8_t port = open.has_file ? std::uint8_t{kPortFile} : kOpenHeaderPort;
  if (open.port) port = *open.port;
  // When int= lists word [11], it stands as given. Otherwise words ends just before it, so
  // push_back lands on it.
  if (listed <= kOpenPageWord) {
    const unsigned page = open.page.value_or(kDefaultPageIndex);
    // Page 255 with port 0 gives 0xFF00, which the casts store as the word -256.
    words.push_back(static_cast<std::int16_t>(static_cast<std::uint16_t>(page << 8 | port)));
  }
  // A port= was accepted only if int= stops before word [11], so this lands on [12].
  if (open.port && (port == kPortSerial || port == kPortParallel)) words.push_back(open.port_number);
  // words now ends at [11], so the name starts at [12], as its first word requires.
  if (open.has_file && !append_file_name(open.file, words, fault)) return false;
  if (open.has_file) words.push_back(0);
  if (open.page == kOpenCustomPage) {
    // Pads with 0 up to the width's word. This only grows the array: page= rules out a longer
    // int=, and the longest name with its 0 ends well before that word.
    words.resize(kOpenCustomWidthWord);
    words.push_back(open.page_width);
    words.push_back(open.page_height);
  }
  return true;
}

}  // namespace psdrv::script
