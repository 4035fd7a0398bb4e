#include "records/student_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace burs {
namespace {

// 1 to 11 digits, blanks around them skipped; anything else holds no number.
TEST(StudentNumber, OneToElevenDigits) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> number;
  } cases[] = {{"0", 0},
               {"12345678901", 12345678901},
               {"99999999999", 99999999999},
               {"00000000042", 42},
               {" 42", 42},
               {"42 ", 42},
               {"  42  ", 42},
               {"", std::nullopt},
               {"   ", std::nullopt},
               {"4 2", std::nullopt},
               {"+42", std::nullopt},
               {"-42", std::nullopt},
               {"42a", std::nullopt},
               {"4.2", std::nullopt},
               {"\t42", std::nullopt},
               {"123456789012", std::nullopt},
               {"000000000042", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(student_number_in(c.text), c.number) << '"' << c.text << '"';
}

}  // namespace
}  // namespace burs
