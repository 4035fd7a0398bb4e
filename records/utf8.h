#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace burs {

// Appends the UTF-8 form of one code point.
void append_utf8(std::string& out, char32_t c);

// One character read from UTF-8 text. Not valid: a bad lead or continuation
// byte, a cut-off, overlong or surrogate form, or a code beyond U+10FFFF;
// `length` then counts the bytes up to where the form broke off (at least 1).
struct Utf8Char {
  char32_t code = 0;
  bool valid = false;
  std::size_t length = 0;
};

// Reads the character at the start of `s` (not empty).
Utf8Char decode_utf8(std::string_view s);

}  // namespace burs
