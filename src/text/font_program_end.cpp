#include "text/font_program_end.h"

#include <cstring>

namespace psdrv {
namespace {

constexpr std::uint8_t kDosEndOfFile = 0x1A;

bool is_white(std::uint8_t c) {
  // A DOS end-of-file byte ends a token here: it is never sent at the end of
  // a .PFA file, and elsewhere it is no part of a word that matters.
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\0' || c == kDosEndOfFile;
}

bool is_delimiter(std::uint8_t c) { return c != 0 && std::strchr("()<>[]{}/%", c) != nullptr; }

}  // namespace

void FontProgramEnd::text(const std::uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) take(bytes[i]);
}

void FontProgramEnd::encrypted_part() {
  end_token();
  encrypted_ = true;
  in_comment_ = false;
  string_depth_ = 0;
  previous_zeros_ = false;
}

bool FontProgramEnd::whole() {
  end_token();
  return !encrypted_;
}

void FontProgramEnd::take(std::uint8_t c) {
  // Comments and strings of the clear text may name anything; an encrypted
  // part has no syntax, so there they are not looked for.
  if (in_comment_) {
    if (c == '\n' || c == '\r' || c == '\f') in_comment_ = false;
    return;
  }
  if (string_depth_ > 0) {
    if (string_escape_) {
      string_escape_ = false;
    } else if (c == '\\') {
      string_escape_ = true;
    } else if (c == '(') {
      ++string_depth_;
    } else if (c == ')') {
      --string_depth_;
    }
    return;
  }
  if (is_white(c)) {
    end_token();
    return;
  }
  if (is_delimiter(c)) {
    end_token();
    if (!encrypted_) {
      if (c == '(') string_depth_ = 1;
      if (c == '%') in_comment_ = true;
    }
    literal_ = c == '/';
    return;
  }
  if (token_length_ < kLongestWord) token_[token_length_] = static_cast<char>(c);
  ++token_length_;
  token_zeros_ = token_zeros_ && c == '0';
}

void FontProgramEnd::end_token() {
  if (token_length_ == 0) {
    literal_ = false;
    return;
  }
  const bool fits = token_length_ <= kLongestWord;
  if (fits) token_[token_length_] = '\0';
  const bool word = fits && !literal_;
  if (word && std::strcmp(token_, "eexec") == 0) {
    encrypted_ = true;
  } else if (word && encrypted_ && previous_zeros_ && std::strcmp(token_, "cleartomark") == 0) {
    encrypted_ = false;
  }
  previous_zeros_ = token_zeros_;
  token_length_ = 0;
  token_zeros_ = true;
  literal_ = false;
}

}  // namespace psdrv
