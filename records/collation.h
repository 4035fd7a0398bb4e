#pragma once

// Turkish alphabetical order of names and unit texts (Windows-1254 bytes):
// a b c ç d e f g ğ h ı i j k l m n o ö p q r s ş t u ü v w x y z, with
// â î û as a i u, upper and lower case of a letter equal at first (İ/i and
// I/ı are the pairs), blanks and digits before letters. Ties between
// different texts are broken by their bytes, so different texts never
// compare equal. Trailing spaces never count, leading ones do.

#include <string>
#include <string_view>

namespace burs {

// A byte string whose byte order is the collation order.
std::string collation_key(std::string_view cp1254);
void append_collation_key(std::string& out, std::string_view cp1254);

// <0, 0, >0
int collate(std::string_view a, std::string_view b);
inline bool collate_less(std::string_view a, std::string_view b) { return collate(a, b) < 0; }

}  // namespace burs
