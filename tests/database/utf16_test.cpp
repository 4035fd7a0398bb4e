#include "database/utf16.h"

#include <gtest/gtest.h>

#include <string>

#include "records/cp1254.h"

namespace burs::database {
namespace {

// Wide texts of a row go to Windows-1254 in one step, as they would through
// UTF-8: Turkish letters kept, characters beyond the page and broken
// surrogate halves each one '?'.
TEST(Utf16ToCp1254, AgreesWithTheWayThroughUtf8) {
  const std::u16string cases[] = {
      u"",
      u"HAYIR",
      u"Çağlar Şükrü İsmail Öğün ı",
      u"a€b\u2122\u0178",
      u"Жан日",
      u"x\U0001F600y",  // a pair: one character
      std::u16string(u"a\xD83D"
                     u"b"),  // a high half alone
      std::u16string(u"a\xDE00"
                     u"b"),          // a low half alone
      std::u16string(u"end\xD83D"),  // cut after a high half
      std::u16string(u"n\0ul", 4),   // a NUL stays where it is
      u"\u00D0\u00DD\u00DE\u00F0\u00FD\u00FE\u00E9",
  };
  for (const std::u16string& c : cases) {
    std::string out = "left over";
    utf16_to_cp1254(c, out);
    EXPECT_EQ(out, from_utf8(utf16_to_utf8(c))) << utf16_to_utf8(c);
  }
  std::string out;
  utf16_to_cp1254(u"x\U0001F600ğ", out);
  EXPECT_EQ(out, "x?\xF0");
}

}  // namespace
}  // namespace burs::database
