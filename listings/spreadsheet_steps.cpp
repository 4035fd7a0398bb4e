#include "listings/spreadsheet_steps.h"

#include "records/cp1254.h"
#include "records/scratch_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <type_traits>

namespace burs::listings {

namespace {

void append_number(std::string& s, std::int64_t n) {
  char buf[24];
  s.append(buf, std::to_chars(buf, buf + sizeof buf, n).ptr);
}

// "Application.Worksheets(<sheet>)." with room for what follows.
std::string sheet_prefix(std::int64_t sheet) {
  std::string p;
  p.reserve(96);
  p += "Application.Worksheets(";
  append_number(p, sheet);
  p += ").";
  return p;
}

std::string cell_property_path(std::int64_t row, std::int64_t column, std::int64_t sheet, std::string_view property) {
  std::string p = sheet_prefix(sheet);
  p += "Cells(";
  append_number(p, row);
  p += ',';
  append_number(p, column);
  p += ").";
  p += property;
  return p;
}

}  // namespace

std::string sheet_path(std::int64_t sheet) { return sheet_prefix(sheet); }

std::string cell_path(std::int64_t row, std::int64_t column, std::int64_t sheet) {
  return cell_property_path(row, column, sheet, "Value");
}

std::string cell_font_size_path(std::int64_t row, std::int64_t column, std::int64_t sheet) {
  return cell_property_path(row, column, sheet, "Font.Size");
}

std::string range_path(std::string_view range, std::string_view property, std::int64_t sheet) {
  std::string p = sheet_prefix(sheet);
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
  constexpr std::string_view kSheets = "Application.Worksheets(";
  constexpr std::string_view kCells = ").Cells(";
  constexpr std::string_view kValue = ").Value";
  static_assert(kSheets.size() + kCells.size() + 3 * 20 + 1 + kValue.size() <= sizeof buf_);
  char* const end = buf_ + sizeof buf_;
  if (row_end_ == 0 || row != row_) {
    std::memcpy(buf_, kSheets.data(), kSheets.size());
    char* p = std::to_chars(buf_ + kSheets.size(), end, sheet_).ptr;
    std::memcpy(p, kCells.data(), kCells.size());
    p = std::to_chars(p + kCells.size(), end, row).ptr;
    *p++ = ',';
    row_end_ = static_cast<std::size_t>(p - buf_);
    row_ = row;
  }
  char* p = std::to_chars(buf_ + row_end_, end, column).ptr;
  std::memcpy(p, kValue.data(), kValue.size());
  p += kValue.size();
  return {buf_, static_cast<std::size_t>(p - buf_)};
}

namespace {

// Entries a stretch of the scratch file holds: the unit of its writes and
// reads.
constexpr std::size_t kStretch = 2048;

}  // namespace

static_assert(std::is_trivially_copyable_v<SONUCQUE_ENTRY>);

SpilledEntries::~SpilledEntries() { clear(); }

void SpilledEntries::clear() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  file_failed_ = false;
  in_file_ = 0;
  held_ = {};
  stretch_ = {};
  stretch_first_ = 0;
}

void SpilledEntries::append(const SONUCQUE_ENTRY& e) {
  if (held_.size() >= kStretch && !file_failed_) spill();
  if (held_.capacity() < kStretch) held_.reserve(kStretch);
  held_.push_back(e);
}

void SpilledEntries::spill() {
  // Only the entries after the file's are ever held while it serves: a
  // failed write keeps them, and every later one, in memory.
  if (fd_ < 0) fd_ = open_scratch_file("entries");
  const auto at = static_cast<off_t>(in_file_ * sizeof(SONUCQUE_ENTRY));
  if (fd_ < 0 ||
      !write_all_at(fd_, reinterpret_cast<const char*>(held_.data()), held_.size() * sizeof(SONUCQUE_ENTRY), at)) {
    file_failed_ = true;
    return;
  }
  in_file_ += held_.size();
  held_.clear();
}

const SONUCQUE_ENTRY& SpilledEntries::at(std::size_t i) const {
  if (i >= in_file_) return held_[i - in_file_];
  const std::size_t first = i / kStretch * kStretch;
  if (stretch_.empty() || first != stretch_first_) {
    const std::size_t n = std::min(kStretch, in_file_ - first);
    stretch_.resize(n);
    stretch_first_ = first;
    if (!read_all_at(fd_, reinterpret_cast<char*>(stretch_.data()), n * sizeof(SONUCQUE_ENTRY),
                     static_cast<off_t>(first * sizeof(SONUCQUE_ENTRY)))) {
      stretch_.clear();
      throw std::runtime_error("Geçici sonuç dosyası okunamadı");
    }
  }
  return stretch_[i - first];
}

void open_sheet(sheets::Automation& a) {
  a.create_object(sheets::kSheetClass);
  a.report_errors(1);
  a.set_whole("Application.Visible", 1);
  a.set_text("Application.Windows(1).Caption", kTitle2);
}

void set_column_widths(sheets::Automation& a, std::span<const std::pair<std::string_view, int>> widths,
                       std::int64_t sheet) {
  for (const auto& [range, width] : widths) a.set_whole(range_path(range, "ColumnWidth", sheet), width);
}

void add_sheet(sheets::Automation& a, std::int64_t sheet, std::string_view name) { name_sheet(a, sheet, name); }

void name_sheet(sheets::Automation& a, std::int64_t sheet, std::string_view name) {
  a.set_text(sheet_path(sheet) + "Name", name);
}

void format_caption_row(sheets::Automation& a, std::int64_t row, int horizontal_alignment, std::int64_t sheet) {
  const std::string r = row_range(row);
  a.set_whole(range_path(r, "RowHeight", sheet), 25);
  a.set_whole(range_path(r, "HorizontalAlignment", sheet), horizontal_alignment);
  a.set_whole(range_path(r, "VerticalAlignment", sheet), 2);
  a.set_whole(range_path(r, "WrapText", sheet), 1);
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
                std::span<const std::string_view> titles, std::int64_t sheet) {
  for (const std::string_view title : titles) {
    ++row;
    a.set_whole(range_path(rect("A", row, last_column, row), "MergeCells", sheet), 1);
    a.set_text(cell_path(row, 1, sheet), title);
    a.set_whole(range_path('A' + std::to_string(row), "HorizontalAlignment", sheet), 3);
  }
}

void print_title_rows(sheets::Automation& a, std::int64_t last, std::int64_t sheet) {
  a.set_text(sheet_path(sheet) + "PageSetup().PrintTitleRows", "$1:$" + std::to_string(last));
}

void heading_block(sheets::Automation& a, std::int64_t& row, std::span<const std::string_view, 5> captions,
                   std::int64_t sheet) {
  static constexpr std::string_view kTitles[] = {kTitle1, kTitle2};
  title_rows(a, row, "E", kTitles, sheet);
  ++row;
  format_caption_row(a, row, 3, sheet);
  for (std::size_t c = 0; c < captions.size(); ++c)
    a.set_text(cell_path(row, static_cast<std::int64_t>(c) + 1, sheet), captions[c]);
}

void page_break_with_heading(sheets::Automation& a, std::int64_t& row, std::span<const std::string_view, 5> captions,
                             std::int64_t sheet) {
  a.set_whole(sheet_path(sheet) + "Rows(\"" + row_range(row + 1) + "\").PageBreak", 1);
  heading_block(a, row, captions, sheet);
}

namespace {

// Whether entries i and j have the same unit text. Each is copied before the
// other is read: a read may take the place of the entry read before it.
bool same_unit(const UnitEntries& entries, std::size_t i, std::size_t j) {
  const auto unit = entries.at(i).RPTKOD;
  return rtrim(unit.view()) == rtrim(entries.at(j).RPTKOD.view());
}

}  // namespace

std::vector<UnitSheet> plan_unit_sheets(const UnitEntries& entries, const PageCount& pages, std::size_t max_breaks) {
  const std::size_t n = entries.count();
  std::vector<UnitSheet> plan{{0, n}};
  std::size_t breaks = 0;
  // A break before entry `at`, or, when the sheet has no room for one more,
  // a new sheet from `at`.
  const auto page_break_before = [&](std::size_t at) {
    if (breaks < max_breaks) {
      ++breaks;
      return;
    }
    plan.back().end = at;
    plan.push_back({at, n});
    breaks = 0;
  };
  std::int64_t p = pages.first;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && !same_unit(entries, i, i - 1)) {
      page_break_before(i);
      p = pages.block;
    } else {
      ++p;
    }
    if (p == pages.full && i + 1 < n && same_unit(entries, i + 1, i)) {
      page_break_before(i + 1);
      p = pages.after_break;
    }
  }
  return plan;
}

namespace {

// The number of characters of UTF-8 `s`.
std::size_t characters(std::string_view s) {
  std::size_t n = 0;
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// `s` cut to `max` characters, the last of them "…" when it is cut.
std::string cut(const std::string& s, std::size_t max) {
  if (characters(s) <= max) return s;
  std::string out;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const bool starts = (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
    if (starts && ++kept == max) break;  // the place of the mark
    out += s[i];
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return max > 0 ? out + "…" : out;
}

// A unit text as a part of a sheet's name: the letters a tab may not carry
// as "-", control characters as spaces, no apostrophe or space at either end.
std::string name_part(std::string_view unit) {
  std::string s = to_utf8(unit);
  for (char& c : s) {
    if (std::string_view("[]:*?/\\").find(c) != std::string_view::npos) c = '-';
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  const std::size_t from = s.find_first_not_of(" '");
  if (from == std::string::npos) return {};
  const std::size_t to = s.find_last_not_of(" '");
  return s.substr(from, to - from + 1);
}

std::string trimmed_name(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\'')) s.pop_back();
  return s;
}

}  // namespace

void open_unit_sheet(sheets::Automation& a, std::int64_t sheet, std::span<const std::string> names,
                     std::span<const std::pair<std::string_view, int>> widths) {
  const auto k = static_cast<std::size_t>(sheet - 1);
  if (sheet == 1) {
    open_sheet(a);
    if (!names.empty()) name_sheet(a, sheet, names[k]);
  } else {
    add_sheet(a, sheet, names[k]);
  }
  set_column_widths(a, widths, sheet);
}

std::vector<std::string> unit_sheet_names(const UnitEntries& entries, std::span<const UnitSheet> plan) {
  constexpr std::size_t kMax = sheets::kMaxSheetNameChars;
  constexpr std::string_view kBetween = "–";
  std::vector<std::string> names;
  for (std::size_t k = 0; k < plan.size(); ++k) {
    const UnitSheet& sheet = plan[k];
    std::string name;
    if (sheet.end > sheet.first) {
      const std::string first = name_part(entries.at(sheet.first).RPTKOD.view());
      const std::string last = name_part(entries.at(sheet.end - 1).RPTKOD.view());
      if (first == last) {
        name = cut(first, kMax);
      } else {
        // Each part its half of the room, the room a short one leaves to
        // the other.
        const std::size_t room = kMax - characters(kBetween), half = room / 2;
        const std::size_t a = characters(first), b = characters(last);
        std::size_t for_first = half, for_last = room - half;
        if (a < for_first) {
          for_first = a, for_last = room - a;
        } else if (b < for_last) {
          for_last = b, for_first = room - b;
        }
        name = cut(first, for_first) + std::string(kBetween) + cut(last, for_last);
      }
    }
    name = trimmed_name(name);
    if (!sheets::sheet_name_allowed(name)) name = "Sayfa " + std::to_string(k + 1);
    // Numbered, within the 31 characters, while the spreadsheet would take it
    // for an earlier sheet's name.
    const auto taken = [&](const std::string& candidate) {
      for (const std::string& earlier : names)
        if (sheets::same_sheet_name(earlier, candidate)) return true;
      return false;
    };
    std::string chosen = name;
    for (int copy = 2; taken(chosen); ++copy) {
      const std::string suffix = " (" + std::to_string(copy) + ")";
      chosen = trimmed_name(cut(name, kMax - suffix.size())) + suffix;
    }
    names.push_back(std::move(chosen));
  }
  return names;
}

std::int64_t write_unit_blocks(sheets::Automation& a, std::int64_t row, const UnitEntries& entries,
                               const UnitSheet& sheet, std::int64_t number,
                               std::span<const std::string_view, 5> captions, const PageCount& pages, std::int64_t& p,
                               const std::function<void(std::size_t i, std::int64_t r, std::int64_t p)>& write) {
  const std::size_t n = entries.count();
  for (std::size_t i = sheet.first; i < sheet.end; ++i) {
    if (i > 0 && !same_unit(entries, i, i - 1)) {
      // A block that starts the sheet starts on its page already.
      if (i > sheet.first) page_break_with_heading(a, row, captions, number);
      p = pages.block;
    } else {
      ++p;
    }
    ++row;
    write(i, row, p);
    // A full page breaks before the next entry, unless that entry starts a
    // new block, which breaks anyway: never a page with a heading alone. The
    // sheet's last entry leaves the break to the next sheet's heading.
    if (p == pages.full && i + 1 < n && same_unit(entries, i + 1, i)) {
      if (i + 1 < sheet.end) page_break_with_heading(a, row, captions, number);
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

void finish_sheet(sheets::Automation& a, std::int64_t sheet) {
  const std::string at = sheet_path(sheet);
  a.set_whole("Application.Windows(1).DisplayGridlines", 1);
  for (const char* margin : {"TopMargin", "BottomMargin", "LeftMargin", "RightMargin"})
    a.set_whole(at + "PageSetup()." + margin, 0);
  a.set_whole(at + "PageSetup().CenterHorizontally", 1);
  a.set_whole(at + "PageSetup().CenterVertically", 1);
  a.set_text("Application.Windows(1).WindowState", "-4137");
}

}  // namespace burs::listings
