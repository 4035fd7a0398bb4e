// The written file, read back by an independent reader (openpyxl), and the
// ways writing it can fail.

#include "sheets/xlsx_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/automation_recorder.h"
#include "support/temp_dir.h"
#include "support/xlsx_read_back.h"

namespace burs::sheets {
namespace {

using test::python_with_openpyxl;
using test::read_back;
using test::ReadBack;
using test::TempDirTest;

const std::string kWs = "Application.Worksheets(1).";
const std::string kTitle1 = "T.C. BELVADİ ÜNİVERSİTESİ";
const std::string kTitle2 = "ÖĞRENCİ SOSYAL DURUM BELİRLEME DEĞERLENDİRME SONUÇLARI";
const std::string kUnit = "MÜHENDİSLİK FAKÜLTESİ - BİLGİSAYAR   ";

std::string ws(std::string_view rest) { return kWs + std::string(rest); }
std::string cell(int r, int c) { return ws("Cells(" + std::to_string(r) + "," + std::to_string(c) + ").Value"); }

std::string escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

// The reader's fields of a cell as the workbook holds it.
std::vector<std::string> as_read(const Workbook& b, std::uint32_t row, std::uint32_t column) {
  std::vector<std::string> f;
  const auto v = b.value(row, column);
  if (!v) {
    f = {"blank", ""};
  } else if (const auto* s = std::get_if<std::string>(&*v); s && !s->empty()) {
    f = {"s", escaped(*s)};
  } else if (const auto* i = std::get_if<std::int64_t>(&*v)) {
    f = {"n", std::to_string(*i)};
  } else if (const auto* d = std::get_if<double>(&*v)) {
    f = {"n", value_text(*d)};
  } else {
    f = {"blank", ""};
  }
  const CellFormat look = b.format(row, column);
  if (f[0] == "s") f[1] = escaped(std::string(written_text(std::get<std::string>(*v), look)));
  std::ostringstream size;
  size << (look.font_size > 0 ? look.font_size : kStandardFontSize);
  const char* h[] = {"-", "left", "center", "right", "fill", "justify", "centerContinuous", "distributed"};
  const char* v_[] = {"-", "top", "center", "justify", "distributed"};
  const char* edge = look.border == LineStyle::Continuous ? "thin" : look.border == LineStyle::None ? "-" : "other";
  const std::string e(edge);
  f.insert(f.end(), {look.font_name.empty() ? std::string(kStandardFontName) : look.font_name, size.str(),
                     h[static_cast<int>(look.horizontal)], v_[static_cast<int>(look.vertical)], look.wrap ? "1" : "0",
                     e + "," + e + "," + e + "," + e});
  return f;
}

// The general listing's build for three results, with a page break, a real
// number and the full listing's two-column width: everything the listings
// assign, as they assign it.
Workbook listing_of_three() {
  Workbook b;
  b.create_object(kSheetClass);
  b.report_errors(1);
  b.set_whole("Application.Visible", 1);
  b.set_text("Application.Windows(1).Caption", kTitle2);
  b.set_whole(ws("Range(\"A1:E1\").MergeCells"), 1);
  b.set_whole(ws("Range(\"A2:E2\").MergeCells"), 1);
  for (const auto& [range, width] : {std::pair{"A1", 4}, {"B1", 11}, {"C1", 28}, {"d1", 5}, {"E1", 50}, {"s1:t1", 11}})
    b.set_whole(ws("Range(\"" + std::string(range) + "\").ColumnWidth"), width);
  b.set_text(cell(1, 1), kTitle1);
  b.set_text(cell(2, 1), kTitle2);
  b.set_whole(ws("Range(\"A1\").HorizontalAlignment"), 3);
  b.set_whole(ws("Range(\"A2\").HorizontalAlignment"), 3);
  b.set_whole(ws("Range(\"3:3\").RowHeight"), 25);
  b.set_whole(ws("Range(\"3:3\").HorizontalAlignment"), 3);
  b.set_whole(ws("Range(\"3:3\").VerticalAlignment"), 2);
  b.set_whole(ws("Range(\"3:3\").WrapText"), 1);
  b.set_whole(ws("Range(\"E4:E6\").WrapText"), 1);
  b.set_whole(ws("Range(\"A4:E6\").VerticalAlignment"), 2);
  const char* captions[] = {"Sıra No", "Ogr No", "Adı Soyadı", "Puanı", "Birimi/Bölümü"};
  for (int c = 1; c <= 5; ++c) b.set_text(cell(3, c), captions[c - 1]);
  b.set_whole(ws("Range(\"B6:E6\").HorizontalAlignment"), 1);
  b.set_text(ws("Range(\"A1:E6\").Font.Name"), "Tahoma");
  b.set_whole(ws("Range(\"A1:D6\").Font.Size"), 10);
  b.set_whole(ws("Range(\"E1:E3\").Font.Size"), 10);
  b.set_whole(ws("Range(\"E4:E6\").Font.Size"), 8);
  b.set_whole(ws("Range(\"A4:E6\").Borders().LineStyle"), 1);
  const char* numbers[] = {"00012345678", "00012345679", "00000000001"};
  const char* names[] = {"Ayşe Öztürk", "Zeynep Işık", "Ali Çelik"};
  const char* totals[] = {"0095", "0080", "0080"};
  for (int i = 0; i < 3; ++i) {
    b.set_whole(cell(4 + i, 1), i + 1);
    b.set_text(cell(4 + i, 2), numbers[i]);
    b.set_text(cell(4 + i, 3), names[i]);
    b.set_text(cell(4 + i, 4), totals[i]);
    b.set_text(cell(4 + i, 5), kUnit);
  }
  b.set_real(cell(6, 7), 2.5);
  b.set_text(cell(5, 7), "AÇIK   ");
  b.set_whole(ws("PageSetup().PrintTitleRows"), 1);  // refused: a reference is a text
  b.set_text(ws("PageSetup().PrintTitleRows"), "$1:$3");
  b.set_whole(ws("Rows(\"6:6\").PageBreak"), 1);
  b.set_whole("Application.Windows(1).DisplayGridlines", 1);
  for (const char* m : {"TopMargin", "BottomMargin", "LeftMargin", "RightMargin"})
    b.set_whole(ws("PageSetup()." + std::string(m)), 0);
  b.set_whole(ws("PageSetup().CenterHorizontally"), 1);
  b.set_whole(ws("PageSetup().CenterVertically"), 1);
  b.set_text("Application.Windows(1).WindowState", "-4137");
  return b;
}

using XlsxFileTest = TempDirTest;

TEST_F(XlsxFileTest, AnIndependentReaderSeesWhatWasAssigned) {
  const std::string python = python_with_openpyxl();
  if (python.empty()) GTEST_SKIP() << "python3 with openpyxl (Debian: python3-openpyxl) is not installed";
  const Workbook b = listing_of_three();
  ASSERT_EQ(b.errors().count, 1u);
  EXPECT_EQ(b.errors().first_path, ws("PageSetup().PrintTitleRows"));
  ASSERT_TRUE(b.save("LISTE.xlsx"));
  const ReadBack rb = read_back(python, "LISTE.xlsx", 7, 8);
  ASSERT_FALSE(rb.cells.empty()) << "the reader printed nothing";

  EXPECT_EQ(rb.all("title"), std::vector<std::string>{kTitle2});
  EXPECT_EQ(rb.all("merge"), (std::vector<std::string>{"A1:E1", "A2:E2"}));
  // Rows of their own format carry the standard height written out.
  EXPECT_EQ(rb.all("height"), (std::vector<std::string>{"1 12.75", "2 12.75", "3 25"}));
  EXPECT_EQ(rb.all("break"), std::vector<std::string>{"6"});
  EXPECT_EQ(rb.all("margins"), std::vector<std::string>{"0 0 0 0"});
  EXPECT_EQ(rb.all("centred"), std::vector<std::string>{"1 1"});
  EXPECT_EQ(rb.all("gridlines"), std::vector<std::string>{"1"});
  // Widths count in the standard font's digits: its face is the standard
  // style's, not the library's own.
  EXPECT_EQ(rb.all("standard"), std::vector<std::string>{"Arial 10"});
  EXPECT_EQ(rb.all("titles"), std::vector<std::string>{"$1:$3"});
  // Widths in characters; the file adds the cell's padding, under one
  // character.
  std::map<std::string, double> widths;
  for (auto [it, end] = rb.facts.equal_range("width"); it != end; ++it)
    widths[it->second.at(0)] = std::stod(it->second.at(1));
  const std::map<std::string, double> expected_widths = {{"A", 4},  {"B", 11}, {"C", 28}, {"D", 5},
                                                         {"E", 50}, {"S", 11}, {"T", 11}};
  ASSERT_EQ(widths.size(), expected_widths.size());
  for (const auto& [column, w] : expected_widths) {
    EXPECT_GE(widths[column], w) << column;
    EXPECT_LT(widths[column], w + 1) << column;
  }

  using F = std::vector<std::string>;
  const std::string thin = "thin,thin,thin,thin", none = "-,-,-,-";
  const std::map<std::string, F> expected = {
      {"A1", {"s", kTitle1, "Tahoma", "10", "center", "-", "0", none}},
      {"A2", {"s", kTitle2, "Tahoma", "10", "center", "-", "0", none}},
      {"A3", {"s", "Sıra No", "Tahoma", "10", "center", "center", "1", none}},
      {"E3", {"s", "Birimi/Bölümü", "Tahoma", "10", "center", "center", "1", none}},
      {"F3", {"blank", "", "Arial", "10", "center", "center", "1", none}},  // the row's own format
      {"A4", {"n", "1", "Tahoma", "10", "-", "center", "0", thin}},
      {"B4", {"s", "00012345678", "Tahoma", "10", "-", "center", "0", thin}},
      {"C4", {"s", "Ayşe Öztürk", "Tahoma", "10", "-", "center", "0", thin}},
      {"D4", {"s", "0095", "Tahoma", "10", "-", "center", "0", thin}},
      // A wrapped text without the trailing spaces that would take a second
      // line; any other text keeps its spaces.
      {"E4", {"s", "MÜHENDİSLİK FAKÜLTESİ - BİLGİSAYAR", "Tahoma", "8", "-", "center", "1", thin}},
      {"G5", {"s", "AÇIK   ", "Arial", "10", "-", "-", "0", none}},
      {"B6", {"s", "00000000001", "Tahoma", "10", "-", "center", "0", thin}},
      {"F6", {"blank", "", "Arial", "10", "-", "-", "0", none}},
      {"G6", {"n", "2.5", "Arial", "10", "-", "-", "0", none}},
  };
  for (const auto& [ref, f] : expected) EXPECT_EQ(rb.cells.at(ref), f) << ref;
  // Every other cell too is what the workbook holds (the reader does not
  // show the covered cells of a merge).
  for (std::uint32_t r = 1; r <= 7; ++r) {
    for (std::uint32_t c = 1; c <= 8; ++c) {
      if (r <= 2 && c >= 2 && c <= 5) continue;
      const std::string ref = column_name(c) + std::to_string(r);
      EXPECT_EQ(rb.cells.at(ref), as_read(b, r, c)) << ref;
    }
  }
}

// Several workbooks as the sheets of one file: each under its name, in
// order, with its own cells, widths, merges and printed rows; a name the
// spreadsheet cannot take writes nothing.
TEST_F(XlsxFileTest, SeveralSheetsInOneFileEachAsItsWorkbookHoldsIt) {
  const std::string python = python_with_openpyxl();
  if (python.empty()) GTEST_SKIP() << "python3 with openpyxl (Debian: python3-openpyxl) is not installed";
  Workbook first = listing_of_three();
  Workbook second;
  second.create_object(kSheetClass);
  second.set(cell(2, 3), Value(std::string("İkinci sayfa")));
  second.set(ws("Range(\"C1\").ColumnWidth"), Value(std::int64_t{30}));
  const std::vector<NamedSheet> sheets = {{"ÖZET", &second}, {"DEĞİŞEN BAŞVURU", &first}};
  ASSERT_TRUE(write_xlsx(sheets, "İKİ.xlsx"));

  const ReadBack one = read_back(python, "İKİ.xlsx", 3, 3, "ÖZET");
  EXPECT_EQ(one.all("sheet"), (std::vector<std::string>{"ÖZET", "DEĞİŞEN BAŞVURU"}));
  EXPECT_EQ(one.cells.at("C2").at(1), "İkinci sayfa");
  EXPECT_TRUE(one.all("merge").empty());
  EXPECT_TRUE(one.all("titles").empty());
  const ReadBack two = read_back(python, "İKİ.xlsx", 7, 8, "DEĞİŞEN BAŞVURU");
  EXPECT_EQ(two.all("merge"), (std::vector<std::string>{"A1:E1", "A2:E2"}));
  EXPECT_EQ(two.all("titles"), std::vector<std::string>{"$1:$3"});
  for (const char* ref : {"A1", "B4", "E4", "G6"}) {
    const auto rc = parse_reference(ref);
    ASSERT_TRUE(rc);
    EXPECT_EQ(two.cells.at(ref), as_read(first, static_cast<std::uint32_t>(rc->top), rc->left)) << ref;
  }

  for (const std::string& bad : {std::string("A:B"), std::string(32, 'x')}) {
    const std::vector<NamedSheet> refused = {{"ÖZET", &second}, {bad, &first}};
    const Status s = write_xlsx(refused, "KÖTÜ.xlsx");
    EXPECT_FALSE(s) << bad;
    EXPECT_NE(s.text().find(bad), std::string::npos) << s.text();
    EXPECT_FALSE(std::filesystem::exists("KÖTÜ.xlsx"));
  }
}

// Texts no XML reader would take, and one too long for a cell: the file
// opens, and each cell holds its text with U+FFFD for what the format
// cannot hold, the long one cut to end in "…". The caption and the sheets'
// names alike.
TEST_F(XlsxFileTest, EveryCellHoldsOnlyWhatTheFormatAllows) {
  const std::string python = python_with_openpyxl();
  if (python.empty()) GTEST_SKIP() << "python3 with openpyxl (Debian: python3-openpyxl) is not installed";
  const std::string r = "\xEF\xBF\xBD";
  const struct {
    std::string given, read;
  } cases[] = {
      {std::string("Mükerrer\0 başvuru", 19), "Mükerrer" + r + " başvuru"},
      {"zil\x07 ve\x1B[0m", "zil" + r + " ve" + r + "[0m"},
      {"\xEF\xBF\xBE\xEF\xBF\xBF", r + r},
      {"\xED\xB0\x80 tek", r + " tek"},
      {"Ã\xC3(", "Ã" + r + "("},
      {"sekme\tsatır\nsonu", "sekme\\tsatır\\nsonu"},
  };
  Workbook b;
  b.create_object(kSheetClass);
  b.report_errors(1);
  b.set_text("Application.Windows(1).Caption", "DENETİM\x01");
  for (std::size_t i = 0; i < std::size(cases); ++i) b.set_text(cell(static_cast<int>(i) + 1, 1), cases[i].given);
  b.set_text(cell(1, 2), std::string(40000, 'y'));
  b.set_text("Application.Worksheets(2).Name", "GEREKÇE\x01");
  b.set_text("Application.Worksheets(2).Cells(1,1).Value", "\x02");
  EXPECT_EQ(b.errors().count, 0u);
  ASSERT_TRUE(write_xlsx(b, "HAM.xlsx"));

  const ReadBack rb = read_back(python, "HAM.xlsx", static_cast<int>(std::size(cases)), 2);
  EXPECT_EQ(rb.all("title"), std::vector<std::string>{"DENETİM" + r});
  EXPECT_EQ(rb.all("sheet"), (std::vector<std::string>{"Sheet1", "GEREKÇE" + r}));
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(rb.cells.at('A' + std::to_string(i + 1)).at(1), cases[i].read) << i;
  EXPECT_EQ(rb.cells.at("B1").at(1), std::string(32766, 'y') + "…");
  EXPECT_EQ(read_back(python, "HAM.xlsx", 1, 1, "GEREKÇE" + r).cells.at("A1").at(1), r);
}

// Further sheets named and filled through their paths: each under its name,
// with its own breaks; a break past the 1,023 a sheet holds writes no file.
TEST_F(XlsxFileTest, FurtherSheetsEachWithTheirBreaksAndNoFileForABreakRefused) {
  const std::string python = python_with_openpyxl();
  if (python.empty()) GTEST_SKIP() << "python3 with openpyxl (Debian: python3-openpyxl) is not installed";
  Workbook b;
  b.create_object(kSheetClass);
  b.report_errors(1);
  b.set_text("Application.Worksheets(1).Name", "FEN–HUKUK");
  b.set_text("Application.Worksheets(2).Name", "HUKUK–TIP");
  for (std::uint32_t sheet : {1u, 2u}) {
    const std::string at = "Application.Worksheets(" + std::to_string(sheet) + ").";
    for (int row = 2; row <= 1024; ++row) b.set_whole(at + "Rows(" + std::to_string(row) + ").PageBreak", 1);
    b.set_text(at + "Cells(1,1).Value", "sayfa " + std::to_string(sheet));
    b.set_text(at + "PageSetup().PrintTitleRows", "$1:$3");
  }
  ASSERT_EQ(b.errors().count, 0u);
  ASSERT_TRUE(write_xlsx(b, "İKİ.xlsx"));
  for (const char* name : {"FEN–HUKUK", "HUKUK–TIP"}) {
    const ReadBack rb = read_back(python, "İKİ.xlsx", 1, 1, name);
    EXPECT_EQ(rb.all("sheet"), (std::vector<std::string>{"FEN–HUKUK", "HUKUK–TIP"}));
    EXPECT_EQ(rb.all("break").size(), 1023u) << name;
    EXPECT_EQ(rb.all("titles"), std::vector<std::string>{"$1:$3"}) << name;
    EXPECT_EQ(rb.cells.at("A1").at(1), std::string("sayfa ") + (name[0] == 'F' ? "1" : "2"));
  }

  b.set_whole("Application.Worksheets(2).Rows(1025).PageBreak", 1);
  const Status s = write_xlsx(b, "FAZLA.xlsx");
  EXPECT_FALSE(s);
  EXPECT_EQ(s.file(), "FAZLA.xlsx");
  EXPECT_NE(s.text().find("1.023"), std::string::npos) << s.text();
  EXPECT_FALSE(std::filesystem::exists("FAZLA.xlsx"));
}

TEST_F(XlsxFileTest, NamesANewFileByListingAndTimeAndNeverOverwrites) {
  const Clock at = [] { return LocalTime{{2026, 12, 18}, 14, 30, 5}; };
  Workbook b = listing_of_three();
  std::string first, second, third;
  ASSERT_TRUE(write_new_xlsx(b, "GENEL DOKUM", at, first));
  EXPECT_EQ(first, "GENEL DOKUM 2026-12-18 14-30-05.xlsx");
  const std::string bytes = test::read_file(first);
  b.set_text(cell(1, 1), "ikinci");
  ASSERT_TRUE(write_new_xlsx(b, "GENEL DOKUM", at, second));
  EXPECT_EQ(second, "GENEL DOKUM 2026-12-18 14-30-05 (2).xlsx");
  EXPECT_EQ(test::read_file(first), bytes);
  std::filesystem::create_directory("sub");
  ASSERT_TRUE(write_new_xlsx(b, "PUAN DÖKÜM", at, third, "sub"));
  EXPECT_EQ(third, "sub/PUAN DÖKÜM 2026-12-18 14-30-05.xlsx");
  EXPECT_TRUE(std::filesystem::is_regular_file(third));
}

// A sheet can hold the format's last row but none past it: a clear message,
// and no file, not even a temporary one.
TEST_F(XlsxFileTest, RowsPastTheLastGiveAMessageAndNoFile) {
  Workbook b;
  b.create_object(kSheetClass);
  b.set_text(cell(1048576, 1), "son");
  ASSERT_TRUE(write_xlsx(b, "SON.xlsx"));
  b.set_text(cell(1048577, 1), "fazla");
  const Status s = write_xlsx(b, "FAZLA.xlsx");
  EXPECT_FALSE(s);
  EXPECT_EQ(s.file(), "FAZLA.xlsx");
  EXPECT_NE(s.text().find("1.048.576"), std::string::npos) << s.text();
  EXPECT_NE(s.text().find("1.048.577"), std::string::npos) << s.text();
  std::string name;
  EXPECT_FALSE(write_new_xlsx(b, "FAZLA", Clock(), name));
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(".")) files.push_back(e.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"SON.xlsx"});
}

// Keeps every file this process writes below `bytes` while it lives, as a
// full disk would: writes past it fail (the signal that would stop the
// process is ignored meanwhile).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit l = saved_;
    l.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &l);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit saved_{};
  sighandler_t old_handler_;
};

// Letters no compression squeezes much: the file comes to well over 64 KB.
Workbook a_large_sheet() {
  Workbook b;
  b.create_object(kSheetClass);
  std::uint32_t x = 12345;
  for (int r = 1; r <= 2000; ++r) {
    for (int c = 1; c <= 10; ++c) {
      std::string t(20, ' ');
      for (char& ch : t) ch = static_cast<char>('a' + ((x = x * 1103515245u + 12345u) >> 16) % 26);
      b.set_text(cell(r, c), t);
    }
  }
  return b;
}

TEST_F(XlsxFileTest, AFullDiskLeavesNothingUnderTheFinalName) {
  test::write_file("LISTE.xlsx", "earlier");
  const Workbook b = a_large_sheet();
  Status replaced, created;
  std::string name;
  {
    FileSizeLimit full(64 * 1024);
    replaced = write_xlsx(b, "LISTE.xlsx");
    created = write_new_xlsx(b, "GENEL DOKUM", Clock(), name);
  }
  for (const Status& s : {replaced, created}) {
    EXPECT_TRUE(s.is(Code::Io));
    EXPECT_NE(s.text().find("yazılamadı"), std::string::npos) << s.text();
  }
  EXPECT_EQ(replaced.file(), "LISTE.xlsx");
  EXPECT_NE(created.file().find("GENEL DOKUM"), std::string::npos) << created.file();
  EXPECT_EQ(name, "");
  EXPECT_EQ(test::read_file("LISTE.xlsx"), "earlier");
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(".")) files.push_back(e.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"LISTE.xlsx"});
}

TEST(XlsxFile, AnUnwritableDirectoryIsReportedWithTheFileName) {
  const Workbook b = listing_of_three();
  const Status s = write_xlsx(b, "/proc/no-such-dir/LISTE.xlsx");
  EXPECT_TRUE(s.is(Code::Io));
  EXPECT_EQ(s.file(), "/proc/no-such-dir/LISTE.xlsx");
  std::string name;
  const Status n = write_new_xlsx(b, "GENEL DOKUM", Clock(), name, "/proc/no-such-dir");
  EXPECT_TRUE(n.is(Code::Io));
  EXPECT_NE(n.file().find("/proc/no-such-dir/GENEL DOKUM "), std::string::npos) << n.file();
}

}  // namespace
}  // namespace burs::sheets
