#pragma once

// UTF-8 and UTF-16 (the wide texts of ODBC and of the registry editor's
// exports). Malformed input becomes U+FFFD, which the Windows-1254
// conversion then turns into '?'.

#include <string>
#include <string_view>

namespace burs::database {

std::u16string utf8_to_utf16(std::string_view utf8);
std::string utf16_to_utf8(std::u16string_view utf16);

// UTF-16 straight to Windows-1254 into `out` (its content replaced): the same
// as from_utf8(utf16_to_utf8(utf16)), without the text in between.
void utf16_to_cp1254(std::u16string_view utf16, std::string& out);

}  // namespace burs::database
