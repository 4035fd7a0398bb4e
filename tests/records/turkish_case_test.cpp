#include "records/turkish_case.h"

#include <gtest/gtest.h>

#include "records/cp1254.h"

namespace burs {
namespace {

TEST(TurkishCase, LowerCaseAndPrefixesByTheTurkishRules) {
  EXPECT_EQ(to_utf8(turkish_lower(from_utf8("ILGAZ İSMAİL ÇAĞLAYAN ŞÜKRÜ ÖZIŞIK Âdem"))),
            "ılgaz ismail çağlayan şükrü özışık âdem");
  const struct {
    const char* text;
    const char* prefix;
    bool starts;
  } cases[] = {
      {"İsmail", "i", true},  {"Ilgaz", "i", false},  {"Ilgaz", "ı", true},     {"ismail", "İS", true},
      {"IŞIK", "ışı", true},  {"Işık", "isi", false}, {"Çağlayan", "ça", true}, {"Can", "ç", false},
      {"Ali", "ali ", false}, {"Ali", "", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(turkish_starts_with_folded(from_utf8(c.text), from_utf8(c.prefix)), c.starts)
        << c.text << " / " << c.prefix;
}

}  // namespace
}  // namespace burs
