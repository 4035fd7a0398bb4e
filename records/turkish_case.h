#pragma once

// Upper and lower case by the Turkish rules, for Windows-1254 text: I and ı
// are one letter, İ and i another; the other letters pair as usual (Ç ç,
// Ğ ğ, Ö ö, Ş ş, Ü ü, A a ...).

#include <string>
#include <string_view>

namespace burs {

char turkish_lower(char cp1254);
std::string turkish_lower(std::string_view cp1254);

// Whether `text` begins with `prefix`, case not minded (Turkish rules).
bool turkish_starts_with_folded(std::string_view text, std::string_view prefix);

}  // namespace burs
