#pragma once

// Turkish alphabetical order of names and unit texts (Windows-1254 bytes):
// a b c ç d e f g ğ h ı i j k l m n o ö p q r s ş t u ü v w x y z, with
// â î û as a i u, upper and lower case of a letter equal at first (İ/i and
// I/ı are the pairs), blanks and digits before letters. Trailing spaces
// never count, leading ones do.
//
// Texts that differ only in case (or in â î û) are equal to collate(): an
// order of several fields (surname, then first name, then number) compares
// them all without case first, and case settles only a full tie
// (collate_ties). collate_less() orders single texts, where the bytes break
// the tie at once, so that different texts never compare equal.

#include <string>
#include <string_view>

namespace burs {

// A byte string whose byte order is collate()'s order (without case); equal
// for texts equal to collate().
std::string collation_key(std::string_view cp1254);
void append_collation_key(std::string& out, std::string_view cp1254);

// <0, 0, >0, without case: 0 for texts that differ only in case.
int collate(std::string_view a, std::string_view b);
// The tie between texts that collate() finds equal: by their bytes.
int collate_ties(std::string_view a, std::string_view b);
// collate(), then collate_ties(): different texts are never equal.
int collate_exact(std::string_view a, std::string_view b);
inline bool collate_less(std::string_view a, std::string_view b) { return collate_exact(a, b) < 0; }

// The key form of the version before case was left to the full tie: each
// text's weights, then its own bytes, so that case decided before the next
// field. Kept to read files whose keys are in this form.
void append_collation_key_with_ties(std::string& out, std::string_view cp1254);

}  // namespace burs
