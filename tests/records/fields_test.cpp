#include "records/fields.h"

#include <gtest/gtest.h>

#include "records/cp1254.h"
#include "records/layout.h"
#include "records/list_records.h"
#include "records/queue.h"

namespace burs {
namespace {

TEST(Fields, TextIsCutAndFilledWithSpaces) {
  Text<5> t("AB");
  EXPECT_EQ(t.view(), "AB   ");
  t = "ABCDEFG";
  EXPECT_EQ(t.view(), "ABCDE");
  CStr<4> c("ABCDEFG");
  EXPECT_EQ(c.view(), "ABCD");
  EXPECT_EQ(c.v[4], '\0');
  c = "";
  EXPECT_EQ(c.v[0], '\0');
}

TEST(Fields, FixedWidthComparison) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"E", "E ", true},   // trailing spaces never matter
      {"E", " E", false},  // leading ones do
      {"e", "E", false},   // case does
      {"", "  ", true},    // blank equals empty
      {"01", "1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(equal_fixed(c.a, c.b), c.equal) << '"' << c.a << "\" vs \"" << c.b << '"';
  EXPECT_LT(compare_fixed("A", "A B"), 0);
  EXPECT_EQ(compare_fixed("A  ", "A"), 0);
}

TEST(Fields, NumericPictures) {
  Pic<11> no;
  no.set_number(57);
  EXPECT_EQ(no.view(), "00000000057");
  EXPECT_EQ(no.number(), 57);
  Pic<4> score;
  score.set_number(57);
  EXPECT_EQ(score.view(), "0057");
  score.set_number(12345);  // only four digits fit
  EXPECT_EQ(score.view(), "2345");
  no = "  123abc";
  EXPECT_EQ(no.number(), 123);
  // Pictures of the same width sort as numbers.
  Pic<4> a, b;
  a.set_number(57);
  b.set_number(120);
  EXPECT_LT(compare_fixed(a.view(), b.view()), 0);
}

// Trailing spaces go, however many, and nothing before them: texts of every
// length around the eight bytes looked at a time.
TEST(Rtrim, RemovesTrailingSpacesOnly) {
  for (std::size_t head = 0; head <= 10; ++head) {
    for (std::size_t blanks = 0; blanks <= 20; ++blanks) {
      const std::string text = std::string(head, 'x') + (head ? " y" : "") + std::string(blanks, ' ');
      const std::string want = std::string(head, 'x') + (head ? " y" : "");
      EXPECT_EQ(rtrim(text), want) << head << " " << blanks;
    }
  }
  EXPECT_EQ(rtrim("a\t  "), "a\t");
  EXPECT_EQ(rtrim(std::string_view("a \0       ", 10)), std::string_view("a \0", 3));
}

TEST(Cp1254, TurkishLettersAreSingleBytes) {
  const std::string tr = from_utf8("ÇĞİÖŞÜçğıöşü");
  EXPECT_EQ(tr, "\xC7\xD0\xDD\xD6\xDE\xDC\xE7\xF0\xFD\xF6\xFE\xFC");
  EXPECT_EQ(to_utf8(tr), "ÇĞİÖŞÜçğıöşü");
  // No Windows-1254 code, or not UTF-8 at all: '?'.
  EXPECT_EQ(from_utf8("a€b"),
            "a\x80"
            "b");
  EXPECT_EQ(from_utf8("日本"), "??");
  EXPECT_EQ(from_utf8("x\xFFy"), "x?y");
  EXPECT_EQ(from_utf8("\xC0\x80"), "??");  // overlong NUL
}

// Every character with a code in the page maps to that code and back; every
// other one, up to beyond the page's highest (U+2122), becomes '?'.
TEST(Cp1254, EveryCodeAndNoOtherCharacterMapsBothWays) {
  int mapped = 0;
  for (char32_t c = 0; c < 0x3000; ++c) {
    const char b = unicode_to_cp1254(c);
    if (b == '?' && c != U'?') continue;
    ++mapped;
    EXPECT_EQ(cp1254_to_unicode(static_cast<unsigned char>(b)), c) << std::hex << static_cast<unsigned>(c);
  }
  EXPECT_EQ(mapped, 256 - 7);  // the page leaves seven bytes without a character
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const bool none = cp1254_to_unicode(static_cast<unsigned char>(b)) == 0xFFFD;
    EXPECT_EQ(from_utf8(to_utf8(byte)), none ? "?" : byte) << b;
  }
  // The forms that fill a given string agree with those that return one.
  std::string out = "left over";
  from_utf8("Şu ağaç", out);
  EXPECT_EQ(out, from_utf8("Şu ağaç"));
  std::string back = "left over";
  to_utf8(out, back);
  EXPECT_EQ(back, "Şu ağaç");
}

TEST(Queue, FetchRewriteRemoveAndStableSort) {
  SonucQueue q;
  for (int i : {3, 1, 2, 1}) {
    q.buf.clear();
    q.buf.OGRNO.set_number(i);
    q.buf.TOPLAM.set_number(i * 10);
    q.buf.OGRADI = std::string(1, static_cast<char>('a' + q.count()));
    q.append();
  }
  ASSERT_EQ(q.count(), 4u);
  EXPECT_FALSE(q.fetch(0));
  EXPECT_FALSE(q.fetch(5));
  ASSERT_TRUE(q.fetch(1));
  EXPECT_EQ(q.buf.OGRNO.number(), 3);
  q.buf.OGRSOY = "YILMAZ";
  ASSERT_TRUE(q.rewrite());
  EXPECT_EQ(q[0].OGRSOY.value(), "YILMAZ");

  q.sort([](const SONUCQUE_ENTRY& x, const SONUCQUE_ENTRY& y) { return x.TOPLAM.view() < y.TOPLAM.view(); });
  // Equal entries keep their order: "b" was added before "d".
  std::string names;
  for (const auto& e : q.items()) names += e.OGRADI.value();
  EXPECT_EQ(names, "bdca");
  ASSERT_TRUE(q.fetch(2));
  ASSERT_TRUE(q.remove());
  EXPECT_FALSE(q.rewrite());  // nothing fetched any more
  EXPECT_EQ(q.count(), 3u);
  q.clear();
  EXPECT_EQ(q.count(), 0u);
}

}  // namespace
}  // namespace burs
