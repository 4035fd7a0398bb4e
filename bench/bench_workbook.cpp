// The workbook against its yardstick: a listing's cells and formats built
// through the workbook, assignment by assignment as the listing sends them,
// and written as .xlsx; or the same cells with the same formats written by
// libxlsxwriter alone. bench_workbook.py does the same with Python's
// xlsxwriter.
//
//   bench_workbook workbook|bare full|general FILE [ROWS]
//
// "full" is the full listing's shape (120 columns of the texts it sends,
// fixed-width fields with their trailing spaces, formats on columns A to E),
// "general" the general listing's (5 columns). ROWS defaults to 20,000.
// Prints the seconds of building and writing, the bytes of text sent to the
// cells, the workbook's bytes held and the process's peak memory.

#include <sys/resource.h>
#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "listings/spreadsheet_steps.h"
#include "sheets/workbook.h"
#include "sheets/xlsx_file.h"

namespace {

namespace sheets = burs::sheets;
namespace listings = burs::listings;

// The widths of the texts the full listing sends, column by column (0: a
// whole number). Fixed-width fields come with their trailing spaces.
constexpr int kFullWidths[120] = {
    0,  15, 11, 15,  20,  15, 11, 1, 1,   51, 52, 40,  121, 10, 2,   15, 20, 121, 15, 15,  // A..T
    45, 50, 50, 1,   50,  2,  2,  2, 2,   1,  20, 1,   2,   2,  100,                       // U..AI
    21, 2,  2,  15,  2,   21, 2,  2, 15,  2,  21, 2,   2,   15, 2,   21, 2,  2,   15, 2,   // AJ..BC
    21, 2,  2,  15,  2,   21, 2,  2, 15,  2,  21, 2,   2,   15, 2,   21, 2,  2,   15, 2,   // BD..BW
    20, 1,  1,  1,   1,   1,  1,  1, 100, 2,  1,  1,   1,   1,  1,   1,  1,  1,   1,  1,   // BX..CQ
    51, 50, 1,  501, 200, 1,  2,  2, 1,   2,  2,  301, 1,   1,  1,   1,  1,  30,  30, 30,  // CR..DK
    30, 30, 1,  10,  0,                                                                    // DL..DP
};
constexpr int kGeneralWidths[5] = {0, 11, 20, 4, 81};

const char* const kWords[10] = {"Ayşe",
                                "Mehmet Öztürk",
                                "İSTANBUL",
                                "Kızılay Mahallesi Gül Sokak No 5 Daire 3 Çankaya ANKARA",
                                "MÜHENDİSLİK FAKÜLTESİ - BİLGİSAYAR MÜHENDİSLİĞİ",
                                "Evet",
                                "Hayır",
                                "0532 123 45 67",
                                "Anne Sağ Baba Ölü Anne ve baba ayrı yaşıyor",
                                "Yarı zamanlı olarak bir kafede garson olarak çalışıyorum, haftada üç gün"};

// `word` cut or filled with spaces to `width` characters.
std::string fitted(const char* word, int width) {
  std::string out;
  int chars = 0;
  for (const char* p = word; *p && chars < width; ++chars) {
    const int len = (*p & 0x80) == 0 ? 1 : (*p & 0xE0) == 0xC0 ? 2 : (*p & 0xF0) == 0xE0 ? 3 : 4;
    out.append(p, static_cast<std::size_t>(len));
    p += len;
  }
  out.append(static_cast<std::size_t>(width - chars), ' ');
  return out;
}

struct Shape {
  std::vector<int> widths;
  std::vector<std::vector<std::string>> texts;  // by column, ten variants

  explicit Shape(bool full) {
    widths =
        full ? std::vector<int>(kFullWidths, kFullWidths + 120) : std::vector<int>(kGeneralWidths, kGeneralWidths + 5);
    for (int w : widths) {
      texts.emplace_back();
      for (const char* word : kWords) texts.back().push_back(w ? fitted(word, w) : std::string());
    }
  }
  int columns() const { return static_cast<int>(widths.size()); }
  // Row r's text in column c (both from 1); empty for the number columns.
  const std::string& text(long r, int c) const { return texts[c - 1][(r * 31 + c * 17) % 10]; }
};

std::string caption(int c) { return "Sütun " + std::to_string(c); }

// ---- Through the workbook, as the listings send it.

std::size_t build_full(sheets::Automation& a, const Shape& s, long n) {
  using listings::cell_path;
  using listings::range_path;
  const long last = n + 3;
  const auto to = [&](const char* from, const char* column) {
    return listings::rect(std::string_view(from, 1), std::stol(from + 1), column, last);
  };
  std::size_t text = 0;
  listings::open_sheet(a);
  a.set_whole(range_path("A1:E1", "MergeCells"), 1);
  a.set_whole(range_path("A2:E2", "MergeCells"), 1);
  const std::pair<std::string_view, int> widths[] = {{"A1", 5},  {"B1", 11}, {"C1", 12}, {"d1", 29},    {"E1", 5},
                                                     {"g1", 10}, {"l1", 50}, {"p1", 11}, {"s1:t1", 11}, {"u1", 18}};
  listings::set_column_widths(a, widths);
  a.set_text(cell_path(1, 1), listings::kTitle1);
  a.set_text(cell_path(2, 1), listings::kTitle2);
  a.set_whole(range_path("A1", "HorizontalAlignment"), 3);
  a.set_whole(range_path("A2", "HorizontalAlignment"), 3);
  a.set_whole(range_path("3:3", "RowHeight"), 25);
  a.set_whole(range_path("3:3", "HorizontalAlignment"), 2);
  a.set_whole(range_path("3:3", "VerticalAlignment"), 2);
  a.set_whole(range_path("3:3", "WrapText"), 1);
  for (int c = 1; c <= s.columns(); ++c) a.set_text(cell_path(3, c), caption(c));
  a.set_whole(range_path(to("B6", "E"), "HorizontalAlignment"), 1);
  a.set_text(range_path(to("A1", "E"), "Font.Name"), "Tahoma");
  a.set_whole(range_path(to("A1", "E"), "Font.Size"), 10);
  a.set_whole(range_path(to("A4", "E"), "Borders().LineStyle"), 1);
  for (long r = 4; r <= last; ++r) {
    for (int c = 1; c <= s.columns(); ++c) {
      if (s.widths[c - 1] == 0) {
        a.set_whole(cell_path(r, c), c == 1 ? r - 3 : 2000 - r % 1000);
      } else {
        const std::string& t = s.text(r, c);
        a.set_text(cell_path(r, c), t);
        text += t.size();
      }
    }
  }
  listings::finish_sheet(a);
  return text;
}

std::size_t build_general(sheets::Automation& a, const Shape& s, long n) {
  using listings::cell_path;
  using listings::range_path;
  const long last = n + 3;
  const auto to = [&](const char* from, const char* column) {
    return listings::rect(std::string_view(from, 1), std::stol(from + 1), column, last);
  };
  std::size_t text = 0;
  listings::open_sheet(a);
  a.set_whole(range_path("A1:E1", "MergeCells"), 1);
  a.set_whole(range_path("A2:E2", "MergeCells"), 1);
  const std::pair<std::string_view, int> widths[] = {{"A1", 4}, {"B1", 11}, {"C1", 28}, {"d1", 5}, {"E1", 50}};
  listings::set_column_widths(a, widths);
  a.set_text(cell_path(1, 1), listings::kTitle1);
  a.set_text(cell_path(2, 1), listings::kTitle2);
  a.set_whole(range_path("A1", "HorizontalAlignment"), 3);
  a.set_whole(range_path("A2", "HorizontalAlignment"), 3);
  a.set_whole(range_path("3:3", "RowHeight"), 25);
  a.set_whole(range_path("3:3", "HorizontalAlignment"), 3);
  a.set_whole(range_path("3:3", "VerticalAlignment"), 2);
  a.set_whole(range_path("3:3", "WrapText"), 1);
  a.set_whole(range_path(to("E4", "E"), "WrapText"), 1);
  a.set_whole(range_path(to("A4", "E"), "VerticalAlignment"), 2);
  for (int c = 1; c <= 5; ++c) a.set_text(cell_path(3, c), caption(c));
  a.set_whole(range_path(to("B6", "E"), "HorizontalAlignment"), 1);
  a.set_text(range_path(to("A1", "E"), "Font.Name"), "Tahoma");
  a.set_whole(range_path(to("A1", "D"), "Font.Size"), 10);
  a.set_whole(range_path("E1:E3", "Font.Size"), 10);
  a.set_whole(range_path(to("E4", "E"), "Font.Size"), 8);
  a.set_whole(range_path(to("A4", "E"), "Borders().LineStyle"), 1);
  for (long r = 4; r <= last; ++r) {
    a.set_whole(cell_path(r, 1), r - 3);
    for (int c = 2; c <= 5; ++c) {
      const std::string& t = s.text(r, c);
      a.set_text(cell_path(r, c), t);
      text += t.size();
    }
  }
  listings::finish_sheet(a);
  return text;
}

// ---- libxlsxwriter alone: the same cells, the same formats.

lxw_format* format(lxw_workbook* wb, double size, std::uint8_t align, std::uint8_t valign, bool wrap, bool border,
                   bool tahoma = true) {
  lxw_format* f = workbook_add_format(wb);
  if (tahoma) format_set_font_name(f, "Tahoma");
  if (size > 0) format_set_font_size(f, size);
  if (align) format_set_align(f, align);
  if (valign) format_set_align(f, valign);
  if (wrap) format_set_text_wrap(f);
  if (border) format_set_border(f, LXW_BORDER_THIN);
  return f;
}

std::size_t write_bare(const std::string& file, bool full, const Shape& s, long n) {
  std::string dir = std::filesystem::path(file).parent_path().string();
  if (dir.empty()) dir = ".";
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.tmpdir = dir.data();
  lxw_workbook* wb = workbook_new_opt(file.c_str(), &options);
  lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
  std::string title(listings::kTitle2);
  lxw_doc_properties properties{};
  properties.title = title.data();
  workbook_set_properties(wb, &properties);
  const std::uint8_t caption_align = full ? LXW_ALIGN_LEFT : LXW_ALIGN_CENTER;
  lxw_format* title_f = format(wb, 10, LXW_ALIGN_CENTER, 0, false, false);
  lxw_format* covered = format(wb, 10, 0, 0, false, false);
  lxw_format* row3 = format(wb, 0, caption_align, LXW_ALIGN_VERTICAL_CENTER, true, false, false);
  lxw_format* caption_f = format(wb, 10, caption_align, LXW_ALIGN_VERTICAL_CENTER, true, false);
  lxw_format* data = format(wb, 10, 0, full ? 0 : LXW_ALIGN_VERTICAL_CENTER, false, true);
  lxw_format* unit = format(wb, 8, 0, LXW_ALIGN_VERTICAL_CENTER, true, true);
  if (full) {
    const std::pair<int, double> widths[] = {{0, 5},   {1, 11},  {2, 12},  {3, 29},  {4, 5},  {6, 10},
                                             {11, 50}, {15, 11}, {18, 11}, {19, 11}, {20, 18}};
    for (const auto& [c, w] : widths) worksheet_set_column(ws, c, c, w, nullptr);
  } else {
    const double widths[] = {4, 11, 28, 5, 50};
    for (int c = 0; c < 5; ++c) worksheet_set_column(ws, c, c, widths[c], nullptr);
  }
  worksheet_merge_range(ws, 0, 0, 0, 4, "", nullptr);
  worksheet_merge_range(ws, 1, 0, 1, 4, "", nullptr);
  worksheet_set_margins(ws, 0, 0, 0, 0);
  worksheet_center_horizontally(ws);
  worksheet_center_vertically(ws);
  const std::string t1(listings::kTitle1), t2(listings::kTitle2);
  for (int r = 0; r < 2; ++r) {
    worksheet_write_string(ws, r, 0, r == 0 ? t1.c_str() : t2.c_str(), title_f);
    for (int c = 1; c < 5; ++c) worksheet_write_blank(ws, r, c, covered);
  }
  worksheet_set_row(ws, 2, 25, row3);
  for (int c = 1; c <= s.columns(); ++c)
    worksheet_write_string(ws, 2, static_cast<lxw_col_t>(c - 1), caption(c).c_str(), c <= 5 ? caption_f : row3);
  std::size_t text = 0;
  const long last = n + 3;
  for (long r = 4; r <= last; ++r) {
    const auto row = static_cast<lxw_row_t>(r - 1);
    for (int c = 1; c <= s.columns(); ++c) {
      lxw_format* f = c <= 5 ? (full || c < 5 ? data : unit) : nullptr;
      const auto col = static_cast<lxw_col_t>(c - 1);
      if (s.widths[c - 1] == 0) {
        worksheet_write_number(ws, row, col, static_cast<double>(c == 1 ? r - 3 : 2000 - r % 1000), f);
      } else {
        const std::string& t = s.text(r, c);
        worksheet_write_string(ws, row, col, t.c_str(), f);
        text += t.size();
      }
    }
  }
  if (workbook_close(wb) != LXW_NO_ERROR) {
    std::fprintf(stderr, "yazılamadı: %s\n", file.c_str());
    std::exit(1);
  }
  return text;
}

double peak_mb() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s workbook|bare full|general FILE [ROWS]\n", argv[0]);
    return 2;
  }
  const std::string mode = argv[1], file = argv[3];
  const bool full = std::strcmp(argv[2], "full") == 0;
  const long rows = argc > 4 ? std::atol(argv[4]) : 20000;
  const Shape shape(full);
  const double base = peak_mb();
  const auto start = std::chrono::steady_clock::now();
  std::size_t text = 0, held = 0;
  double built_s = 0;
  if (mode == "bare") {
    text = write_bare(file, full, shape, rows);
  } else {
    sheets::Workbook book;
    text = full ? build_full(book, shape, rows) : build_general(book, shape, rows);
    built_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    held = book.bytes_held();
    if (book.errors().count != 0) {
      std::fprintf(stderr, "%s\n", book.errors_message().c_str());
      return 1;
    }
    const burs::Status s = sheets::write_xlsx(book, file);
    if (!s) {
      std::fprintf(stderr, "%s\n", burs::with_file(s).c_str());
      return 1;
    }
  }
  const double total_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%s %s rows=%ld seconds=%.3f built=%.3f text_MB=%.1f held_MB=%.1f peak_MB=%.1f (before=%.1f)\n",
              mode.c_str(), full ? "full" : "general", rows, total_s, built_s, static_cast<double>(text) / 1e6,
              static_cast<double>(held) / 1e6, peak_mb(), base);
  return 0;
}
