#pragma once

#include <string>

namespace burs {

// Appends the UTF-8 form of one code point.
void append_utf8(std::string& out, char32_t c);

}  // namespace burs
