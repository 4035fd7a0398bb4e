#include "listings/spreadsheet_steps.h"

#include "records/cp1254.h"

#include <charconv>
#include <cstring>

namespace burs::listings {

namespace {
constexpr std::string_view kSheet = "Application.Worksheets(1).";
}

std::string cell_path(std::int64_t row, std::int64_t column) {
  return std::string(kSheet) + "Cells(" + std::to_string(row) + "," + std::to_string(column) + ").Value";
}

std::string cell_font_size_path(std::int64_t row, std::int64_t column) {
  return std::string(kSheet) + "Cells(" + std::to_string(row) + "," + std::to_string(column) + ").Font.Size";
}

std::string range_path(std::string_view range, std::string_view property) {
  std::string p(kSheet);
  p += "Range(\"";
  p += range;
  p += "\").";
  p += property;
  return p;
}

std::string rect(std::string_view from_column, std::int64_t from_row, std::string_view to_column, std::int64_t to_row) {
  return std::string(from_column) + std::to_string(from_row) + ":" + std::string(to_column) + std::to_string(to_row);
}

std::string row_range(std::int64_t row) { return std::to_string(row) + ":" + std::to_string(row); }

std::string_view CellPathBuffer::value(std::int64_t row, std::int64_t column) {
  constexpr std::string_view kCells = "Application.Worksheets(1).Cells(";
  constexpr std::string_view kValue = ").Value";
  static_assert(kCells.size() + 2 * 20 + 1 + kValue.size() <= sizeof buf_);
  char* const end = buf_ + sizeof buf_;
  if (row_end_ == 0 || row != row_) {
    std::memcpy(buf_, kCells.data(), kCells.size());
    char* p = std::to_chars(buf_ + kCells.size(), end, row).ptr;
    *p++ = ',';
    row_end_ = static_cast<std::size_t>(p - buf_);
    row_ = row;
  }
  char* p = std::to_chars(buf_ + row_end_, end, column).ptr;
  std::memcpy(p, kValue.data(), kValue.size());
  p += kValue.size();
  return {buf_, static_cast<std::size_t>(p - buf_)};
}

void open_sheet(sheets::Automation& a) {
  a.create_object(sheets::kSheetClass);
  a.report_errors(1);
  a.set_whole("Application.Visible", 1);
  a.set_text("Application.Windows(1).Caption", kTitle2);
}

void set_column_widths(sheets::Automation& a, std::span<const std::pair<std::string_view, int>> widths) {
  for (const auto& [range, width] : widths) a.set_whole(range_path(range, "ColumnWidth"), width);
}

void format_caption_row(sheets::Automation& a, std::int64_t row, int horizontal_alignment) {
  const std::string r = row_range(row);
  a.set_whole(range_path(r, "RowHeight"), 25);
  a.set_whole(range_path(r, "HorizontalAlignment"), horizontal_alignment);
  a.set_whole(range_path(r, "VerticalAlignment"), 2);
  a.set_whole(range_path(r, "WrapText"), 1);
}

void open_sheet_with_fixed_heading(sheets::Automation& a, std::span<const std::pair<std::string_view, int>> widths,
                                   int caption_alignment) {
  open_sheet(a);
  a.set_whole(range_path("A1:E1", "MergeCells"), 1);
  a.set_whole(range_path("A2:E2", "MergeCells"), 1);
  set_column_widths(a, widths);
  a.set_text(cell_path(1, 1), kTitle1);
  a.set_text(cell_path(2, 1), kTitle2);
  a.set_whole(range_path("A1", "HorizontalAlignment"), 3);
  a.set_whole(range_path("A2", "HorizontalAlignment"), 3);
  format_caption_row(a, 3, caption_alignment);
  // These listings break no pages of their own: the spreadsheet's pages
  // each begin with the titles and the captions.
  print_title_rows(a, 3);
}

void title_rows(sheets::Automation& a, std::int64_t& row, std::string_view last_column,
                std::span<const std::string_view> titles) {
  for (const std::string_view title : titles) {
    ++row;
    a.set_whole(range_path(rect("A", row, last_column, row), "MergeCells"), 1);
    a.set_text(cell_path(row, 1), title);
    a.set_whole(range_path("A" + std::to_string(row), "HorizontalAlignment"), 3);
  }
}

void print_title_rows(sheets::Automation& a, std::int64_t last) {
  a.set_text(std::string(kSheet) + "PageSetup().PrintTitleRows", "$1:$" + std::to_string(last));
}

void heading_block(sheets::Automation& a, std::int64_t& row, std::span<const std::string_view, 5> captions) {
  static constexpr std::string_view kTitles[] = {kTitle1, kTitle2};
  title_rows(a, row, "E", kTitles);
  ++row;
  format_caption_row(a, row, 3);
  for (std::size_t c = 0; c < captions.size(); ++c)
    a.set_text(cell_path(row, static_cast<std::int64_t>(c) + 1), captions[c]);
}

void page_break_with_heading(sheets::Automation& a, std::int64_t& row, std::span<const std::string_view, 5> captions) {
  a.set_whole(std::string(kSheet) + "Rows(\"" + row_range(row + 1) + "\").PageBreak", 1);
  heading_block(a, row, captions);
}

std::int64_t write_unit_blocks(sheets::Automation& a, std::int64_t row, const SonucQueue& entries,
                               std::span<const std::string_view, 5> captions, const PageCount& pages,
                               const std::function<void(std::size_t i, std::int64_t r, std::int64_t p)>& write) {
  const std::size_t n = entries.count();
  std::int64_t p = pages.first;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view unit = rtrim(entries[i].RPTKOD.view());
    if (i > 0 && unit != rtrim(entries[i - 1].RPTKOD.view())) {
      page_break_with_heading(a, row, captions);
      p = pages.block;
    } else {
      ++p;
    }
    ++row;
    write(i, row, p);
    // A full page breaks before the next entry, unless that entry starts a
    // new block, which breaks anyway: never a page with a heading alone.
    if (p == pages.full && i + 1 < n && rtrim(entries[i + 1].RPTKOD.view()) == unit) {
      page_break_with_heading(a, row, captions);
      p = pages.after_break;
    }
  }
  return row;
}

std::string display_name(const SONUCQUE_ENTRY& e) {
  std::string name = to_utf8(e.OGRADI.value());
  name += ' ';
  name += to_utf8(e.OGRSOY.value());
  return name;
}

void finish_sheet(sheets::Automation& a) {
  a.set_whole("Application.Windows(1).DisplayGridlines", 1);
  for (const char* margin : {"TopMargin", "BottomMargin", "LeftMargin", "RightMargin"})
    a.set_whole(std::string(kSheet) + "PageSetup()." + margin, 0);
  a.set_whole(std::string(kSheet) + "PageSetup().CenterHorizontally", 1);
  a.set_whole(std::string(kSheet) + "PageSetup().CenterVertically", 1);
  a.set_text("Application.Windows(1).WindowState", "-4137");
}

}  // namespace burs::listings
