// The export's look-up as text: a statement that every server accepts, its
// parameters, and which row numbers carry a number.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "database/applicants.h"

namespace burs::database {
namespace {

TEST(ApplicantLookUp, StatementIsPlainSqlWithTwoBoundTextsPerNumber) {
  const std::string sql = look_up_sql();
  EXPECT_EQ(static_cast<std::size_t>(std::count(sql.begin(), sql.end(), '?')), 2 * kLookUpBatch);
  // No number, quote, concatenation or LIKE of its own: "||" is OR on MySQL
  // and MariaDB, '' is NULL on Oracle, a bound LIKE pattern makes SQLite
  // compile the statement anew for every run.
  EXPECT_EQ(sql.find_first_of("0123456789'\"|%"), std::string::npos) << sql;
  EXPECT_EQ(sql.find("LIKE"), std::string::npos);
  EXPECT_EQ(sql.rfind("SELECT * FROM OGR.BURS WHERE (OGRNO >= ? AND OGRNO < ?) OR (OGRNO >= ? AND OGRNO < ?)", 0), 0u);
}

TEST(ApplicantLookUp, ParametersAreEachNumberAndItsUpperBound) {
  const std::vector<std::string> p = look_up_params({"00000000123", "0000000_1%!", "123"});
  ASSERT_EQ(p.size(), 2 * kLookUpBatch);
  EXPECT_EQ(std::vector<std::string>(p.begin(), p.begin() + 6),
            (std::vector<std::string>{"00000000123", "000000001230", "0000000_1%!", "0000000_1%!0", "123", "1230"}));
  for (std::size_t i = 6; i < p.size(); i += 2) {
    EXPECT_EQ(p[i], "00000000123") << i;
    EXPECT_EQ(p[i + 1], "000000001230") << i;
  }
}

TEST(ApplicantLookUp, RowCarriesTheNumberAloneOrFollowedByBlanks) {
  const struct {
    const char* as_read;
    const char* number;
    bool carries;
  } cases[] = {
      {"00000000123", "00000000123", true},    {"00000000123   ", "00000000123", true},
      {"000000001234", "00000000123", false},  {"00000000123!", "00000000123", false},
      {"00000000123 4", "00000000123", false}, {" 00000000123", "00000000123", false},
      {"0000000012", "00000000123", false},    {"123", "123", true},
      {"0000000_123", "0000000_123", true},    {"00000000123", "0000000_123", false},
  };
  for (const auto& c : cases) EXPECT_EQ(carries_number(c.as_read, c.number), c.carries) << c.as_read << "/" << c.number;
}

}  // namespace
}  // namespace burs::database
