#include "listings/spreadsheet_steps.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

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

}  // namespace
}  // namespace burs::listings
