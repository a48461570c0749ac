// DOS file names: the 8.3 form that a directory search can report, and the
// matching of search patterns with * and ?, both without regard to case.
#pragma once

namespace psdrv {

// True when name is a valid 8.3 name: one to eight characters, optionally a
// point and up to three more, none of them a blank or a character that DOS
// forbids in names.
bool dos_name_is_8_3(const char* name);

// Matches name against pattern as DOS does: both are split into an
// eight-character name and a three-character extension, * fills the rest of
// its field with ?, and ? matches any character, the blank padding included.
// So "*.PFI" matches "cour.pfi", "A?" matches "A" and "AB", and "*" matches
// only names without an extension.
bool dos_wildcard_match(const char* pattern, const char* name);

// The 11 bytes of a name in a DOS directory entry: eight of name and three
// of extension, blank padded and upper case; a * fills its field with ?.
// Two names without wildcards match exactly when these bytes are equal.
inline constexpr int kDosFcbNameSize = 11;
void dos_fcb_name(const char* name, char fcb[kDosFcbNameSize]);

// Whether a pattern holds a wildcard (* or ?).
bool dos_has_wildcard(const char* pattern);

// Upper-cases an ASCII letter; other bytes stay as they are.
char dos_upper(char c);

}  // namespace psdrv
