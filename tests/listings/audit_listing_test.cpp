// The check's workbook as an independent reader (openpyxl) sees it.

#include "listings/audit_listing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "audit/audit.h"
#include "support/temp_dir.h"
#include "support/xlsx_read_back.h"

namespace burs::listings {
namespace {

using audit::Finding;
using audit::Kind;

const LocalTime kAt = [] {
  LocalTime t;
  t.year = 2026, t.month = 12, t.day = 19, t.hour = 10, t.minute = 4, t.second = 5;
  return t;
}();

audit::Report report() {
  audit::Report r;
  r.applicants = 9;
  r.results = 8;
  r.findings = {
      {Kind::Number, "12A45", "HARF YILMAZ", "Öğrenci numarası geçersiz, değerlendirilmedi", "", "\"12A45\""},
      {Kind::Identity, "00000001002", "GEÇERSİZ YILMAZ", "Kimlik numarası geçerli değil", "12345678901", ""},
      {Kind::Identity, "00000001003", "İKİZ YILMAZ",
       "Kimlik numarası başka öğrenci numarasında da var: 00000001004, 00000001011, 00000001012", "23456789138", ""},
      {Kind::Unreadable, "00000001005", "YAZIM YILMAZ", "DENE: \"e\" okunmuyor, \"E\" puan alır", "\"e\"", "\"E\""},
      {Kind::Total, "00000001009", "ELLE YILMAZ", "Kayıtlı toplam, kayıtlı yanıtların toplamı değil", "190", "165"},
  };
  r.unrecognised = {{0, 4}, {22, 1}};
  return r;
}

// What the reader gives of one cell: its kind and its value.
std::vector<std::string> seen(const test::ReadBack& rb, const std::string& ref) {
  const auto it = rb.cells.find(ref);
  if (it == rb.cells.end()) return {"?"};
  return {it->second.at(0), it->second.at(1)};
}

using Cell = std::pair<std::string, std::vector<std::string>>;

class AuditListingTest : public test::TempDirTest {};

TEST_F(AuditListingTest, ASheetPerKindHeadedLikeTheListingsAndASummary) {
  const std::string python = test::python_with_openpyxl();
  if (python.empty()) GTEST_SKIP() << "python3 with openpyxl (Debian: python3-openpyxl) is not installed";
  ASSERT_TRUE(write_audit_workbook(report(), kAt, "DENETİM.xlsx"));

  const test::ReadBack summary = test::read_back(python, "DENETİM.xlsx", 17, 2, "ÖZET");
  EXPECT_EQ(summary.all("sheet"), (std::vector<std::string>{"ÖZET", "ÖĞRENCİ NUMARASI", "KİMLİK", "OKUNMAYAN YANIT",
                                                            "DEĞİŞEN BAŞVURU", "ELLE TOPLAM"}));
  EXPECT_EQ(summary.all("title"), std::vector<std::string>{"DENETİM: ÖZET (19/12/2026 10:04:05)"});
  for (const Cell& c : std::vector<Cell>{
           {"A1", {"s", "T.C. BELVADİ ÜNİVERSİTESİ"}},
           {"A2", {"s", "ÖĞRENCİ SOSYAL DURUM BELİRLEME DEĞERLENDİRME SONUÇLARI"}},
           {"A3", {"s", "DENETİM: ÖZET (19/12/2026 10:04:05)"}},
           {"A4", {"s", "Tür"}},
           {"A5", {"s", "ÖĞRENCİ NUMARASI"}},
           {"B5", {"n", "1"}},
           {"A6", {"s", "KİMLİK"}},
           {"B6", {"n", "2"}},
           {"B7", {"n", "1"}},
           {"A8", {"s", "DEĞİŞEN BAŞVURU"}},
           {"B8", {"n", "0"}},
           {"B9", {"n", "1"}},
           {"B11", {"n", "9"}},
           {"B12", {"n", "8"}},
           {"A16", {"s", "OZDUR"}},
           {"B16", {"n", "4"}},
           {"A17", {"s", "K1IS"}},
           {"B17", {"n", "1"}},
       }) {
    EXPECT_EQ(seen(summary, c.first), c.second) << c.first;
  }

  const test::ReadBack identity = test::read_back(python, "DENETİM.xlsx", 7, 6, "KİMLİK");
  EXPECT_EQ(identity.all("merge"), (std::vector<std::string>{"A1:F1", "A2:F2", "A3:F3"}));
  EXPECT_EQ(identity.all("titles"), std::vector<std::string>{"$1:$4"});
  EXPECT_EQ(identity.all("margins"), std::vector<std::string>{"0 0 0 0"});
  for (const Cell& c : std::vector<Cell>{
           {"A3", {"s", "DENETİM: KİMLİK (19/12/2026 10:04:05)"}},
           {"A4", {"s", "Sıra No"}},
           {"F4", {"s", "Şimdiki"}},
           {"A5", {"n", "1"}},
           {"B5", {"s", "00000001002"}},
           {"C5", {"s", "GEÇERSİZ YILMAZ"}},
           {"D5", {"s", "Kimlik numarası geçerli değil"}},
           {"E5", {"s", "12345678901"}},
           {"F5", {"blank", ""}},
           {"A6", {"n", "2"}},
           {"B6", {"s", "00000001003"}},
           {"A7", {"blank", ""}},
       }) {
    EXPECT_EQ(seen(identity, c.first), c.second) << c.first;
  }
  // The caption row is the listings' own; the long finding's row is as high
  // as its wrapped lines, a short one's keeps the standard height.
  EXPECT_EQ(identity.cells.at("D6").at(6), "1") << "wrapped";
  const std::vector<std::string> heights = identity.all("height");
  EXPECT_NE(std::find(heights.begin(), heights.end(), "4 25"), heights.end());
  EXPECT_NE(std::find(heights.begin(), heights.end(), "6 38.25"), heights.end());
  EXPECT_EQ(std::find_if(heights.begin(), heights.end(), [](const std::string& h) { return h.rfind("5 ", 0) == 0; }),
            heights.end());

  // A number the evaluation would not store stands on its sheet as read.
  const test::ReadBack numbers = test::read_back(python, "DENETİM.xlsx", 6, 6, "ÖĞRENCİ NUMARASI");
  EXPECT_EQ(seen(numbers, "B5"), (std::vector<std::string>{"s", "12A45"}));
  EXPECT_EQ(seen(numbers, "D5"), (std::vector<std::string>{"s", "Öğrenci numarası geçersiz, değerlendirilmedi"}));
  EXPECT_EQ(seen(numbers, "A6"), (std::vector<std::string>{"blank", ""}));
  const test::ReadBack typed = test::read_back(python, "DENETİM.xlsx", 6, 6, "OKUNMAYAN YANIT");
  EXPECT_EQ(seen(typed, "D5"), (std::vector<std::string>{"s", "DENE: \"e\" okunmuyor, \"E\" puan alır"}));
  EXPECT_EQ(seen(typed, "F5"), (std::vector<std::string>{"s", "\"E\""}));
  const test::ReadBack changed = test::read_back(python, "DENETİM.xlsx", 6, 6, "DEĞİŞEN BAŞVURU");
  EXPECT_EQ(seen(changed, "A5"), (std::vector<std::string>{"s", "Bu türden bulgu yok."}));
  const test::ReadBack total = test::read_back(python, "DENETİM.xlsx", 6, 6, "ELLE TOPLAM");
  EXPECT_EQ(seen(total, "E5"), (std::vector<std::string>{"s", "190"}));
  EXPECT_EQ(seen(total, "F5"), (std::vector<std::string>{"s", "165"}));
  EXPECT_EQ(seen(total, "A6"), (std::vector<std::string>{"blank", ""}));
}

// A finding whose texts hold what the format cannot (a control character, a
// NUL, U+FFFE, invalid UTF-8, a text past the 32,767 characters of a cell):
// the workbook still opens, with U+FFFD in their place and the long text cut.
TEST_F(AuditListingTest, AFindingOfAnyTextLeavesAWorkbookThatOpens) {
  const std::string python = test::python_with_openpyxl();
  if (python.empty()) GTEST_SKIP() << "python3 with openpyxl (Debian: python3-openpyxl) is not installed";
  const std::string r = "\xEF\xBF\xBD";
  audit::Report hostile = report();
  hostile.findings.push_back({Kind::Unreadable, "00000001010", std::string("NUL\0 YILMAZ", 11),
                              "DENE: \"\x01\xEF\xBF\xBE\xC3(\" okunmuyor", std::string(40000, 'z'), "\"E\""});
  ASSERT_TRUE(write_audit_workbook(hostile, kAt, "DENETİM.xlsx"));
  const test::ReadBack typed = test::read_back(python, "DENETİM.xlsx", 6, 6, "OKUNMAYAN YANIT");
  EXPECT_EQ(seen(typed, "C6"), (std::vector<std::string>{"s", "NUL" + r + " YILMAZ"}));
  EXPECT_EQ(seen(typed, "D6"), (std::vector<std::string>{"s", "DENE: \"" + r + r + r + "(\" okunmuyor"}));
  EXPECT_EQ(seen(typed, "E6"), (std::vector<std::string>{"s", std::string(32766, 'z') + "…"}));
}

// A new name each time in the directory, never over an earlier workbook;
// a directory that is not there writes nothing and says so with the name.
TEST_F(AuditListingTest, ANewNameEachTimeAndAMissingDirectorySaid) {
  const Clock at = [] { return kAt; };
  std::string first, second;
  ASSERT_TRUE(write_new_audit_workbook(report(), at, "", first));
  ASSERT_TRUE(write_new_audit_workbook(report(), at, "", second));
  EXPECT_EQ(first, "DENETİM 2026-12-19 10-04-05.xlsx");
  EXPECT_EQ(second, "DENETİM 2026-12-19 10-04-05 (2).xlsx");
  std::string none;
  const Status s = write_new_audit_workbook(report(), at, "yok/", none);
  EXPECT_FALSE(s);
  EXPECT_NE(with_file(s).find("DENETİM"), std::string::npos) << with_file(s);
  EXPECT_FALSE(std::filesystem::exists("yok"));
}

}  // namespace
}  // namespace burs::listings
