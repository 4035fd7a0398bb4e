#include "records/report_records.h"

#include <gtest/gtest.h>

#include <string>

#include "records/answer_codes.h"
#include "records/cp1254.h"

namespace burs {
namespace {

TEST(DecodedRow, LayoutFollowsTheResultRecordByName) {
  const Layout& rpt = RPT::layout();
  ASSERT_EQ(rpt.fields.size(), 122u);
  EXPECT_STREQ(rpt.fields.front().name, "TCKIMLIKNO");
  EXPECT_STREQ(rpt.fields.back().name, "TOPLAM");
  // Every field of the row is copied from the result record's field of that name.
  EXPECT_EQ(CopyMap(SON::layout(), rpt).size(), 122u);
  // Widened to hold the texts; the rest as in the result record.
  for (const auto& [name, width] : {std::pair{"AYERLESIM", 5}, {"KALYER", 20}, {"ANNEBABA", 60}, {"GELIR", 15}}) {
    EXPECT_EQ(rpt.field(name).width, width) << name;
  }
  for (const Field& f : rpt.fields) {
    const Field& s = SON::layout().field(f.name);
    const bool decoded = f.name == std::string_view("AYERLESIM") || f.name == std::string_view("KALYER") ||
                         f.name == std::string_view("ANNEBABA") || f.name == std::string_view("GELIR");
    if (!decoded) {
      EXPECT_EQ(f.width, s.width) << f.name;
    }
  }
  EXPECT_EQ(rpt.field("K4AD").kind, Kind::CStr);
  EXPECT_EQ(rpt.field("OGRNO").kind, Kind::Pic);
  EXPECT_EQ(rpt.field("BASTAR").kind, Kind::Date);
  EXPECT_EQ(rpt.field("TOPLAM").kind, Kind::I32);
}

// Every field is copied as stored when its code has no text: a distinct value
// in each (a letter first, so that no code matches), cut or filled to the
// row's width.
TEST(DecodedRow, PassThroughFieldsCarryTheStoredValues) {
  SON son;
  const Layout& rpt = RPT::layout();
  for (std::size_t i = 0; i < rpt.fields.size(); ++i) {
    const Field& s = SON::layout().field(rpt.fields[i].name);
    set_field_from_text(&son, s, static_cast<char>('A' + i % 26) + std::to_string(100 + i));
  }
  son.OGRNO.set_number(42);
  son.BABAEGT = "03";
  son.K4AD = from_utf8("Ayşe");
  son.BASTAR = 74000;
  son.TOPLAM = -7;
  RPT row;
  row.ANNEBABA = "left from before";
  decode_row(son, row);
  for (std::size_t i = 0; i < rpt.fields.size(); ++i) {
    const Field& f = rpt.fields[i];
    const Field& s = SON::layout().field(f.name);
    EXPECT_EQ(field_as_text(&row, f), field_as_text(&son, s)) << f.name;
  }
  EXPECT_EQ(row.OGRNO.view(), "00000000042");
  EXPECT_EQ(row.BABAEGT.view(), "03");
  EXPECT_EQ(row.OGRCINS.view(), "H");  // "H107" cut to one character
  EXPECT_EQ(row.ISAD.view(), "W200" + std::string(497, ' '));
  EXPECT_EQ(row.ANNEBABA.view(), "W1" + std::string(58, ' '));
  EXPECT_EQ(std::string(row.K4AD.v, sizeof row.K4AD.v), from_utf8("Ayşe") + std::string(17, '\0'));
  EXPECT_EQ(row.BASTAR, 74000);
  EXPECT_EQ(row.TOPLAM, -7);
}

// One row reused for every case, as the listing's buffer would be: nothing of
// an earlier result may stay.
TEST(DecodedRow, CodesOfOneFieldToTheirTexts) {
  struct Case {
    const char* field;
    const char* code;
    const char* text;  // UTF-8; the field is space-filled after it
  } cases[] = {
      {"AYERLESIM", "1", "İl"},
      {"AYERLESIM", "2", "İlçe"},
      {"AYERLESIM", "3", "Köy"},
      {"AYERLESIM", "4", "4"},
      {"AYERLESIM", " ", ""},
      {"KALYER", "1", "Üniversite Yurdu"},
      {"KALYER", "2", "Yurt-Kur Yurdu"},
      {"KALYER", "3", "Özel Yurt"},
      {"KALYER", "4", "Pansiyon"},
      {"KALYER", "5", "Otel"},
      {"KALYER", "6", "Aile Yanı"},
      {"KALYER", "7", "Ev"},
      {"KALYER", "8", "8"},
      {"KALYER", "0", "0"},
      {"GELIR", "01", "150-250"},
      {"GELIR", "02", "251-350"},
      {"GELIR", "03", "351-450"},
      {"GELIR", "04", "451-550"},
      {"GELIR", "05", "551-650"},
      {"GELIR", "06", "651-750"},
      {"GELIR", "07", "751-850"},
      {"GELIR", "08", "851-950"},
      {"GELIR", "09", "951-1050"},
      {"GELIR", "10", "1051 ve üzeri"},
      {"GELIR", "00", "00"},
      {"GELIR", "1 ", "1"},  // matches no entry: the whole field counts
      {"GELIR", " 1", " 1"},
      {"GELIR", "  ", ""},
  };
  RPT row;
  for (const Case& c : cases) {
    SON son;
    son.AYERLESIM = "1";  // a text in every decoded field, so that a stale one shows
    son.KALYER = "1";
    son.GELIR = "01";
    set_field_text(&son, SON::layout().field(c.field), c.code);
    decode_row(son, row);
    const Field& f = RPT::layout().field(c.field);
    const std::string expected = from_utf8(c.text);
    const std::string_view got(reinterpret_cast<const char*>(&row) + f.offset, f.size);
    EXPECT_EQ(to_utf8(got), c.text + std::string(f.size - expected.size(), ' ')) << c.field << " '" << c.code << "'";
  }
}

TEST(DecodedRow, ParentsTextJoinsMotherFatherAndTogether) {
  struct Case {
    const char* mother;
    const char* father;
    const char* together;
    const char* text;
  } cases[] = {
      {"1", "1", "01", "Anne Sağ Baba Sağ Anne baba birlikte yaşıyor"},
      {"1", "2", "02", "Anne Sağ Baba Ölü Anne ve baba ayrı yaşıyor"},
      {"3", "3", "02", "Anne Engelli Baba Şehit Anne ve baba ayrı yaşıyor"},
      {"3", "5", "01", "Anne Engelli Baba Engelli Anne baba birlikte yaşıyor"},  // the longest: 52
      {"2", "6", "03", "Anne Ölü"},
      {"2", " ", "  ", "Anne Ölü"},
      {" ", "2", "01", "01 Baba Ölü Anne baba birlikte yaşıyor"},  // the stored code stays in front
      {" ", "4", "  ", " Baba Gazi"},
      {" ", " ", "  ", ""},
      {"4", " ", "1 ", "1"},  // no entry matches: the copied code alone
      {" ", "3", "02", "02 Baba Şehit Anne ve baba ayrı yaşıyor"},
  };
  RPT row;
  for (const Case& c : cases) {
    SON son;
    son.ANNEDUR = c.mother;
    son.BABADUR = c.father;
    son.ANNEBABA = c.together;
    decode_row(son, row);
    const std::string expected = from_utf8(c.text);
    EXPECT_EQ(row.ANNEBABA.view(), expected + std::string(60 - expected.size(), ' '))
        << c.mother << "/" << c.father << "/" << c.together;
  }
}

TEST(AnswerCodes, MatchTheWholeFieldOnly) {
  EXPECT_EQ(income_codes().entries().size(), 10u);
  EXPECT_EQ(stay_codes().entries().size(), 7u);
  ASSERT_NE(income_codes().text_of("10"), nullptr);
  EXPECT_EQ(to_utf8(*income_codes().text_of("10")), "1051 ve üzeri");
  EXPECT_EQ(income_codes().text_of("1"), nullptr);
  EXPECT_EQ(income_codes().text_of("010"), nullptr);
  EXPECT_EQ(together_codes().text_of("01 "), nullptr);
  EXPECT_EQ(settlement_codes().text_of(""), nullptr);
  // Texts are Windows-1254 bytes.
  EXPECT_EQ(*settlement_codes().text_of("1"),
            "\xDD"
            "l");
}

}  // namespace
}  // namespace burs
