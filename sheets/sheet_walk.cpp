#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "sheets/workbook_impl.h"

namespace burs::sheets {

using namespace detail;

namespace {

// Walks the sheet row by row: the cell reader gives the contents; the format
// operations are swept down the rows, those that cover the current row kept
// active. While the active set stays the same, the row's columns fall into
// the same segments, each with one resolved format.
class Sweep {
 public:
  Sweep(const SheetData& b, SheetVisitor& v) : b_(b), v_(v), table_(b.fonts), cells_(b.cells) {
    const auto& ops = b.ops;
    for (std::uint32_t i = 0; i < ops.size(); ++i) {
      if (ops[i].top == 1 && ops[i].bottom == kMaxRows) {
        column_ops_.push_back(i);
      } else {
        by_top_.push_back(i);
      }
    }
    std::stable_sort(by_top_.begin(), by_top_.end(), [&](auto a, auto c) { return ops[a].top < ops[c].top; });
    for (std::uint32_t i = 0; i < b.heights.size(); ++i) {
      if (b.heights[i].top == 1 && b.heights[i].bottom == kMaxRows) {
        sheet_height_ = i + 1;
      } else {
        heights_by_top_.push_back(i);
      }
    }
    std::stable_sort(heights_by_top_.begin(), heights_by_top_.end(),
                     [&](auto a, auto c) { return b.heights[a].top < b.heights[c].top; });
  }

  void run() {
    columns();
    std::uint32_t row = next_event();
    while (row != kNone) {
      enter(row);
      emit_row(row);
      std::uint32_t next = kNone;
      if (row < kMaxRows) next = marks_empty_rows_ ? row + 1 : std::min(next_event(), leave_after_);
      row = next > kMaxRows ? kNone : next;
    }
  }

 private:
  static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

  struct Segment {
    std::uint32_t left, right;
    std::uint32_t format;
    bool blank;  // empty cells need writing: neither row nor column gives them this format
  };

  // The next row where anything starts or a content stands.
  std::uint32_t next_event() const {
    std::uint32_t r = cells_.valid() ? cells_.row() : kNone;
    if (next_op_ < by_top_.size()) r = std::min(r, b_.ops[by_top_[next_op_]].top);
    if (next_height_ < heights_by_top_.size()) r = std::min(r, b_.heights[heights_by_top_[next_height_]].top);
    return r;
  }

  // The format of the operations in `ops` (and the whole-row ones active)
  // that cover columns l..r.
  std::uint32_t resolve(std::uint32_t l, std::uint32_t r, bool with_active) {
    Resolution res;
    if (with_active) {
      for (std::uint32_t i : active_)
        if (b_.ops[i].covers_columns(l, r)) res.take(b_.ops[i], i);
    }
    for (std::uint32_t i : column_ops_)
      if (b_.ops[i].covers_columns(l, r)) res.take(b_.ops[i], i);
    return table_.intern(res.key());
  }

  // Column spans: widths and the formats of the operations on whole columns.
  void columns() {
    std::vector<std::uint32_t> cuts = {1, kMaxColumns + 1};
    for (std::uint32_t i : column_ops_) cuts.push_back(b_.ops[i].left), cuts.push_back(b_.ops[i].right + 1);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    column_styles_.clear();
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k)
      column_styles_.push_back({cuts[k], cuts[k + 1] - 1, resolve(cuts[k], cuts[k + 1] - 1, false), false});
    ColumnSpan span;
    bool open = false;
    std::size_t seg = 0;
    for (std::uint32_t c = 1; c <= kMaxColumns; ++c) {
      while (column_styles_[seg].right < c) ++seg;
      const double w = b_.widths.empty() ? -1.0 : static_cast<double>(b_.widths[c - 1]);
      const std::uint32_t f = column_styles_[seg].format;
      if (open && span.width == w && span.format == f) {
        span.last = c;
        continue;
      }
      if (open && (span.width >= 0 || span.format != 0)) v_.column(span, table_[span.format]);
      span = ColumnSpan{c, c, w, f};
      open = true;
    }
    if (open && (span.width >= 0 || span.format != 0)) v_.column(span, table_[span.format]);
  }

  void enter(std::uint32_t row) {
    const auto& ops = b_.ops;
    bool changed = false;
    const auto before = active_.size();
    std::erase_if(active_, [&](std::uint32_t i) { return ops[i].bottom < row; });
    changed |= active_.size() != before;
    while (next_op_ < by_top_.size() && ops[by_top_[next_op_]].top <= row) {
      active_.push_back(by_top_[next_op_++]);
      changed = true;
    }
    const auto heights_before = active_heights_.size();
    std::erase_if(active_heights_, [&](std::uint32_t i) { return b_.heights[i].bottom < row; });
    changed |= active_heights_.size() != heights_before;
    while (next_height_ < heights_by_top_.size() && b_.heights[heights_by_top_[next_height_]].top <= row) {
      active_heights_.push_back(heights_by_top_[next_height_++]);
      changed = true;
    }
    if (changed || first_) partition();
    first_ = false;
  }

  // The segments of the row's columns under the active operations.
  void partition() {
    const auto& ops = b_.ops;
    leave_after_ = kNone;
    std::vector<std::uint32_t> cuts = {1, kMaxColumns + 1};
    bool row_wide = false;
    for (std::uint32_t i : active_) {
      leave_after_ = std::min(leave_after_, ops[i].bottom + 1);
      if (ops[i].left == 1 && ops[i].right == kMaxColumns) {
        row_wide = true;
      } else {
        cuts.push_back(ops[i].left), cuts.push_back(ops[i].right + 1);
      }
    }
    for (std::uint32_t i : active_heights_) leave_after_ = std::min(leave_after_, b_.heights[i].bottom + 1);
    for (std::uint32_t i : column_ops_) cuts.push_back(ops[i].left), cuts.push_back(ops[i].right + 1);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    // An empty cell shows its row's format when the row has one, else its
    // column's.
    row_format_ = row_wide ? resolve(1, kMaxColumns, true) : 0;
    has_row_format_ = row_wide;
    segments_.clear();
    std::size_t col_seg = 0;
    marks_empty_rows_ = row_wide;
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
      const std::uint32_t l = cuts[k], r = cuts[k + 1] - 1;
      while (column_styles_[col_seg].right < l) ++col_seg;
      const std::uint32_t f = resolve(l, r, true);
      const std::uint32_t shown = row_wide ? row_format_ : column_styles_[col_seg].format;
      segments_.push_back({l, r, f, f != shown});
      marks_empty_rows_ |= f != shown;
    }
    // The row's height: the latest operation on it, unless a later one set
    // every row.
    height_ = -1;
    std::uint32_t latest = 0;
    for (std::uint32_t i : active_heights_)
      if (i + 1 > latest) latest = i + 1;
    if (latest > sheet_height_) height_ = b_.heights[latest - 1].height;
    marks_empty_rows_ |= height_ >= 0;
  }

  void emit_row(std::uint32_t row) {
    if (has_row_format_ || height_ >= 0) v_.row(row, height_, row_format_, table_[row_format_]);
    static const CellContent kBlank;
    for (const Segment& s : segments_) {
      const CellFormat& look = table_[s.format];
      if (s.blank) {
        for (std::uint32_t c = s.left; c <= s.right; ++c) {
          if (cells_.valid() && cells_.row() == row && cells_.column() == c) {
            v_.cell(row, c, cells_.content(), s.format, look);
            cells_.next();
          } else {
            v_.cell(row, c, kBlank, s.format, look);
          }
        }
      } else {
        while (cells_.valid() && cells_.row() == row && cells_.column() <= s.right) {
          v_.cell(row, cells_.column(), cells_.content(), s.format, look);
          cells_.next();
        }
      }
    }
  }

  const SheetData& b_;
  SheetVisitor& v_;
  FormatTable table_;
  CellReader cells_;
  std::vector<std::uint32_t> column_ops_, by_top_, heights_by_top_;
  std::size_t next_op_ = 0, next_height_ = 0;
  std::uint32_t sheet_height_ = 0;  // the latest height set on every row, index + 1
  std::vector<std::uint32_t> active_, active_heights_;
  std::vector<Segment> column_styles_, segments_;
  std::uint32_t row_format_ = 0;
  bool has_row_format_ = false;
  bool marks_empty_rows_ = false;
  bool first_ = true;
  double height_ = -1;
  std::uint32_t leave_after_ = kNone;
};

}  // namespace

void Workbook::visit(SheetVisitor& v, std::uint32_t sheet) const { Sweep(at(sheet), v).run(); }

}  // namespace burs::sheets
