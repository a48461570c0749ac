// Whether a font program is whole. A Type 1 font hands its encrypted part to
// the printer's eexec reader, which decrypts until the part itself closes the
// file; behind it the program has a run of zeros and "cleartomark", which
// take the mark the part left off the stack. A program cut inside its
// encrypted part makes the eexec reader swallow the rest of the document,
// and one without the closing part leaves its mark on the stack. The check
// reads the program's text as the printer's scanner would, in pieces of any
// size, and finds that every encrypted part is closed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace psdrv {

class FontProgramEnd {
 public:
  // Clear text of the program, or the text of its encrypted part.
  void text(const std::uint8_t* bytes, std::size_t count);
  // A data segment of a .PFB file: an encrypted part in eight-bit form.
  void encrypted_part();
  // True when no encrypted part is still open where the program ends. A
  // program without "eexec" and without data segments is whole.
  bool whole();

 private:
  static constexpr std::size_t kLongestWord = 11;  // "cleartomark"

  void take(std::uint8_t c);
  void end_token();

  bool encrypted_ = false;        // after eexec, before the zeros and cleartomark
  bool in_comment_ = false;       // clear text only
  int string_depth_ = 0;          // clear text only: inside ( ... )
  bool string_escape_ = false;    // the byte after a backslash in a string
  bool literal_ = false;          // the token follows a slash
  bool previous_zeros_ = false;   // the last token was a run of zeros
  char token_[kLongestWord + 1]{};
  std::size_t token_length_ = 0;  // counts on past the buffer
  bool token_zeros_ = true;
};

}  // namespace psdrv
