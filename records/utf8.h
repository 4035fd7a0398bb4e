#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace burs {

// Appends the UTF-8 form of one code point.
void append_utf8(std::string& out, char32_t c);

// One character read from UTF-8 text.
struct Utf8Char {
  char32_t code = 0;
  bool valid = false;  // false for a bad lead or continuation byte, a cut-off,
                       // overlong or surrogate form, or beyond U+10FFFF
  std::size_t length = 0;  // bytes of the form; when not valid, the bytes up
                           // to where it broke off (at least 1)
};

// Reads the character at the start of `s` (not empty).
Utf8Char decode_utf8(std::string_view s);

}  // namespace burs
