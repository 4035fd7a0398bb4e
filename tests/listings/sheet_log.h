#pragma once

// Helpers for the tests of the paged listings: the assignments they expect,
// and the page layout of a recorded build (which rows hold data, where the
// page breaks and the headings fall, what column 1 counts).

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/cp1254.h"
#include "sheets/workbook.h"
#include "support/automation_recorder.h"

namespace burs::listings::sheet_log {

using sheets::Assignment;
using sheets::ValueKind;

inline const std::string kWs = "Application.Worksheets(1).";
inline const std::string kT1 = "T.C. BELVADİ ÜNİVERSİTESİ";
inline const std::string kT2 = "ÖĞRENCİ SOSYAL DURUM BELİRLEME DEĞERLENDİRME SONUÇLARI";

inline Assignment whole(std::string path, std::int64_t v) {
  return {std::move(path), ValueKind::Whole, std::to_string(v)};
}
inline Assignment real(std::string path, std::string v) { return {std::move(path), ValueKind::Real, std::move(v)}; }
inline Assignment text(std::string path, std::string v) { return {std::move(path), ValueKind::Text, std::move(v)}; }

inline std::string cell(std::int64_t r, std::int64_t c) {
  return kWs + "Cells(" + std::to_string(r) + "," + std::to_string(c) + ").Value";
}
inline std::string font_size(std::int64_t r, std::int64_t c) {
  return kWs + "Cells(" + std::to_string(r) + "," + std::to_string(c) + ").Font.Size";
}
inline std::string range(const std::string& rng, const std::string& prop) {
  return kWs + "Range(\"" + rng + "\")." + prop;
}
inline Assignment page_break(std::int64_t row) {
  return whole(kWs + "Rows(\"" + std::to_string(row) + ":" + std::to_string(row) + "\").PageBreak", 1);
}

// A text padded with spaces to `bytes` Windows-1254 bytes, as a fixed-width
// field holds it.
inline std::string padded(const std::string& utf8, std::size_t bytes) {
  return utf8 + std::string(bytes - from_utf8(utf8).size(), ' ');
}
inline std::string unit81(const std::string& utf8) { return padded(utf8, 81); }

// Steps 1 to 4 of the opening and the five widths.
inline std::vector<Assignment> opening(std::span<const int, 5> widths) {
  std::vector<Assignment> out = {
      text("create", "Excel.Sheet.5"),
      whole("report_errors", 1),
      whole("Application.Visible", 1),
      text("Application.Windows(1).Caption", kT2),
  };
  const char* columns[] = {"A1", "B1", "C1", "d1", "E1"};
  for (std::size_t i = 0; i < 5; ++i) out.push_back(whole(range(columns[i], "ColumnWidth"), widths[i]));
  return out;
}

// The heading block whose first title row is `row`.
inline std::vector<Assignment> heading(std::int64_t row, std::span<const std::string, 5> captions) {
  std::vector<Assignment> out;
  for (const std::string& title : {kT1, kT2}) {
    const std::string r = std::to_string(row);
    out.push_back(whole(range("A" + r + ":E" + r, "MergeCells"), 1));
    out.push_back(text(cell(row, 1), title));
    out.push_back(whole(range("A" + r, "HorizontalAlignment"), 3));
    ++row;
  }
  const std::string rr = std::to_string(row) + ":" + std::to_string(row);
  out.push_back(whole(range(rr, "RowHeight"), 25));
  out.push_back(whole(range(rr, "HorizontalAlignment"), 3));
  out.push_back(whole(range(rr, "VerticalAlignment"), 2));
  out.push_back(whole(range(rr, "WrapText"), 1));
  for (std::size_t c = 0; c < 5; ++c) out.push_back(text(cell(row, static_cast<std::int64_t>(c) + 1), captions[c]));
  return out;
}

inline std::vector<Assignment> finishing() {
  return {
      whole("Application.Windows(1).DisplayGridlines", 1), whole(kWs + "PageSetup().TopMargin", 0),
      whole(kWs + "PageSetup().BottomMargin", 0),          whole(kWs + "PageSetup().LeftMargin", 0),
      whole(kWs + "PageSetup().RightMargin", 0),           whole(kWs + "PageSetup().CenterHorizontally", 1),
      whole(kWs + "PageSetup().CenterVertically", 1),      text("Application.Windows(1).WindowState", "-4137"),
  };
}

inline void append(std::vector<Assignment>& to, const std::vector<Assignment>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// Whole numbers as runs: {4, 5, 6, 9, 3} is "4-6 9 3".
inline std::string runs(const std::vector<std::int64_t>& v) {
  std::string out;
  for (std::size_t i = 0; i < v.size();) {
    std::size_t j = i;
    while (j + 1 < v.size() && v[j + 1] == v[j] + 1) ++j;
    if (!out.empty()) out += ' ';
    out += std::to_string(v[i]);
    if (j > i) out += '-' + std::to_string(v[j]);
    i = j + 1;
  }
  return out;
}

// Where a build put things, each as runs of row numbers in the order sent.
struct Layout {
  std::string data;      // rows given a student number (column 2)
  std::string breaks;    // rows with a manual page break above them
  std::string headings;  // the first title row of each heading block
  std::string numbers;   // column 1 of the data rows, in order
};

inline Layout layout_of(const std::vector<Assignment>& log) {
  std::vector<std::int64_t> data, breaks, headings, numbers;
  for (const Assignment& a : log) {
    long long r = 0, c = 0;
    char tail[32] = {};
    if (std::sscanf(a.path.c_str(), "Application.Worksheets(1).Cells(%lld,%lld).%31s", &r, &c, tail) == 3 &&
        std::string_view(tail) == "Value") {
      if (c == 2) data.push_back(r);
      if (c == 1 && a.value == kT1) headings.push_back(r);
      if (c == 1 && a.value != kT1 && a.value != kT2 && a.value != "Sıra No") numbers.push_back(std::stoll(a.value));
    } else if (std::sscanf(a.path.c_str(), "Application.Worksheets(1).Rows(\"%lld:", &r) == 1) {
      breaks.push_back(r);
    }
  }
  // Column 2 of a caption row is a caption, not a student number.
  std::erase_if(data, [&](std::int64_t r) {
    for (const std::int64_t h : headings) {
      if (r == h + 2) return true;
    }
    return false;
  });
  return {runs(data), runs(breaks), runs(headings), runs(numbers)};
}

inline std::ostream& operator<<(std::ostream& os, const Layout& l) {
  return os << "data {" << l.data << "} breaks {" << l.breaks << "} headings {" << l.headings << "} numbers {"
            << l.numbers << "}";
}
inline bool operator==(const Layout& a, const Layout& b) {
  return a.data == b.data && a.breaks == b.breaks && a.headings == b.headings && a.numbers == b.numbers;
}

// A data row of a recorded build: its student number, total and unit text
// (trailing blanks cut), from the columns given.
struct DataRow {
  std::string number;
  std::string total;
  std::string unit;
};

inline std::vector<DataRow> data_rows(const std::vector<Assignment>& log, std::int64_t total_column,
                                      std::int64_t unit_column) {
  std::vector<DataRow> rows;
  std::int64_t row = -1;
  for (const Assignment& a : log) {
    long long r = 0, c = 0;
    char tail[32] = {};
    if (std::sscanf(a.path.c_str(), "Application.Worksheets(1).Cells(%lld,%lld).%31s", &r, &c, tail) != 3 ||
        std::string_view(tail) != "Value")
      continue;
    if (c == 2 && a.value.size() == 11 && a.value.find_first_not_of("0123456789") == std::string::npos) {
      rows.push_back({a.value, "", ""});
      row = r;
    } else if (r == row && c == total_column) {
      rows.back().total = a.value;
    } else if (r == row && c == unit_column) {
      rows.back().unit = a.value.substr(0, a.value.find_last_not_of(' ') + 1);
    }
  }
  return rows;
}

// Five unit texts (unit, department) that differ only in case, in the order
// of the unit key: case settles the unit before the department, and both
// before the total.
inline constexpr std::array<std::pair<const char*, const char*>, 5> kCaseVariants = {{
    {"FEN FAKÜLTESİ", "MATEMATİK"},
    {"FEN FAKÜLTESİ", "matematik"},
    {"Fen Fakültesi", "MATEMATİK"},
    {"Fen Fakültesi", "Matematik"},
    {"fen fakültesi", "matematik"},
}};

// The runs of one unit text, in their order.
struct Block {
  std::string unit;
  std::vector<DataRow> rows;
};
inline std::vector<Block> blocks_of(const std::vector<DataRow>& rows) {
  std::vector<Block> out;
  for (const DataRow& r : rows) {
    if (out.empty() || out.back().unit != r.unit) out.push_back({r.unit, {}});
    out.back().rows.push_back(r);
  }
  return out;
}

// A recorded build carried out on a real workbook.
inline sheets::Workbook replayed(const std::vector<Assignment>& log) {
  sheets::Workbook b;
  for (const Assignment& a : log) {
    if (a.path == "create") {
      b.create_object(a.value);
    } else if (a.path == "report_errors") {
      b.report_errors(std::stoi(a.value));
    } else if (a.kind == ValueKind::Whole) {
      b.set_whole(a.path, std::stoll(a.value));
    } else if (a.kind == ValueKind::Real) {
      b.set_real(a.path, std::stod(a.value));
    } else {
      b.set_text(a.path, a.value);
    }
  }
  return b;
}

// What one sheet of a listing of blocks shows, as a reader checks it.
struct SheetOfBlocks {
  std::string name;
  std::size_t breaks = 0;
  std::int64_t first_data_row = 0;        // 0: none
  std::vector<std::string> numbers;       // column 2 of the data rows, in order
  std::string first_unit, last_unit;      // of its data rows, without trailing spaces
  std::int64_t blocks = 0;                // the changes of unit text, the sheet's first block counted
  std::int64_t blocks_not_on_a_page = 0;  // blocks but the first that do not start under a break and heading
};

// The sheets of `book`, the unit text read from column `unit_column`.
inline std::vector<SheetOfBlocks> sheets_of_blocks(const sheets::Workbook& book, std::uint32_t unit_column) {
  struct Texts : sheets::SheetVisitor {
    std::uint32_t unit_column;
    std::map<std::uint32_t, std::string> titles, numbers, units;
    void column(const sheets::ColumnSpan&, const sheets::CellFormat&) override {}
    void row(std::uint32_t, double, std::uint32_t, const sheets::CellFormat&) override {}
    void cell(std::uint32_t r, std::uint32_t c, const sheets::CellContent& v, std::uint32_t,
              const sheets::CellFormat&) override {
      if (v.blank || v.kind != ValueKind::Text) return;
      if (c == 1) titles[r] = std::string(v.text);
      if (c == 2) numbers[r] = std::string(v.text);
      if (c == unit_column) units[r] = std::string(v.text);
    }
  };
  std::vector<SheetOfBlocks> out;
  for (std::uint32_t s = 1; s <= book.sheet_count(); ++s) {
    Texts t;
    t.unit_column = unit_column;
    book.visit(t, s);
    SheetOfBlocks sheet;
    sheet.name = book.sheet_name(s);
    const std::vector<std::uint32_t> breaks = book.row_breaks(s);
    sheet.breaks = breaks.size();
    std::string previous;
    for (const auto& [r, number] : t.numbers) {
      if (number == "Ogr No") continue;
      std::string unit = t.units[r];
      while (!unit.empty() && unit.back() == ' ') unit.pop_back();
      if (sheet.numbers.empty()) {
        sheet.first_data_row = r;
        sheet.first_unit = unit;
        ++sheet.blocks;
      } else if (unit != previous) {
        ++sheet.blocks;
        const bool on_a_page =
            r > 3 && t.titles[r - 3] == kT1 && std::binary_search(breaks.begin(), breaks.end(), r - 3);
        if (!on_a_page) ++sheet.blocks_not_on_a_page;
      }
      sheet.numbers.push_back(number);
      sheet.last_unit = previous = unit;
    }
    out.push_back(std::move(sheet));
  }
  return out;
}

// Whether rows go by total, highest first, then by number (both texts of
// fixed width, whose text order is their numeric order).
inline bool by_total_then_number(const std::vector<DataRow>& rows) {
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const DataRow& a = rows[i - 1];
    const DataRow& b = rows[i];
    if (a.total < b.total || (a.total == b.total && a.number >= b.number)) return false;
  }
  return true;
}

}  // namespace burs::listings::sheet_log
