#pragma once

// What a workbook holds: its window, sheet and page settings, the cells'
// contents as a stream, the format operations, rows, columns, merges and
// breaks. Shared by the workbook's face and by the walk over its sheet.

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sheets/cell_stream.h"
#include "sheets/formats.h"
#include "sheets/workbook.h"

namespace burs::sheets {

// (Included only by the workbook's own files, which use the details alike.)
using namespace detail;

// The most cells one assignment of a value to a range fills.
constexpr std::uint64_t kMaxValueCells = kMaxRows;

// One worksheet: its name, sheet and page settings, contents and formats.
struct SheetData {
  std::string name;  // empty: the spreadsheet's own ("Sheet1", ...)
  bool gridlines = true;
  Margins margins;
  bool centre_h = false, centre_v = false;
  RowSpan title_rows;
  PageLayout layout;
  std::vector<Chart> charts;
  std::set<std::uint32_t> row_breaks, column_breaks;
  std::uint64_t beyond = 0;          // the highest row past the last named
  std::uint64_t refused_breaks = 0;  // manual page breaks past the most a sheet holds

  // Contents and formats.
  CellStream cells;
  std::vector<FormatOp> ops;
  std::vector<HeightOp> heights;
  std::vector<float> widths;                                        // by column - 1; negative: default
  std::map<std::pair<std::uint32_t, std::uint32_t>, Merge> merges;  // by (top, left)
  std::uint32_t tallest_merge = 0;                                  // the most rows one merge spans, less one
  std::vector<std::string> fonts{std::string()};                    // font names by id; 0: the default

  std::uint32_t font_id(std::string_view name) {
    for (std::size_t i = 1; i < fonts.size(); ++i)
      if (fonts[i] == name) return static_cast<std::uint32_t>(i);
    fonts.emplace_back(name);
    return static_cast<std::uint32_t>(fonts.size() - 1);
  }

  // Adds a format operation, or widens a recent one of the same attribute
  // and value when the two together form a rectangle and nothing assigned
  // between them touches the cells added: the cells then resolve as before.
  void add_op(const CellRange& r, Attr attr, std::uint32_t value) {
    const FormatOp op{
        static_cast<std::uint32_t>(r.top), static_cast<std::uint32_t>(r.bottom), r.left, r.right, attr, value};
    const std::size_t n = ops.size();
    for (std::size_t back = 1; back <= std::min<std::size_t>(n, 8); ++back) {
      FormatOp& prev = ops[n - back];
      if (prev.attr != attr) continue;
      if (prev.value == value) {
        const bool inside =
            prev.top <= op.top && op.bottom <= prev.bottom && prev.left <= op.left && op.right <= prev.right;
        if (inside) return;
        const bool below = prev.left == op.left && prev.right == op.right && op.top == prev.bottom + 1;
        const bool beside = prev.top == op.top && prev.bottom == op.bottom && op.left == prev.right + 1;
        if (below || beside) {
          prev.bottom = op.bottom;
          prev.right = op.right;
          return;
        }
      }
      // Past an operation of this attribute on the same cells no earlier
      // one may be widened.
      if (op.top <= prev.bottom && prev.top <= op.bottom && op.left <= prev.right && prev.left <= op.right) break;
    }
    ops.push_back(op);
  }

  void add_height(const CellRange& r, float h) {
    const auto top = static_cast<std::uint32_t>(r.top), bottom = static_cast<std::uint32_t>(r.bottom);
    if (!heights.empty() && heights.back().height == h && top == heights.back().bottom + 1) {
      heights.back().bottom = bottom;
      return;
    }
    heights.push_back(HeightOp{top, bottom, h});
  }

  void merge(const CellRange& r, bool on) {
    const Merge m{static_cast<std::uint32_t>(r.top), static_cast<std::uint32_t>(r.bottom), r.left, r.right};
    // Every merge that overlaps goes: unmerged, or replaced by the new one.
    const std::uint32_t from = m.top > tallest_merge ? m.top - tallest_merge : 1;
    for (auto it = merges.lower_bound({from, 0}); it != merges.end() && it->first.first <= m.bottom;) {
      it = it->second.overlaps(m) ? merges.erase(it) : std::next(it);
    }
    if (!on || r.single_cell()) return;
    merges.emplace(std::make_pair(m.top, m.left), m);
    tallest_merge = std::max(tallest_merge, m.bottom - m.top);
  }

  bool set_range(const PropertyPath& p, const Value& v);

  // A text that the format cannot hold as it is (characters XML does not
  // allow, invalid UTF-8, too long for a cell) is held as cell_text makes it.
  bool set_text(const CellRange& r, std::string_view text) {
    if (r.cells() > kMaxValueCells) return false;
    if (!fits_a_cell(text)) {
      const std::string held = cell_text(text);
      put_text(r, held);
    } else {
      put_text(r, text);
    }
    return true;
  }

  void put_text(const CellRange& r, std::string_view text) {
    for (std::uint64_t row = r.top; row <= r.bottom; ++row)
      for (std::uint32_t c = r.left; c <= r.right; ++c)
        cells.append(static_cast<std::uint32_t>(row), c, kText, text, 0, 0);
  }
};

struct Workbook::Impl {
  Impl() { sheets.push_back(std::make_unique<SheetData>()); }

  // Window.
  bool visible = false;
  std::string caption;
  bool maximised = false;

  // Errors.
  bool reporting = false;
  AutomationErrors errors;

  // The worksheets in their order, never none; the window shows `active`
  // (the one added last), whose grid lines its DisplayGridlines sets.
  std::vector<std::unique_ptr<SheetData>> sheets;
  std::size_t active = 0;

  void fail(std::string_view path) {
    if (!reporting) return;
    if (errors.count++ == 0) errors.first_path = std::string(path);
  }

  // Names sheet `number`; one past the last adds it, at the end, and shows
  // it in the window. False when the name is not one a tab may carry or
  // another sheet's (the sheet added all the same).
  bool name_sheet(std::uint32_t number, std::string name);

  // Sheet `number` counted from 1, or none when there is no such sheet.
  SheetData* sheet(std::uint32_t number) {
    return number >= 1 && number <= sheets.size() ? sheets[number - 1].get() : nullptr;
  }
};

}  // namespace burs::sheets
