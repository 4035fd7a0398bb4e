#pragma once

// The one place where Windows-1254 bytes and Unicode (UTF-8) meet.

#include <string>
#include <string_view>

namespace burs {

// Windows-1254 bytes to UTF-8. Bytes without a character in the code page
// (0x81, 0x8D, 0x8E, 0x8F, 0x90, 0x9D, 0x9E) become U+FFFD.
std::string to_utf8(std::string_view cp1254);

// UTF-8 to Windows-1254. A character with no Windows-1254 code, and every
// byte that is not valid UTF-8, becomes '?'.
std::string from_utf8(std::string_view utf8);

// The same into `out` (its content replaced), reusing its storage: for
// conversions done once per field of every record. `out` must not be the
// storage that `in` views.
void to_utf8(std::string_view cp1254, std::string& out);
void from_utf8(std::string_view utf8, std::string& out);

// Code point of a Windows-1254 byte (U+FFFD where the code page has none).
char32_t cp1254_to_unicode(unsigned char b);

// Windows-1254 byte of a code point, or '?' when it has none.
char unicode_to_cp1254(char32_t c);

// The first character of a UTF-8 text that Windows-1254 has no code for, as
// UTF-8 ("Ə", "→"); a byte that is not valid UTF-8 as "\xC3". Empty when
// every character has a code: the text is stored as it was typed.
std::string first_outside_cp1254(std::string_view utf8);

}  // namespace burs
