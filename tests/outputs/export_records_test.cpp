#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outputs/ascii_export.h"
#include "outputs/text_listing.h"
#include "records/cp1254.h"
#include "records/export_records.h"

namespace burs {
namespace {

// The offsets of the export's 143 fields, in field order, as the layout of
// the file fixes them.
const std::vector<std::size_t> kAscOffsets = {
    0,    11,   31,   51,   66,   77,   118,  159,  280,  295,  416,  431,  433,  435,  437,  439,  441,  443,
    445,  466,  468,  470,  485,  487,  508,  510,  512,  527,  529,  550,  552,  554,  569,  571,  592,  594,
    596,  611,  613,  634,  636,  638,  653,  655,  676,  678,  680,  695,  697,  699,  700,  701,  702,  703,
    704,  705,  706,  707,  708,  709,  711,  713,  714,  715,  716,  717,  718,  719,  720,  721,  772,  773,
    1274, 1275, 1277, 1279, 1280, 1282, 1583, 1584, 1585, 1586, 1587, 1588, 1889, 1890, 1900, 1920, 1922, 1924,
    1925, 1926, 1941, 1942, 1993, 2014, 2016, 2018, 2033, 2035, 2056, 2058, 2060, 2075, 2077, 2078, 2178, 2179,
    2199, 2200, 2201, 2211, 2212, 2232, 2282, 2312, 2342, 2372, 2402, 2403, 2433, 2463, 2493, 2593, 2643, 2843,
    2873, 2903, 2933, 2963, 2993, 2994, 3044, 3045, 3046, 3047, 3097, 3098, 3113, 3114, 3164, 3165, 3215};

TEST(AsciiLayout, FieldsLieAtTheirOffsetsIn3219Characters) {
  const Layout& l = ASC::layout();
  ASSERT_EQ(l.fields.size(), 143u);
  ASSERT_EQ(kAscOffsets.size(), 143u);
  for (std::size_t i = 0; i < l.fields.size(); ++i) {
    EXPECT_EQ(l.fields[i].offset, kAscOffsets[i]) << l.fields[i].name;
    EXPECT_EQ(l.fields[i].size, static_cast<std::size_t>(l.fields[i].width)) << l.fields[i].name;
  }
  EXPECT_EQ(l.record_size, 3219u);
  ASC asc;
  asc.TOPLAM = "87";
  EXPECT_EQ(fixed_width_line(&asc, l).size(), 3219u);
}

TEST(AsciiLayout, HeaderLineHoldsTheTitlesCutToTheirFields) {
  const std::string h = outputs::ascii_header_line();
  ASSERT_EQ(h.size(), 3219u);
  struct Case {
    std::size_t offset;
    std::size_t width;
    std::string utf8;
  } cases[] = {
      {0, 11, "OGR_NUMARAS"}, {11, 20, "OGR_ADI"},
      {51, 15, "DOĞUM_YERİ"}, {66, 11, "DOĞUM_TARİH"},  // of "DOĞUM_TARİHİ": cut by bytes of the code page
      {77, 41, "BİRİMİ"},     {431, 2, "AN"},
      {466, 2, "1."},         {705, 1, "G"},  // of "Gİ1"
      {773, 501, "IS_ADI"},   {1890, 10, "BAS_TARİH"},
      {1925, 1, "P"},         {3215, 4, "PUAN"},
  };
  for (const auto& c : cases) {
    std::string want = from_utf8(c.utf8);
    want.resize(c.width, ' ');
    EXPECT_EQ(h.substr(c.offset, c.width), want) << c.utf8;
  }
  // Fields 92 to 142 are blank.
  EXPECT_EQ(h.substr(1926, 3215 - 1926), std::string(3215 - 1926, ' '));
  // Turkish letters are single Windows-1254 bytes.
  EXPECT_EQ(h.substr(51, 10), "DO\xD0UM_YER\xDD");
}

TEST(TextLayout, HeaderLineIsExact) {
  const std::string want = std::string("SIR_") + "OGR_NUM" + std::string(4, ' ') + "OGR_ADI" + std::string(13, ' ') +
                           "SOYADI" + std::string(14, ' ') + "PUAN" + "B\xDDR\xDDM - B\xD6L\xDCM" +
                           std::string(68, ' ');
  ASSERT_EQ(want.size(), 140u);
  EXPECT_EQ(outputs::text_listing_header(), want);
}

TEST(TextLayout, DataLineFormsItsNumbers) {
  struct Case {
    std::int64_t sequence;
    std::int64_t number;
    std::int32_t total;
    std::string sir, ogrno, puan;
  } cases[] = {
      {1, 123, 87, "   1", "00000000123", "87  "},
      {7, 20230145678, 57, "   7", "20230145678", "57  "},
      {1000, 5, 0, "1000", "00000000005", "0   "},
      {42, 5, 12345, "  42", "00000000005", "1234"},
  };
  for (const auto& c : cases) {
    RAP rap;
    rap.OGRNO.set_number(c.number);
    rap.OGRAD = from_utf8("Şükrü");
    rap.OGRSOYAD = from_utf8("Çağlayan");
    rap.TOPLAM = c.total;
    rap.RPTKOD = from_utf8("FEN FAKÜLTESİ FİZİK");
    TXT txt;
    outputs::form_text_line(c.sequence, rap, txt);
    const std::string line = fixed_width_line(&txt, TXT::layout());
    ASSERT_EQ(line.size(), 140u);
    EXPECT_EQ(line.substr(0, 4), c.sir);
    EXPECT_EQ(line.substr(4, 11), c.ogrno);
    EXPECT_EQ(line.substr(15, 20), std::string("\xDE\xFCkr\xFC") + std::string(15, ' '));
    EXPECT_EQ(line.substr(35, 20), std::string("\xC7"
                                               "a\xF0layan") +
                                       std::string(12, ' '));
    EXPECT_EQ(line.substr(55, 4), c.puan);
    EXPECT_EQ(line.substr(59), from_utf8("FEN FAKÜLTESİ FİZİK") + std::string(81 - 19, ' '));
  }
}

TEST(TextListingName, DropsFourCharactersAndAddsSTxt) {
  struct Case {
    std::string ranking, text;
  } cases[] = {
      {"SSONUC.tps", "SSONUCS.TXT"}, {"SSONUC", "SSS.TXT"}, {"SSONUC.tps   ", "SSONUCS.TXT"},
      {"ŞŞONUÇ.tps", "ŞŞONUÇS.TXT"}, {"SSİĞÜŞ", "SSS.TXT"}, {"SS", "S.TXT"},
  };
  for (const auto& c : cases) EXPECT_EQ(outputs::text_listing_name(c.ranking), c.text) << c.ranking;
}

}  // namespace
}  // namespace burs
