#pragma once

// The Turkish identity number: 11 digits, the first not 0, the tenth
// ((d1+d3+d5+d7+d9)*7 - (d2+d4+d6+d8)) mod 10, the eleventh (d1+...+d10)
// mod 10.

#include <cstdint>
#include <string>
#include <string_view>

namespace burs {

bool valid_identity_number(std::string_view text);

// The valid identity number whose first nine digits are those of `first9`
// (100000000 to 999999999).
std::string identity_number_from(std::int64_t first9);

}  // namespace burs
