#include "records/cp1254.h"

#include <gtest/gtest.h>

namespace burs {
namespace {

// The character a typed text loses in the result file, or none: the code
// page's own letters (Turkish, the Latin-1 ones it keeps, "€", "…") and a
// typed "?" are held; the Latin-1 letters whose places hold Ğ İ Ş ğ ı ş, other
// scripts, symbols and broken UTF-8 are not.
TEST(Cp1254, FirstCharacterTheCodePageCannotHold) {
  struct Case {
    const char* text;
    const char* outside;
  } cases[] = {
      {"", ""},
      {"Çağrı Işıl Öğüt", ""},
      {"ĞÜŞİÖÇ ğüşıöç âîû", ""},
      {"Ne? € … ‰ œ", ""},
      {"Əli", "Ə"},
      {"Ali Əliyev", "Ə"},
      {"日本語", "日"},
      {"a → b", "→"},
      {"Ð", "Ð"},                        // 0xD0 holds Ğ
      {"ý", "ý"},                        // 0xFD holds ı
      {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},  // U+FFFD: what an undefined byte reads as
      {"Ali \xC3(", "\\xC3"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(first_outside_cp1254(c.text), c.outside);
    // Whatever it names is what the conversion would turn into '?'.
    if (*c.outside == '\0') {
      EXPECT_EQ(to_utf8(from_utf8(c.text)), c.text);
    }
  }
}

}  // namespace
}  // namespace burs
