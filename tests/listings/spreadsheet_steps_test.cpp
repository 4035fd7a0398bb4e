#include "listings/spreadsheet_steps.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "records/cp1254.h"
#include "sheet_log.h"
#include "support/automation_recorder.h"

namespace burs::listings {
namespace {

using sheets::Assignment;
using sheets::ValueKind;

Assignment whole(std::string path, std::int64_t v) { return {std::move(path), ValueKind::Whole, std::to_string(v)}; }
Assignment text(std::string path, std::string v) { return {std::move(path), ValueKind::Text, std::move(v)}; }

const std::string kWs = "Application.Worksheets(1).";
constexpr std::array<std::string_view, 5> kCaptions = {kSiraNo, kOgrNo, kAdiSoyadi, kPuani, kBirimiBolumu};

// The fifteen assignments of a heading block whose titles are in rows t and
// t + 1 and whose captions are in row t + 2.
std::vector<Assignment> heading_at(int t) {
  const std::string r1 = std::to_string(t), r2 = std::to_string(t + 1), r3 = std::to_string(t + 2);
  const std::string rr = r3 + ":" + r3;
  return {
      whole(kWs + "Range(\"A" + r1 + ":E" + r1 + "\").MergeCells", 1),
      text(kWs + "Cells(" + r1 + ",1).Value", "T.C. BELVADİ ÜNİVERSİTESİ"),
      whole(kWs + "Range(\"A" + r1 + "\").HorizontalAlignment", 3),
      whole(kWs + "Range(\"A" + r2 + ":E" + r2 + "\").MergeCells", 1),
      text(kWs + "Cells(" + r2 + ",1).Value", "ÖĞRENCİ SOSYAL DURUM BELİRLEME DEĞERLENDİRME SONUÇLARI"),
      whole(kWs + "Range(\"A" + r2 + "\").HorizontalAlignment", 3),
      whole(kWs + "Range(\"" + rr + "\").RowHeight", 25),
      whole(kWs + "Range(\"" + rr + "\").HorizontalAlignment", 3),
      whole(kWs + "Range(\"" + rr + "\").VerticalAlignment", 2),
      whole(kWs + "Range(\"" + rr + "\").WrapText", 1),
      text(kWs + "Cells(" + r3 + ",1).Value", "Sıra No"),
      text(kWs + "Cells(" + r3 + ",2).Value", "Ogr No"),
      text(kWs + "Cells(" + r3 + ",3).Value", "Adı Soyadı"),
      text(kWs + "Cells(" + r3 + ",4).Value", "Puanı"),
      text(kWs + "Cells(" + r3 + ",5).Value", "Birimi/Bölümü"),
  };
}

TEST(SpreadsheetStepsTest, PathsWriteRowsAsPlainDigits) {
  EXPECT_EQ(cell_path(10, 3), "Application.Worksheets(1).Cells(10,3).Value");
  EXPECT_EQ(cell_font_size_path(4, 5), "Application.Worksheets(1).Cells(4,5).Font.Size");
  EXPECT_EQ(range_path(rect("E", 4, "E", 3), "WrapText"), "Application.Worksheets(1).Range(\"E4:E3\").WrapText");
  EXPECT_EQ(range_path(row_range(3), "RowHeight"), "Application.Worksheets(1).Range(\"3:3\").RowHeight");
  // Beyond the 16-bit rows: nothing wraps.
  EXPECT_EQ(cell_path(1048576, 120), "Application.Worksheets(1).Cells(1048576,120).Value");
  EXPECT_EQ(rect("A", 4, "E", 40003), "A4:E40003");
  CellPathBuffer buffer;
  for (const auto& [r, c] : std::vector<std::pair<std::int64_t, std::int64_t>>{
           {10, 3}, {10, 125}, {4, 1}, {1048576, 120}, {1048576, 1}, {9, 7}})
    EXPECT_EQ(buffer.value(r, c), cell_path(r, c));
  // A further sheet by its number, in every path.
  EXPECT_EQ(cell_path(4, 2, 12), "Application.Worksheets(12).Cells(4,2).Value");
  EXPECT_EQ(range_path("A1:E9", "Font.Name", 2), "Application.Worksheets(2).Range(\"A1:E9\").Font.Name");
  CellPathBuffer second(2);
  EXPECT_EQ(second.value(10, 3), cell_path(10, 3, 2));
  EXPECT_EQ(second.value(10, 4), cell_path(10, 4, 2));
}

TEST(SpreadsheetStepsTest, OpeningSequenceAndWidthsAsGiven) {
  sheets::AutomationRecorder a;
  open_sheet(a);
  const std::array<std::pair<std::string_view, int>, 5> widths = {
      {{"A1", 4}, {"B1", 11}, {"C1", 27}, {"d1", 5}, {"E1", 50}}};
  set_column_widths(a, widths);
  const std::vector<Assignment> want = {
      text("create", "Excel.Sheet.5"),
      whole("report_errors", 1),
      whole("Application.Visible", 1),
      text("Application.Windows(1).Caption", "ÖĞRENCİ SOSYAL DURUM BELİRLEME DEĞERLENDİRME SONUÇLARI"),
      whole(kWs + "Range(\"A1\").ColumnWidth", 4),
      whole(kWs + "Range(\"B1\").ColumnWidth", 11),
      whole(kWs + "Range(\"C1\").ColumnWidth", 27),
      whole(kWs + "Range(\"d1\").ColumnWidth", 5),  // column D in lower case
      whole(kWs + "Range(\"E1\").ColumnWidth", 50),
  };
  EXPECT_EQ(a.log, want);
}

TEST(SpreadsheetStepsTest, HeadingBlocksAndPageBreakAboveTheNewBlock) {
  sheets::AutomationRecorder a;
  std::int64_t row = 0;
  heading_block(a, row, kCaptions);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(a.log, heading_at(1));

  // Data rows 4 to 63 written: the break goes above row 64, the new block
  // fills 64 to 66.
  a.log.clear();
  row = 63;
  page_break_with_heading(a, row, kCaptions);
  EXPECT_EQ(row, 66);
  std::vector<Assignment> want = {whole(kWs + "Rows(\"64:64\").PageBreak", 1)};
  for (Assignment& x : heading_at(64)) want.push_back(std::move(x));
  EXPECT_EQ(a.log, want);
}

TEST(SpreadsheetStepsTest, FinishingSequenceSendsTheWindowStateAsText) {
  sheets::AutomationRecorder a;
  finish_sheet(a);
  const std::vector<Assignment> want = {
      whole("Application.Windows(1).DisplayGridlines", 1), whole(kWs + "PageSetup().TopMargin", 0),
      whole(kWs + "PageSetup().BottomMargin", 0),          whole(kWs + "PageSetup().LeftMargin", 0),
      whole(kWs + "PageSetup().RightMargin", 0),           whole(kWs + "PageSetup().CenterHorizontally", 1),
      whole(kWs + "PageSetup().CenterVertically", 1),      text("Application.Windows(1).WindowState", "-4137"),
  };
  EXPECT_EQ(a.log, want);
}

// Entries of the given unit texts (UTF-8), each `count` times, in order.
SonucQueue queue_of(const std::vector<std::pair<std::string, int>>& units) {
  SonucQueue q;
  for (const auto& [unit, count] : units) {
    for (int i = 0; i < count; ++i) {
      q.buf = {};
      q.buf.RPTKOD = from_utf8(unit);
      q.buf.OGRNO = std::to_string(10000000000 + q.count());
      q.append();
    }
  }
  return q;
}

// The department listing's count of a page's rows.
constexpr PageCount kPages{3, 3, 3, 63};

// A sheet ends where its next break would be one too many, whether that break
// starts a block or a page of a long block; the next sheet starts there.
TEST(SpreadsheetStepsTest, PlansSheetsSoThatEveryBreakFits) {
  std::vector<std::pair<std::string, int>> thousand_one_hundred;
  for (int i = 0; i < 1100; ++i) thousand_one_hundred.push_back({"BİRİM " + std::to_string(10000 + i), 1});
  const struct {
    const char* what;
    std::vector<std::pair<std::string, int>> units;
    std::size_t max_breaks;
    std::vector<UnitSheet> want;
  } cases[] = {
      {"no entries: one empty sheet", {}, 1023, {{0, 0}}},
      {"breaks to spare", {{"A", 100}, {"B", 1}}, 1023, {{0, 101}}},
      {"blocks of one entry, two breaks a sheet",
       {{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}, {"E", 1}},
       2,
       {{0, 3}, {3, 5}}},
      // 60 rows on a first page, 60 on each full page after it.
      {"one long block, one break a sheet", {{"A", 200}}, 1, {{0, 120}, {120, 200}}},
      {"a block ending a full page breaks once", {{"A", 60}, {"B", 60}, {"C", 1}}, 1, {{0, 120}, {120, 121}}},
      {"1,100 blocks, 1,023 breaks a sheet", thousand_one_hundred, 1023, {{0, 1024}, {1024, 1100}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(plan_unit_sheets(queue_of(c.units), kPages, c.max_breaks), c.want);
  }
}

// Each sheet of a planned listing written on its own sheet: its breaks fit,
// its first row of data is the one after its heading, every block starts on
// its page, and every page holds the rows it would hold on one sheet without
// bounds.
TEST(SpreadsheetStepsTest, WritesEachPlannedSheetFromItsHeadingWithThePagesOfOneSheet) {
  const SonucQueue q = queue_of({{"A", 130}, {"B", 2}, {"C", 70}});
  const auto run = [&](std::size_t max_breaks) {
    const std::vector<UnitSheet> plan = plan_unit_sheets(q, kPages, max_breaks);
    sheets::AutomationRecorder a;
    std::vector<std::vector<std::int64_t>> pages;  // the page counter of each row, by sheet
    std::int64_t p = kPages.first;
    for (std::size_t k = 0; k < plan.size(); ++k) {
      const auto sheet = static_cast<std::int64_t>(k) + 1;
      std::int64_t row = 0;
      heading_block(a, row, kCaptions, sheet);
      pages.emplace_back();
      write_unit_blocks(a, row, q, plan[k], sheet, kCaptions, kPages, p,
                        [&](std::size_t, std::int64_t, std::int64_t page) { pages.back().push_back(page); });
    }
    return std::pair{a.log, pages};
  };
  const auto [unbounded, one_sheet] = run(1023);
  ASSERT_EQ(one_sheet.size(), 1u);
  const auto [bounded, sheets] = run(1);
  ASSERT_EQ(sheets.size(), 3u);
  std::vector<std::int64_t> joined;
  for (const auto& s : sheets) joined.insert(joined.end(), s.begin(), s.end());
  EXPECT_EQ(joined, one_sheet.front());

  // One break a sheet. Sheet 1: A's first two pages; sheet 2: A's last 10
  // and B, a page each; sheet 3: C, whose first page holds 61.
  const auto breaks_on = [&](const std::vector<sheets::Assignment>& log, int sheet) {
    std::vector<std::string> rows;
    const std::string head = "Application.Worksheets(" + std::to_string(sheet) + ").Rows(\"";
    for (const auto& x : log)
      if (x.path.rfind(head, 0) == 0) rows.push_back(x.path.substr(head.size(), x.path.find(':') - head.size()));
    return rows;
  };
  EXPECT_EQ(breaks_on(bounded, 1), std::vector<std::string>{"64"});
  EXPECT_EQ(breaks_on(bounded, 2), std::vector<std::string>{"14"});
  EXPECT_EQ(breaks_on(bounded, 3), std::vector<std::string>{"65"});
  EXPECT_EQ(sheets[0].size(), 120u);
  EXPECT_EQ(sheets[1].size(), 12u);
  EXPECT_EQ(sheets[2].size(), 70u);
}

// Sheets named by their first and last unit: within 31 characters, a cut
// part ending in "…", the letters a tab may not carry replaced, and no two
// alike to the spreadsheet; a name a tab cannot carry at all is the
// sheet's number.
TEST(SpreadsheetStepsTest, NamesSheetsByTheirFirstAndLastUnit) {
  const std::string long_a = "MÜHENDİSLİK FAKÜLTESİ BİLGİSAYAR MÜHENDİSLİĞİ";
  const std::string long_b = "TIP FAKÜLTESİ İÇ HASTALIKLARI";
  const struct {
    const char* what;
    std::vector<std::pair<std::string, int>> units;
    std::vector<UnitSheet> plan;
    std::vector<std::string> want;
  } cases[] = {
      {"short units whole", {{"FEN FİZİK", 1}, {"HUKUK", 1}, {"TIP", 1}}, {{0, 2}, {2, 3}}, {"FEN FİZİK–HUKUK", "TIP"}},
      {"two long ones cut to half the room each",
       {{long_a, 1}, {long_b, 1}},
       {{0, 2}, {1, 2}},
       {"MÜHENDİSLİK FA…–TIP FAKÜLTESİ…", "TIP FAKÜLTESİ İÇ HASTALIKLARI"}},
      {"a short first leaves its room to the last",
       {{"HUKUK", 1}, {long_a, 1}},
       {{0, 2}},
       {"HUKUK–MÜHENDİSLİK FAKÜLTESİ Bİ…"}},
      {"one long unit alone", {{long_a, 1}}, {{0, 1}}, {"MÜHENDİSLİK FAKÜLTESİ BİLGİSAY…"}},
      {"letters a tab may not carry", {{"A/B: C*D?[E]\\F", 1}}, {{0, 1}}, {"A-B- C-D--E--F"}},
      {"the same unit on three sheets, then one that differs only in case",
       {{"FEN", 3}, {"fen", 1}},
       {{0, 1}, {1, 2}, {2, 3}, {3, 4}},
       {"FEN", "FEN (2)", "FEN (3)", "fen (4)"}},
      {"a long name numbered within the 31",
       {{long_a, 2}},
       {{0, 1}, {1, 2}},
       {"MÜHENDİSLİK FAKÜLTESİ BİLGİSAY…", "MÜHENDİSLİK FAKÜLTESİ BİLG… (2)"}},
      {"blank units and the reserved name", {{"", 1}, {"History", 1}}, {{0, 1}, {1, 2}}, {"Sayfa 1", "Sayfa 2"}},
      {"control characters",
       {{"A\x01\x1F"
         "B",
         1},
        {"\x02", 1}},
       {{0, 1}, {1, 2}},
       {"A  B", "Sayfa 2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> names = unit_sheet_names(queue_of(c.units), c.plan);
    EXPECT_EQ(names, c.want);
    for (const std::string& n : names) EXPECT_TRUE(sheets::sheet_name_allowed(n)) << n;
  }
}

// Entries past several stretches of the scratch file, with a tail still in
// memory, read back in order, backwards and after a clear.
TEST(SpreadsheetStepsTest, SpilledEntriesReadBackAsAppended) {
  const SonucQueue q = queue_of({{"İKTİSAT FAKÜLTESİ", 2500}, {"ŞEHİR", 3000}, {"ÇİZİM", 7}});
  SpilledEntries s;
  for (std::size_t i = 0; i < q.count(); ++i) s.append(q[i]);
  ASSERT_EQ(s.count(), q.count());
  for (std::size_t i = 0; i < q.count(); ++i) ASSERT_EQ(s.at(i).OGRNO.view(), q[i].OGRNO.view()) << i;
  for (std::size_t i = q.count(); i-- > 0;) ASSERT_EQ(s.at(i).RPTKOD.view(), q[i].RPTKOD.view()) << i;
  s.clear();
  EXPECT_EQ(s.count(), 0u);
  s.append(q[q.count() - 1]);
  ASSERT_EQ(s.count(), 1u);
  EXPECT_EQ(s.at(0).OGRNO.view(), q[q.count() - 1].OGRNO.view());
}

}  // namespace
}  // namespace burs::listings
