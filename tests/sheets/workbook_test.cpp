// The workbook as the listings drive it: values of each kind, later
// assignments winning cell by cell and attribute by attribute, automation
// errors counted while the build goes on, and ranges held without being
// spread over their cells.

#include "sheets/workbook.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "sheets/cell_stream.h"
#include "support/automation_recorder.h"

namespace burs::sheets {
namespace {

const std::string kWs = "Application.Worksheets(1).";

std::string ws(std::string_view rest) { return kWs + std::string(rest); }

Workbook started() {
  Workbook b;
  b.create_object(kSheetClass);
  b.report_errors(1);
  return b;
}

// Each assignment is taken or refused with its value as the application
// would take it; one refused assignment counts one error.
TEST(Workbook, TakesOrRefusesEachValueAsTheApplicationWould) {
  const struct {
    std::string path;
    Value value;
    bool taken;
  } cases[] = {
      {"Application.Visible", std::int64_t{1}, true},
      {"Application.Visible", std::string("evet"), false},
      {"Application.Windows(1).Caption", std::string("BAŞLIK"), true},
      {"Application.Windows(1).WindowState", std::string("-4137"), true},
      {"Application.Windows(1).WindowState", std::int64_t{-4137}, true},
      {"Application.Windows(1).WindowState", std::string("büyük"), false},
      {"Application.Windows(1).WindowState", std::int64_t{5}, false},
      {ws("Range(\"A1\").HorizontalAlignment"), std::int64_t{3}, true},
      {ws("Range(\"A1\").HorizontalAlignment"), std::string("3"), true},
      {ws("Range(\"A1\").HorizontalAlignment"), 3.0, true},
      {ws("Range(\"A1\").HorizontalAlignment"), std::int64_t{9}, false},
      {ws("Range(\"3:3\").VerticalAlignment"), std::int64_t{2}, true},
      {ws("Range(\"3:3\").VerticalAlignment"), std::int64_t{7}, false},
      {ws("Range(\"3:3\").WrapText"), std::int64_t{1}, true},
      {ws("Range(\"3:3\").WrapText"), std::string("True"), true},
      {ws("Range(\"3:3\").WrapText"), std::string("x"), false},
      {ws("Range(\"A1\").ColumnWidth"), std::int64_t{11}, true},
      {ws("Range(\"A1\").ColumnWidth"), 8.43, true},
      {ws("Range(\"A1\").ColumnWidth"), std::int64_t{256}, false},
      {ws("Range(\"A1\").ColumnWidth"), std::int64_t{-1}, false},
      {ws("Range(\"A1\").ColumnWidth"), std::string("geniş"), false},
      {ws("Range(\"3:3\").RowHeight"), std::int64_t{25}, true},
      {ws("Range(\"3:3\").RowHeight"), std::int64_t{410}, false},
      {ws("Range(\"A1:E1\").Font.Name"), std::string("Tahoma"), true},
      {ws("Range(\"A1:E1\").Font.Name"), std::string(""), false},
      {ws("Range(\"A1:E1\").Font.Size"), std::int64_t{8}, true},
      {ws("Range(\"A1:E1\").Font.Size"), std::int64_t{0}, false},
      {ws("Range(\"A4:E3\").Borders().LineStyle"), std::int64_t{1}, true},
      {ws("Range(\"A4:E3\").Borders().LineStyle"), std::int64_t{2}, false},
      {ws("Range(\"A1:E1\").MergeCells"), std::int64_t{1}, true},
      {ws("Rows(\"64:64\").PageBreak"), std::int64_t{1}, true},
      {ws("Rows(\"64:64\").PageBreak"), std::int64_t{2}, false},
      {ws("Range(\"A64\").PageBreak"), std::int64_t{1}, false},
      {ws("PageSetup().TopMargin"), std::int64_t{0}, true},
      {ws("PageSetup().TopMargin"), std::int64_t{-1}, false},
      {ws("PageSetup().CenterVertically"), std::int64_t{1}, true},
      {ws("Cells(4,2).Value"), std::string("00012345678"), true},
      {ws("Cells(4,2).Value"), 2.5, true},
      {ws("Cells(4,2).Value"), std::nan(""), false},
      // Texts the format cannot hold are taken as it can hold them (see
      // HoldsEveryTextAsTheFormatCanHoldIt).
      {ws("Cells(4,2).Value"), std::string(32768, 'x'), true},
      {ws("Cells(4,2).Value"), std::string("\xC4"), true},
      {"Application.Worksheets(2).Cells(1,1).Value", std::int64_t{1}, false},  // no such sheet yet
      {"Application.Worksheets(2).Name", std::string("İKİNCİ"), true},
      {"Application.Worksheets(3).Name", std::string("ÜÇ"), false},  // not one past the last
      {"Application.Worksheets(1).Name", std::int64_t{1}, false},
      {"Application.Worksheets(1).Name", std::string(""), false},
      {"Application.Worksheets(1).Name", std::string("A/B"), false},
      {"Application.Worksheets(1).Name", std::string("'ADI"), false},
      {"Application.Worksheets(1).Name", std::string("history"), false},
      {"Application.Worksheets(1).Name", std::string(31, 'x'), true},
      {"Application.Worksheets(1).Name", std::string(32, 'x'), false},
      {ws("Cells(4,2).Valu"), std::int64_t{1}, false},
  };
  for (const auto& c : cases) {
    Workbook b = started();
    b.set(c.path, c.value);
    EXPECT_EQ(b.errors().count, c.taken ? 0u : 1u) << c.path << " = " << value_text(c.value);
  }
}

TEST(Workbook, CountsErrorsKeepsTheFirstAndGoesOn) {
  Workbook b;
  b.create_object(kSheetClass);
  b.set(ws("Cells(1,1).Bold"), std::int64_t{1});  // before reporting is switched on: unnoticed
  b.report_errors(1);
  b.set_whole(ws("Range(\"A1\").HorizontalAlignment"), 42);
  b.set_text(ws("Cells(1,1).Value"), "kept");
  b.set_whole(ws("Range(\"ZZZZ1\").ColumnWidth"), 5);
  b.set_whole("Application.Worksheets(2).Cells(1,1).Value", 1);
  b.set_whole(ws("Range(\"A1\").HorizontalAlignment"), 3);
  EXPECT_EQ(b.errors().count, 3u);
  EXPECT_EQ(b.errors().first_path, ws("Range(\"A1\").HorizontalAlignment"));
  EXPECT_EQ(b.errors_message(),
            "Hesap tablosunda 3 özellik ataması yapılamadı.\nİlki: " + ws("Range(\"A1\").HorizontalAlignment"));
  EXPECT_EQ(b.value(1, 1), Value(std::string("kept")));
  EXPECT_EQ(b.format(1, 1).horizontal, HAlign::Centre);

  // A new object starts a new build: empty, without errors.
  b.create_object(kSheetClass);
  EXPECT_EQ(b.errors().count, 0u);
  EXPECT_EQ(b.errors_message(), "");
  EXPECT_EQ(b.value(1, 1), std::nullopt);

  b.create_object("Word.Document");
  EXPECT_EQ(b.errors().count, 1u);
  EXPECT_EQ(b.errors().first_path, "Word.Document");
}

// Rows past the sheet's last are not held and are no automation error: the
// writer refuses the whole sheet with its own message.
TEST(Workbook, NotesRowsPastTheLastAndHoldsNothingForThem) {
  Workbook b = started();
  b.set_text(ws("Cells(1048576,1).Value"), "last");
  b.set_text(ws("Cells(1048577,1).Value"), "beyond");
  b.set_whole(ws("Range(\"A4:E1048600\").Borders().LineStyle"), 1);
  EXPECT_EQ(b.errors().count, 0u);
  EXPECT_EQ(b.rows_beyond_limit(), 1048600u);
  EXPECT_EQ(b.value(1048576, 1), Value(std::string("last")));
  EXPECT_EQ(b.format(5, 1).border, LineStyle::None);
}

struct Look {
  std::uint32_t row, column;
  double font_size;
  HAlign horizontal;
  bool wrap;
};

// Formats resolve cell by cell and attribute by attribute to the latest
// assignment, whatever the shapes of the ranges and whenever the values came.
TEST(Workbook, LaterAssignmentsWinCellByCellAndAttributeByAttribute) {
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::int64_t>> formats_before, formats_after;
    std::vector<Look> expected;
  } cases[] = {
      {"a range's format before and after a value both hold",
       {{"Range(\"A1:E5\").Font.Size", 10}},
       {{"Range(\"A1:E5\").WrapText", 1}},
       {{2, 2, 10, HAlign::General, true}}},
      {"a later range wins on the cells it shares with an earlier one",
       {{"Range(\"A1:E5\").Font.Size", 10}, {"Range(\"E1:E3\").Font.Size", 8}},
       {},
       {{2, 5, 8, HAlign::General, false}, {2, 4, 10, HAlign::General, false}, {4, 5, 10, HAlign::General, false}}},
      {"... and an earlier one keeps them when it comes last",
       {{"Range(\"E1:E3\").Font.Size", 8}, {"Range(\"A1:E5\").Font.Size", 10}},
       {},
       {{2, 5, 10, HAlign::General, false}}},
      {"each attribute from its own latest assignment",
       {{"Range(\"A1:B2\").HorizontalAlignment", 3}, {"Cells(1,1).Font.Size", 8}},
       {{"Range(\"B1:B1\").HorizontalAlignment", 2}},
       {{1, 1, 8, HAlign::Centre, false}, {1, 2, 0, HAlign::Left, false}, {2, 2, 0, HAlign::Centre, false}}},
      {"a whole row's format reaches cells written later, and empty ones",
       {{"Range(\"3:3\").WrapText", 1}, {"Range(\"3:3\").HorizontalAlignment", 3}},
       {{"Range(\"B3\").HorizontalAlignment", 2}},
       {{3, 7, 0, HAlign::Centre, true}, {3, 2, 0, HAlign::Left, true}, {3, 200, 0, HAlign::Centre, true}}},
      {"a whole row after a cell wins there too",
       {{"Range(\"B3\").HorizontalAlignment", 2}},
       {{"Range(\"3:3\").HorizontalAlignment", 3}},
       {{3, 2, 0, HAlign::Centre, false}}},
      {"a whole column and a later row meet in their common cell",
       {{"Columns(\"C\").Font.Size", 8}},
       {{"Range(\"6:6\").Font.Size", 14}, {"Range(\"C5\").Font.Size", 12}},
       {{5, 3, 12, HAlign::General, false},
        {6, 3, 14, HAlign::General, false},
        {7, 3, 8, HAlign::General, false},
        {6, 9, 14, HAlign::General, false},
        {9, 9, 0, HAlign::General, false}}},
      {"setting the default back is a later assignment like any other",
       {{"Range(\"A1:E9\").HorizontalAlignment", 3}},
       {{"Range(\"B6:E9\").HorizontalAlignment", 1}},
       {{5, 2, 0, HAlign::Centre, false}, {6, 2, 0, HAlign::General, false}, {6, 1, 0, HAlign::Centre, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Workbook b = started();
    for (const auto& [path, v] : c.formats_before) b.set_whole(ws(path), v);
    for (const Look& l : c.expected)
      b.set_text(ws("Cells(" + std::to_string(l.row) + "," + std::to_string(l.column) + ").Value"), "x");
    for (const auto& [path, v] : c.formats_after) b.set_whole(ws(path), v);
    ASSERT_EQ(b.errors().count, 0u) << b.errors().first_path;
    for (const Look& l : c.expected) {
      const CellFormat f = b.format(l.row, l.column);
      EXPECT_EQ(f.font_size, l.font_size) << l.row << "," << l.column;
      EXPECT_EQ(f.horizontal, l.horizontal) << l.row << "," << l.column;
      EXPECT_EQ(f.wrap, l.wrap) << l.row << "," << l.column;
      EXPECT_EQ(b.value(l.row, l.column), Value(std::string("x")));
    }
  }
}

TEST(Workbook, LaterValuesWidthsHeightsAndMergesWin) {
  Workbook b = started();
  // Values in any order: the last one given to a cell stands, with its kind.
  b.set_text(ws("Cells(5,1).Value"), "first");
  b.set_text(ws("Cells(4,1).Value"), "0095");
  b.set_whole(ws("Cells(5,1).Value"), 7);
  b.set_text(ws("Cells(4,2).Value"), "Birimi   ");
  b.set_real(ws("Cells(3,1).Value"), 2.5);
  b.set_text(ws("Range(\"C1:D2\").Value"), "all");
  b.set_text(ws("Cells(2,4).Value"), "one");
  EXPECT_EQ(b.value(5, 1), Value(std::int64_t{7}));
  EXPECT_EQ(b.value(4, 1), Value(std::string("0095")));
  EXPECT_EQ(b.value(4, 2), Value(std::string("Birimi   ")));
  EXPECT_EQ(b.value(3, 1), Value(2.5));
  EXPECT_EQ(b.value(1, 3), Value(std::string("all")));
  EXPECT_EQ(b.value(2, 4), Value(std::string("one")));
  EXPECT_EQ(b.value(2, 5), std::nullopt);

  b.set_whole(ws("Range(\"A1\").ColumnWidth"), 5);
  b.set_whole(ws("Range(\"a1:B1\").ColumnWidth"), 7);
  b.set_whole(ws("Range(\"s1:t1\").ColumnWidth"), 11);
  EXPECT_EQ(b.column_width(1), 7);
  EXPECT_EQ(b.column_width(2), 7);
  EXPECT_EQ(b.column_width(3), -1);
  EXPECT_EQ(b.column_width(19), 11);
  EXPECT_EQ(b.column_width(20), 11);

  b.set_whole(ws("Range(\"3:3\").RowHeight"), 25);
  b.set_whole(ws("Range(\"A3:A4\").RowHeight"), 30);
  EXPECT_EQ(b.row_height(3), 30);
  EXPECT_EQ(b.row_height(4), 30);
  EXPECT_EQ(b.row_height(5), kStandardRowHeight);

  // A merge over an earlier one replaces it; unmerging any of its cells
  // undoes it; a single cell is no merge.
  b.set_whole(ws("Range(\"A1:E1\").MergeCells"), 1);
  b.set_whole(ws("Range(\"A2:E2\").MergeCells"), 1);
  b.set_whole(ws("Range(\"G1\").MergeCells"), 1);
  EXPECT_EQ(b.merges(), (std::vector<CellRange>{{1, 1, 1, 5}, {2, 2, 1, 5}}));
  b.set_whole(ws("Range(\"D2:B1\").MergeCells"), 1);
  EXPECT_EQ(b.merges(), (std::vector<CellRange>{{1, 2, 2, 4}}));
  b.set_whole(ws("Range(\"C2\").MergeCells"), 0);
  EXPECT_TRUE(b.merges().empty());

  b.set_whole(ws("Rows(\"64:64\").PageBreak"), 1);
  b.set_whole(ws("Rows(\"10:10\").PageBreak"), 1);
  b.set_whole(ws("Rows(\"20:20\").PageBreak"), 1);
  b.set_whole(ws("Rows(\"20:20\").PageBreak"), -4142);
  EXPECT_EQ(b.row_breaks(), (std::vector<std::uint32_t>{10, 64}));
}

// A build of a million rows keeps its range formats as ranges, and a format
// given cell by cell down a column as one range.
TEST(Workbook, HoldsRangesWithoutSpreadingThemOverTheirCells) {
  Workbook b = started();
  b.set_whole(ws("Range(\"A4:E1000000\").Borders().LineStyle"), 1);
  b.set_text(ws("Range(\"A1:E1000000\").Font.Name"), "Tahoma");
  for (int r = 4; r <= 200000; ++r) {
    b.set_whole(ws("Cells(" + std::to_string(r) + ",5).Font.Size"), 8);
    b.set_whole(ws("Cells(" + std::to_string(r) + ",1).Value"), r - 3);
  }
  EXPECT_EQ(b.errors().count, 0u);
  EXPECT_LT(b.bytes_held(), std::size_t(4) << 20);
  EXPECT_EQ(b.format(999999, 2).border, LineStyle::Continuous);
  EXPECT_EQ(b.format(150000, 5).font_size, 8);
  EXPECT_EQ(b.format(200001, 5).font_size, 0);
  EXPECT_EQ(b.format(150000, 5).font_name, "Tahoma");
  EXPECT_EQ(b.value(200000, 1), Value(std::int64_t{199997}));
}

// Texts ending in spaces (the fixed-width fields of the full listing) are
// held with their spaces as a count and walked whole, each followed by a NUL
// as the writer needs, whether a cell's last text came in order or later.
TEST(Workbook, GivesBackTrailingSpacesItHoldsAsACount) {
  const std::string texts[] = {"",
                               " ",
                               "  ",
                               "a ",
                               "a  ",
                               "Ali" + std::string(8, ' '),
                               std::string(20, ' '),
                               "Şişli  Köy " + std::string(17, ' '),
                               "a  b",
                               std::string(300, 'x') + "   "};
  Workbook b = started();
  for (int i = 0; i < 10; ++i) b.set_text(ws("Cells(1," + std::to_string(i + 1) + ").Value"), texts[i]);
  // A second run over the first row: row 1 again, in reverse.
  for (int i = 9; i >= 0; --i) b.set_text(ws("Cells(2," + std::to_string(i + 1) + ").Value"), "x");
  for (int i = 9; i >= 0; --i) b.set_text(ws("Cells(2," + std::to_string(i + 1) + ").Value"), texts[i]);
  struct Texts : SheetVisitor {
    std::vector<std::string> seen;
    bool terminated = true;
    void column(const ColumnSpan&, const CellFormat&) override {}
    void row(std::uint32_t, double, std::uint32_t, const CellFormat&) override {}
    void cell(std::uint32_t, std::uint32_t, const CellContent& c, std::uint32_t, const CellFormat&) override {
      seen.emplace_back(c.text);
      terminated = terminated && c.text.data()[c.text.size()] == '\0';
    }
  } walk;
  b.visit(walk);
  ASSERT_EQ(walk.seen.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(walk.seen[static_cast<std::size_t>(i)], texts[i % 10]) << i;
  EXPECT_TRUE(walk.terminated);

  // 100,000 fields of 121 bytes, all but one of them spaces.
  Workbook wide = started();
  for (int r = 1; r <= 100000; ++r)
    wide.set_text(ws("Cells(" + std::to_string(r) + ",1).Value"), "x" + std::string(120, ' '));
  EXPECT_EQ(wide.text_bytes(), 12100000u);
  EXPECT_LT(wide.bytes_held(), std::size_t(2) << 20);
  EXPECT_GE(wide.bytes_unpacked(), wide.text_bytes());
  EXPECT_EQ(wide.value(77777, 1), Value("x" + std::string(120, ' ')));
}

// A sheet written in row order that grows past what is held in memory goes
// on to a scratch file and is walked back whole: every cell's content, texts
// with trailing spaces among them, and the later assignments of a second run
// over cells already written out winning as they do in memory.
TEST(Workbook, ASheetLargerThanItHoldsInMemoryIsWalkedBackWhole) {
  constexpr int kRows = 20000, kColumns = 10;
  const auto text_of = [](int r, int c) {
    std::string t = 'r' + std::to_string(r) + "c" + std::to_string(c) + std::string(50, 'a' + c);
    if (c % 3 == 0) t += std::string(static_cast<std::size_t>(r % 7), ' ');
    return t;
  };
  Workbook b = started();
  for (int r = 1; r <= kRows; ++r) {
    b.set_whole(ws("Cells(" + std::to_string(r) + ",1).Value"), r);
    for (int c = 2; c <= kColumns; ++c)
      b.set_text(ws("Cells(" + std::to_string(r) + "," + std::to_string(c) + ").Value"), text_of(r, c));
  }
  ASSERT_GT(b.text_bytes(), std::size_t(10) << 20);
  // A second run, over a cell of the first rows and one of the last.
  b.set_text(ws("Cells(5,3).Value"), "sonra");
  b.set_text(ws("Cells(19999,2).Value"), "en son  ");

  struct Cells : SheetVisitor {
    std::function<std::string(int, int)> want;
    std::int64_t cells = 0, wrong = 0;
    void column(const ColumnSpan&, const CellFormat&) override {}
    void row(std::uint32_t, double, std::uint32_t, const CellFormat&) override {}
    void cell(std::uint32_t r, std::uint32_t c, const CellContent& content, std::uint32_t, const CellFormat&) override {
      ++cells;
      const bool right = c == 1 ? content.kind == ValueKind::Whole && content.whole == r
                                : content.kind == ValueKind::Text &&
                                      std::string(content.text) == want(static_cast<int>(r), static_cast<int>(c)) &&
                                      content.text.data()[content.text.size()] == '\0';
      if (!right) ++wrong;
    }
  } walk;
  walk.want = [&](int r, int c) {
    if (r == 5 && c == 3) return std::string("sonra");
    if (r == 19999 && c == 2) return std::string("en son  ");
    return text_of(r, c);
  };
  b.visit(walk);
  EXPECT_EQ(walk.cells, std::int64_t{kRows} * kColumns);
  EXPECT_EQ(walk.wrong, 0);
  EXPECT_EQ(b.value(12345, 6), Value(text_of(12345, 6)));
  EXPECT_EQ(b.value(kRows, 9), Value(text_of(kRows, 9)));
}

std::string repeated(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Every text is held as the format can hold it, whichever way it is set:
// each character XML does not allow replaced by U+FFFD, a text too long for
// a cell cut to end in "…" within the 32,767 characters a cell holds.
TEST(Workbook, HoldsEveryTextAsTheFormatCanHoldIt) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  const std::string x32766(32766, 'x');
  const struct {
    std::string given, held;
  } cases[] = {
      {"Əli 日本語 → \t\n\r", "Əli 日本語 → \t\n\r"},  // all the format allows
      {std::string("a\0b", 3), "a" + r + "b"},
      {"a\x01\x1F"
       "b\x7F",
       "a" + r + r + "b\x7F"},
      {"\xEF\xBF\xBE|\xEF\xBF\xBF", r + "|" + r},  // U+FFFE, U+FFFF
      {"\xED\xA0\x80!", r + "!"},                  // a lone surrogate
      {"\xC3(", r + "("},                          // invalid UTF-8
      {"\xC0\x80", r},                             // an overlong NUL
      {"\xF4\x90\x80\x80", r},                     // past U+10FFFF
      {"ab\xE2\x82", "ab" + r + r},                // cut short
      {std::string(32767, 'x'), std::string(32767, 'x')},
      {std::string(32768, 'x'), x32766 + "…"},
      {x32766 + "😀", x32766 + "…"},  // the last character takes two units of the cell
      {std::string(40000, '\x01'), repeated(r, 32766) + "…"},
  };
  for (const auto& c : cases) {
    Workbook b = started();
    b.set_text(ws("Cells(1,1).Value"), c.given);
    b.set(ws("Range(\"A2:B2\").Value"), Value(c.given));
    EXPECT_EQ(b.errors().count, 0u) << c.given.substr(0, 40);
    EXPECT_EQ(b.value(1, 1), Value(c.held)) << c.given.substr(0, 40);
    EXPECT_EQ(b.value(2, 2), Value(c.held)) << c.given.substr(0, 40);
  }
  // The window's caption, the file's title, and a sheet's name alike.
  Workbook b = started();
  b.set_text("Application.Windows(1).Caption", "BAŞLIK\x01\xFF");
  b.set_text("Application.Worksheets(1).Name", "AD\x02");
  EXPECT_EQ(b.caption(), "BAŞLIK" + r + r);
  EXPECT_EQ(b.sheet_name(1), "AD" + r);
  EXPECT_EQ(b.errors().count, 0u);
}

// A further sheet is added by naming the sheet one past the last; each sheet
// holds its own cells, page breaks (up to 1,023) and page settings, and the
// window's grid lines are the sheet it shows, the one added last.
TEST(Workbook, HoldsFurtherSheetsEachWithItsOwnCellsAndBreaks) {
  Workbook b = started();
  b.set_text(ws("Cells(1,1).Value"), "bir");
  for (int row = 2; row <= 1025; ++row) b.set_whole(ws("Rows(" + std::to_string(row) + ").PageBreak"), 1);
  EXPECT_EQ(b.errors().count, 1u);  // the 1,024th
  EXPECT_EQ(b.refused_breaks(), 1u);
  EXPECT_EQ(b.row_breaks().size(), 1023u);

  b.set_text("Application.Worksheets(1).Name", "FEN–HUKUK");
  b.set_text("Application.Worksheets(2).Name", "fen–hukuk");  // the same name to the spreadsheet
  EXPECT_EQ(b.errors().count, 2u);
  EXPECT_EQ(b.sheet_count(), 2u);  // added all the same, under the spreadsheet's own name
  b.set_text("Application.Worksheets(2).Name", "İKTİSAT–TIP");
  b.set_text("Application.Worksheets(3).Name", "iktisat–tip");  // İ and i alike
  EXPECT_EQ(b.errors().count, 3u);
  b.set_text("Application.Worksheets(3).Name", "Sheet2");  // the name sheet 2 had while unnamed is free now
  EXPECT_EQ(b.errors().count, 3u);

  b.set_text("Application.Worksheets(2).Cells(1,1).Value", "iki");
  for (int row = 2; row <= 1024; ++row)
    b.set_whole("Application.Worksheets(2).Rows(" + std::to_string(row) + ").PageBreak", 1);
  b.set_whole("Application.Worksheets(2).PageSetup().TopMargin", 0);
  b.set_whole("Application.Windows(1).DisplayGridlines", 0);
  EXPECT_EQ(b.errors().count, 3u);
  EXPECT_EQ(b.sheet_count(), 3u);
  EXPECT_EQ(b.sheet_name(1), "FEN–HUKUK");
  EXPECT_EQ(b.sheet_name(2), "İKTİSAT–TIP");
  EXPECT_EQ(b.sheet_name(3), "Sheet2");
  EXPECT_EQ(b.value(1, 1), Value(std::string("bir")));
  EXPECT_EQ(b.value(1, 1, 2), Value(std::string("iki")));
  EXPECT_EQ(b.value(1, 1, 3), std::nullopt);
  EXPECT_EQ(b.row_breaks(2).size(), 1023u);
  EXPECT_EQ(b.margins(2).top, 0);
  EXPECT_EQ(b.margins(1).top, -1);
  EXPECT_TRUE(b.gridlines(1));
  EXPECT_TRUE(b.gridlines(2));
  EXPECT_FALSE(b.gridlines(3));
}

TEST(AutomationRecorder, RecordsEveryOperationWithItsKind) {
  AutomationRecorder r;
  Automation& a = r;
  a.create_object(kSheetClass);
  a.report_errors(1);
  a.set_whole("Application.Visible", 1);
  a.set_real(ws("Cells(4,4).Value"), 2.5);
  a.set_text("Application.Windows(1).WindowState", "-4137");
  a.set_text(ws("Cells(4,2).Value"), "00012345678 ");
  EXPECT_EQ(r.log, (std::vector<Assignment>{
                       {"create", ValueKind::Text, "Excel.Sheet.5"},
                       {"report_errors", ValueKind::Whole, "1"},
                       {"Application.Visible", ValueKind::Whole, "1"},
                       {ws("Cells(4,4).Value"), ValueKind::Real, "2.5"},
                       {"Application.Windows(1).WindowState", ValueKind::Text, "-4137"},
                       {ws("Cells(4,2).Value"), ValueKind::Text, "00012345678 "},
                   }));
  EXPECT_EQ(r.to("Application.Visible").size(), 1u);
  EXPECT_STREQ(kind_name(ValueKind::Real), "real");
}

// A sheet of a few blocks in row order holds only the block it fills: each
// of many such sheets of one workbook would otherwise keep its first blocks.
TEST(Workbook, AStreamOfAFewBlocksWritesOutAllButTheOneItFills) {
  detail::CellStream s;
  const std::string text(200, 'x');
  std::uint32_t row = 0;
  while (s.end().block < 4) s.append(++row, 1, detail::kText, text, 0, 0);
  EXPECT_EQ(s.spilled_blocks(), 4u);
}

}  // namespace
}  // namespace burs::sheets
