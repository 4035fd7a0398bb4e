#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "records/layout.h"
#include "records/result_records.h"

namespace burs {
namespace {

// Clearing a text (as for a NULL column) sets it from an empty view, which
// has no bytes behind it: the field must still end up blank, all of it.
TEST(ClearField, TextsOfEveryKindBecomeBlank) {
  const struct {
    const Layout& layout;
    const char* name;
    char fill;  // what every byte of the cleared field holds
  } cases[] = {
      {SON::layout(), "OGRADI", ' '},   // fixed width
      {BRS::layout(), "OGRADI", '\0'},  // NUL-terminated
      {BRS::layout(), "OGRNO", ' '},    // digits
  };
  for (const auto& c : cases) {
    SON s;
    BRS b;
    void* rec = &c.layout == &SON::layout() ? static_cast<void*>(&s) : static_cast<void*>(&b);
    const Field& f = c.layout.field(c.name);
    set_field_text(rec, f, std::string(f.size, '9'));
    clear_field(rec, f);
    EXPECT_EQ(field_text(rec, f), "") << c.name;
    EXPECT_EQ(std::string_view(static_cast<const char*>(rec) + f.offset, f.size), std::string(f.size, c.fill))
        << c.name;
    set_field_text(rec, f, "12");
    set_field_text(rec, f, std::string_view());
    EXPECT_EQ(field_text(rec, f), "") << c.name;
  }
  Text<4> t("abcd");
  t = std::string_view();
  EXPECT_EQ(t.view(), "    ");
  CStr<4> z("abcd");
  z = std::string_view();
  EXPECT_EQ(std::memcmp(z.v, "\0\0\0\0\0", 5), 0);
}

}  // namespace
}  // namespace burs
