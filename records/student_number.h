#pragma once

// The student number as the applicant table, the result file and the
// command line give it.

#include <cstdint>
#include <optional>
#include <string_view>

namespace burs {

// The student number that a text holds: blanks before and after it skipped,
// 1 to 11 digits; nothing for any other text (empty, letters, a sign, a
// blank inside, a number of more digits, which cut to the field would be
// someone else's).
std::optional<std::int64_t> student_number_in(std::string_view text);

}  // namespace burs
