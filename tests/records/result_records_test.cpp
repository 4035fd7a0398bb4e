#include "records/result_records.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "records/list_records.h"

namespace burs {
namespace {

TEST(Layouts, FieldCountsAndWidths) {
  EXPECT_EQ(BRS::layout().fields.size(), 146u);
  EXPECT_EQ(SON::layout().fields.size(), 147u);
  EXPECT_EQ(KONQUE_ENTRY::layout().fields.size(), 32u);
  EXPECT_EQ(RAP::layout().fields.size(), 5u);
  // The result record's differences from the applicant record.
  struct Case {
    const char* name;
    Kind brs;
    int brs_width;
    Kind son;
    int son_width;
  } cases[] = {
      {"OGRADI", Kind::CStr, 20, Kind::Text, 20}, {"OGRSOY", Kind::CStr, 20, Kind::Text, 20},
      {"BIRADI", Kind::CStr, 40, Kind::Text, 40}, {"BOLADI", Kind::CStr, 40, Kind::Text, 40},
      {"K4AD", Kind::CStr, 20, Kind::CStr, 20},   {"K3AD", Kind::CStr, 20, Kind::Text, 21},
      {"BASTAR", Kind::Date, 0, Kind::I32, 0},    {"ISAD", Kind::CStr, 500, Kind::Text, 501},
      {"HDUR", Kind::U8, 0, Kind::U8, 0},         {"OGRNO", Kind::Pic, 11, Kind::Pic, 11},
  };
  for (const auto& c : cases) {
    const Field& b = BRS::layout().field(c.name);
    const Field& s = SON::layout().field(c.name);
    EXPECT_EQ(b.kind, c.brs) << c.name;
    EXPECT_EQ(b.width, c.brs_width) << c.name;
    EXPECT_EQ(s.kind, c.son) << c.name;
    EXPECT_EQ(s.width, c.son_width) << c.name;
  }
  EXPECT_STREQ(SON::layout().fields.back().name, "TOPLAM");
  EXPECT_EQ(BRS::layout().index_of("K7MED") + 5, BRS::layout().index_of("K8MED"));
}

// The keys that the records declare, under the numbers their enum gives
// them. A file keeps its key columns in this form, so a change here makes
// the files written before unreadable in key order.
TEST(Layouts, KeysAreNumberedAsDeclared) {
  struct Case {
    const Layout& layout;
    int number;
    const char* name;
    bool duplicates;
    std::vector<std::tuple<std::string, Order, bool>> parts;  // field, order, descending
  } cases[] = {
      {SON::layout(), SON::NOKEY, "NOKEY", false, {{"OGRNO", Order::Bytes, false}}},
      {SON::layout(), SON::NOTKEY, "NOTKEY", true, {{"TOPLAM", Order::Number, true}}},
      {SON::layout(),
       SON::KODKEY,
       "KODKEY",
       false,
       {{"BIRADI", Order::Grouped, false},
        {"BOLADI", Order::Grouped, false},
        {"TOPLAM", Order::Number, true},
        {"OGRNO", Order::Bytes, false}}},
      {RAP::layout(), RAP::ADKEY, "ADKEY", true, {{"OGRAD", Order::Collated, false}}},
  };
  for (const Case& c : cases) {
    ASSERT_LT(static_cast<std::size_t>(c.number), c.layout.keys.size()) << c.name;
    const KeyDef& k = c.layout.keys[static_cast<std::size_t>(c.number)];
    EXPECT_STREQ(k.name, c.name);
    EXPECT_EQ(k.duplicates, c.duplicates) << c.name;
    std::vector<std::tuple<std::string, Order, bool>> parts;
    for (const KeyPart& p : k.parts) parts.emplace_back(p.field, p.order, p.descending);
    EXPECT_EQ(parts, c.parts) << c.name;
  }
  EXPECT_EQ(SON::layout().keys.size(), 3u);
  EXPECT_EQ(RAP::layout().keys.size(), 1u);
  EXPECT_TRUE(BRS::layout().keys.empty());
  EXPECT_TRUE(KONQUE_ENTRY::layout().keys.empty());
}

// Every field filled with a value that tells it apart from every other.
TEST(CopyApplicantToResult, EveryFieldArrivesUnderItsName) {
  BRS b;
  int i = 0;
  for (const Field& f : BRS::layout().fields) {
    ++i;
    if (is_text(f.kind)) {
      std::string v = std::to_string(i) + std::string(static_cast<std::size_t>(f.width), 'x');
      set_field_text(&b, f, v);
    } else {
      set_field_int(&b, f, i);
    }
  }
  b.OGRNO.set_number(98765432101);
  b.BASTAR = 81234;
  SON s;
  s.TOPLAM = 861;
  copy_applicant_to_result(b, s);
  EXPECT_EQ(s.TOPLAM, 861);  // left as it was
  for (const Field& f : BRS::layout().fields) {
    const Field& t = SON::layout().field(f.name);
    if (is_text(f.kind)) {
      // Same text, cut at the narrower field of the two.
      const std::string_view from = field_text(&b, f);
      const std::size_t w = static_cast<std::size_t>(std::min(f.width, t.kind == Kind::CStr ? t.width : t.width));
      EXPECT_EQ(field_text(&s, t), from.substr(0, w)) << f.name;
    } else {
      EXPECT_EQ(field_int(&s, t), field_int(&b, f)) << f.name;
    }
  }
  EXPECT_EQ(s.OGRNO.view(), "98765432101");
  EXPECT_EQ(s.BASTAR, 81234);
  // A NUL-terminated text becomes a space-filled one.
  EXPECT_EQ(s.OGRADI.view().back(), 'x');
  b.OGRADI = "ALİ";
  copy_applicant_to_result(b, s);
  EXPECT_EQ(s.OGRADI.view(), std::string("ALİ") + std::string(20 - std::string("ALİ").size(), ' '));
}

TEST(UnitText, UnitSpaceDepartment) {
  EXPECT_EQ(unit_text("FEN FAKÜLTESİ   ", "FİZİK  "), "FEN FAKÜLTESİ FİZİK");
  EXPECT_EQ(unit_text("", "FİZİK"), " FİZİK");
}

}  // namespace
}  // namespace burs
