/*
 * Reduces names and patterns to blank-padded, upper-case fields of fixed width, so that matching
 * is a comparison position by position. dos_wildcard_match puts both its arguments through
 * dos_fcb_name, which cuts overlong fields and refuses no character. dos_name_is_8_3 is the
 * separate strict test, which the matching does not call.
 */
#include "platform/dos_names.h"

#include <cstring>

namespace psdrv {
namespace {

constexpr int kNameField = 8;
constexpr int kExtensionField = 3;

bool is_name_char(unsigned char c) {
  if (c <= ' ' || c == 0x7F) return false;
  // strchr would also find the terminating NUL, but the test above has already refused it.
  return std::strchr("\"*+,./:;<=>?[\\]|", c) == nullptr;
}

static_assert(kNameField + kExtensionField == kDosFcbNameSize);

}  // namespace

void dos_fcb_name(const char* text, char fcb[kDosFcbNameSize]) {
  std::memset(fcb, ' ', kNameField + kExtensionField);
  const char* p = text;
  int field_start = 0;
  int field_size = kNameField;
  int i = 0;
  for (; *p != '\0'; ++p) {
    // Only the first point changes the field: "a.b.c" gets the extension "B.C".
    if (*p == '.' && field_start == 0) {
      field_start = kNameField;
      field_size = kExtensionField;
      i = 0;
      continue;
    }
    if (*p == '*') {
      for (; i < field_size; ++i) fcb[field_start + i] = '?';
      continue;
    }
    if (i < field_size) fcb[field_start + i++] = dos_upper(*p);
  }
}

bool dos_has_wildcard(const char* pattern) { return std::strpbrk(pattern, "*?") != nullptr; }

char dos_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool dos_name_is_8_3(const char* name) {
  int base = 0;
  int extension = -1;
  for (const char* p = name; *p != '\0'; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '.') {
      if (extension >= 0 || base == 0) return false;
      extension = 0;
      continue;
    }
    if (!is_name_char(c)) return false;
    if (extension >= 0) {
      if (++extension > kExtensionField) return false;
    } else if (++base > kNameField) {
      return false;
    }
  }
  // An empty name fails here; "A." passes with its empty extension.
  return base > 0;
}

bool dos_wildcard_match(const char* pattern, const char* name) {
  char want[kDosFcbNameSize];
  char have[kDosFcbNameSize];
  dos_fcb_name(pattern, want);
  dos_fcb_name(name, have);
  for (int i = 0; i < kDosFcbNameSize; ++i) {
    if (want[i] != '?' && want[i] != have[i]) return false;
  }
  return true;
}

}  // namespace psdrv
