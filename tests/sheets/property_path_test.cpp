// The path grammar: every form the listings send, the liberties the
// spreadsheet application takes with them, and paths it refuses.

#include "sheets/property_path.h"

#include <gtest/gtest.h>

#include <string>

namespace burs::sheets {
namespace {

// "Font.Size E4" for a range property, the property's name alone otherwise,
// after "2!" for a sheet other than the first; "refused" when the path names
// nothing.
std::string resolved(std::string_view path) {
  const auto p = parse_path(path);
  if (!p) return "refused";
  std::string s = p->sheet != 1 ? std::to_string(p->sheet) + "!" : "";
  s += property_name(p->property);
  if (is_range_property(p->property)) s += ' ' + range_text(p->range);
  return s;
}

const std::string kWs = "Application.Worksheets(1).";

TEST(PropertyPath, ResolvesEveryFormAsTheApplicationDoes) {
  const struct {
    std::string path, expected;
  } cases[] = {
      // The forms the listings send.
      {"Application.Visible", "Visible"},
      {"Application.Windows(1).Caption", "Caption"},
      {"Application.Windows(1).DisplayGridlines", "DisplayGridlines"},
      {"Application.Windows(1).WindowState", "WindowState"},
      {kWs + "Range(\"A1\").ColumnWidth", "ColumnWidth A1"},
      {kWs + "Range(\"d1\").ColumnWidth", "ColumnWidth D1"},
      {kWs + "Range(\"s1:t1\").ColumnWidth", "ColumnWidth S1:T1"},
      {kWs + "Range(\"A1:E1\").MergeCells", "MergeCells A1:E1"},
      {kWs + "Range(\"A2\").HorizontalAlignment", "HorizontalAlignment A2"},
      {kWs + "Range(\"3:3\").RowHeight", "RowHeight 3:3"},
      {kWs + "Range(\"3:3\").VerticalAlignment", "VerticalAlignment 3:3"},
      {kWs + "Range(\"3:3\").WrapText", "WrapText 3:3"},
      {kWs + "Cells(10,3).Value", "Value C10"},
      {kWs + "Cells(4,5).Font.Size", "Font.Size E4"},
      {kWs + "Rows(\"64:64\").PageBreak", "PageBreak 64:64"},
      {kWs + "Range(\"B6:E153\").HorizontalAlignment", "HorizontalAlignment B6:E153"},
      {kWs + "Range(\"A1:E153\").Font.Name", "Font.Name A1:E153"},
      {kWs + "Range(\"A4:E153\").Borders().LineStyle", "Borders().LineStyle A4:E153"},
      {kWs + "PageSetup().TopMargin", "TopMargin"},
      {kWs + "PageSetup().BottomMargin", "BottomMargin"},
      {kWs + "PageSetup().LeftMargin", "LeftMargin"},
      {kWs + "PageSetup().RightMargin", "RightMargin"},
      {kWs + "PageSetup().CenterHorizontally", "CenterHorizontally"},
      {kWs + "PageSetup().CenterVertically", "CenterVertically"},
      // Further sheets: named (which adds one past the last) and addressed
      // by number, the cells' short form too.
      {"Application.Worksheets(1).Name", "Name"},
      {"Application.Worksheets(2).Name", "2!Name"},
      {"Application.Worksheets(2).Cells(10,3).Value", "2!Value C10"},
      {"Application.Worksheets(12).Cells(4,5).Font.Size", "12!Font.Size E4"},
      {"Application.Worksheets(3).Rows(\"64:64\").PageBreak", "3!PageBreak 64:64"},
      {"Application.Worksheets(2).PageSetup().PrintTitleRows", "2!PrintTitleRows"},
      {"Application.Worksheets( 2 ).Range(\"A1:E3\").Value", "2!Value A1:E3"},
      // A rectangle from any two opposite corners.
      {kWs + "Range(\"E4:E3\").WrapText", "WrapText E3:E4"},
      {kWs + "Range(\"E4:A1\").Value", "Value A1:E4"},
      {kWs + "Range(\"E1:A4\").Value", "Value A1:E4"},
      {kWs + "Range(\"5:3\").RowHeight", "RowHeight 3:5"},
      // Names without regard to case, absolute references, spaces between
      // arguments, the other ways of naming rows, columns and rectangles.
      {"application.worksheets(1).cells(1,1).value", "Value A1"},
      {"APPLICATION.WINDOWS(1).CAPTION", "Caption"},
      {kWs + "Cells( 4 , 2 ).Value", "Value B4"},
      {kWs + "Range(\"$B$2:$c3\").Value", "Value B2:C3"},
      {kWs + "Range(\"A1\", \"C3\").Value", "Value A1:C3"},
      {kWs + "Range(\"a:b\").ColumnWidth", "ColumnWidth A:B"},
      {kWs + "Range(\"$3:$3\").RowHeight", "RowHeight 3:3"},
      {kWs + "Rows(5).PageBreak", "PageBreak 5:5"},
      {kWs + "Rows(\"7\").RowHeight", "RowHeight 7:7"},
      {kWs + "Columns(3).ColumnWidth", "ColumnWidth C:C"},
      {kWs + "Columns(\"AA:AB\").ColumnWidth", "ColumnWidth AA:AB"},
      {kWs + "Cells.Font.Name", "Font.Name A1:XFD1048576"},
      {kWs + "Range(\"A1\").Borders.LineStyle", "Borders().LineStyle A1"},
      {kWs + "PageSetup.TopMargin", "TopMargin"},
      {kWs + "Range(\"XFD1\").Value", "Value XFD1"},
      // Past the last row the path still names cells; the workbook refuses
      // to write such a sheet.
      {kWs + "Cells(1048577,1).Value", "Value A1048577"},
      // Refused.
      {"", "refused"},
      {"Worksheets(1).Cells(1,1).Value", "refused"},
      {"Application.Worksheets(0).Cells(1,1).Value", "refused"},
      {"Application.Worksheets(65536).Name", "refused"},
      {"Application.Worksheets.Name", "refused"},
      {"Application.Windows(2).Caption", "refused"},
      {"Application.Windows(1).Title", "refused"},
      {kWs + "Cells(1,1)", "refused"},
      {kWs + "Cells(1,1).Value.Text", "refused"},
      {kWs + "Cells(1,1).Value ", "refused"},
      {kWs + "Cells(0,1).Value", "refused"},
      {kWs + "Cells(1,0).Value", "refused"},
      {kWs + "Cells(-1,1).Value", "refused"},
      {kWs + "Cells(4.0,1).Value", "refused"},
      {kWs + "Cells(1,16385).Value", "refused"},
      {kWs + "Range(\"XFE1\").ColumnWidth", "refused"},
      {kWs + "Range(\"ABCD1\").ColumnWidth", "refused"},
      {kWs + "Range(\"A0\").Value", "refused"},
      {kWs + "Range(\"A1:3\").Value", "refused"},
      {kWs + "Range(\"3\").RowHeight", "refused"},
      {kWs + "Range(\"A1 B2\").Value", "refused"},
      {kWs + "Range(\"A1\".Value", "refused"},
      {kWs + "Range(A1).Value", "refused"},
      {kWs + "Range(\"A1\").Bold", "refused"},
      {kWs + "Range(\"A1\").Font.Bold", "refused"},
      {kWs + "Range(\"A1\").Borders(7).LineStyle", "refused"},
      {kWs + "Rows(\"A:A\").PageBreak", "refused"},
      {kWs + "Columns(\"3:3\").ColumnWidth", "refused"},
      {kWs + "PageSetup().Orientation", "Orientation"},
      {kWs + "PageSetup().Zoom", "refused"},
  };
  for (const auto& c : cases) EXPECT_EQ(resolved(c.path), c.expected) << c.path;
}

TEST(PropertyPath, ColumnNamesRunFromAToXFD) {
  const std::pair<std::uint32_t, const char*> cases[] = {{1, "A"},    {4, "D"},    {26, "Z"},    {27, "AA"},
                                                         {120, "DP"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
  for (const auto& [n, name] : cases) EXPECT_EQ(column_name(n), name);
}

}  // namespace
}  // namespace burs::sheets
