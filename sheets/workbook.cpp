#include "sheets/workbook.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>

#include "sheets/cell_stream.h"
#include "sheets/formats.h"
#include "sheets/values.h"

namespace burs::sheets {

using namespace detail;

namespace {

// The most cells one assignment of a value to a range fills.
constexpr std::uint64_t kMaxValueCells = kMaxRows;
// The most manual page breaks of either direction a sheet holds.
constexpr std::size_t kMaxBreaks = 1023;
constexpr std::size_t kMaxFontName = 31;

}  // namespace

struct Workbook::Impl {
  // Window, sheet and page.
  bool visible = false;
  std::string caption;
  bool maximised = false;
  bool gridlines = true;
  Margins margins;
  bool centre_h = false, centre_v = false;
  RowSpan title_rows;
  std::set<std::uint32_t> row_breaks, column_breaks;

  // Errors.
  bool reporting = false;
  AutomationErrors errors;
  std::uint64_t beyond = 0;

  // Contents and formats.
  CellStream cells;
  std::vector<FormatOp> ops;
  std::vector<HeightOp> heights;
  std::vector<float> widths;                                        // by column - 1; negative: default
  std::map<std::pair<std::uint32_t, std::uint32_t>, Merge> merges;  // by (top, left)
  std::uint32_t tallest_merge = 0;                                  // the most rows one merge spans, less one
  std::vector<std::string> fonts{std::string()};                    // font names by id; 0: the default

  void fail(std::string_view path) {
    if (!reporting) return;
    if (errors.count++ == 0) errors.first_path = std::string(path);
  }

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

  bool set_text(const CellRange& r, std::string_view text) {
    if (!fits_a_cell(text) || r.cells() > kMaxValueCells) return false;
    for (std::uint64_t row = r.top; row <= r.bottom; ++row)
      for (std::uint32_t c = r.left; c <= r.right; ++c)
        cells.append(static_cast<std::uint32_t>(row), c, kText, text, 0, 0);
    return true;
  }
};

bool Workbook::Impl::set_range(const PropertyPath& p, const Value& v) {
  const CellRange& r = p.range;
  switch (p.property) {
    case Property::Value: {
      if (const auto* s = std::get_if<std::string>(&v)) return set_text(r, *s);
      if (const auto* d = std::get_if<double>(&v); d && !std::isfinite(*d)) return false;
      if (r.cells() > kMaxValueCells) return false;
      for (std::uint64_t row = r.top; row <= r.bottom; ++row)
        for (std::uint32_t c = r.left; c <= r.right; ++c) cells.append(static_cast<std::uint32_t>(row), c, v);
      return true;
    }
    case Property::ColumnWidth: {
      const auto w = as_number(v);
      if (!w || *w < 0 || *w > 255) return false;
      if (widths.empty()) widths.assign(kMaxColumns, -1.0f);
      std::fill(widths.begin() + (r.left - 1), widths.begin() + r.right, static_cast<float>(*w));
      return true;
    }
    case Property::RowHeight: {
      const auto h = as_number(v);
      if (!h || *h < 0 || *h > 409) return false;
      add_height(r, static_cast<float>(*h));
      return true;
    }
    case Property::MergeCells: {
      const auto on = as_bool(v);
      if (!on) return false;
      merge(r, *on);
      return true;
    }
    case Property::HorizontalAlignment: {
      const auto w = as_whole(v);
      const auto a = w ? horizontal_of(*w) : std::nullopt;
      if (!a) return false;
      add_op(r, kHorizontal, static_cast<std::uint32_t>(*a));
      return true;
    }
    case Property::VerticalAlignment: {
      const auto w = as_whole(v);
      const auto a = w ? vertical_of(*w) : std::nullopt;
      if (!a) return false;
      add_op(r, kVertical, static_cast<std::uint32_t>(*a));
      return true;
    }
    case Property::WrapText: {
      const auto on = as_bool(v);
      if (!on) return false;
      add_op(r, kWrap, *on ? 1 : 0);
      return true;
    }
    case Property::FontName: {
      const std::string name = value_text(v);
      if (trimmed(name).empty() || name.size() > kMaxFontName || !fits_a_cell(name)) return false;
      if (fonts.size() > 0xFFFF) return false;
      add_op(r, kFontName, font_id(name));
      return true;
    }
    case Property::FontSize: {
      const auto s = as_number(v);
      if (!s || *s < 1 || *s > 409) return false;
      add_op(r, kFontSize, static_cast<std::uint32_t>(std::lround(*s * 100)));
      return true;
    }
    case Property::BorderLineStyle: {
      const auto w = as_whole(v);
      const auto s = w ? line_style_of(*w) : std::nullopt;
      if (!s) return false;
      add_op(r, kBorder, static_cast<std::uint32_t>(*s));
      return true;
    }
    case Property::PageBreak: {
      const auto w = as_whole(v);
      if (!w) return false;
      const bool manual = *w == 1 || *w == -4135;
      if (!manual && *w != -4142 && *w != -4105) return false;
      std::set<std::uint32_t>* breaks = nullptr;
      std::uint32_t at = 0;
      if (r.whole_rows()) {
        breaks = &row_breaks, at = static_cast<std::uint32_t>(r.top);
      } else if (r.whole_columns()) {
        breaks = &column_breaks, at = r.left;
      } else {
        return false;
      }
      if (!manual) {
        breaks->erase(at);
      } else if (at > 1) {  // nothing lies above the first row or left of the first column
        if (breaks->size() >= kMaxBreaks && !breaks->count(at)) return false;
        breaks->insert(at);
      }
      return true;
    }
    default:
      return false;
  }
}

namespace {

// Walks the sheet row by row: the cell reader gives the contents; the format
// operations are swept down the rows, those that cover the current row kept
// active. While the active set stays the same, the row's columns fall into
// the same segments, each with one resolved format.
class Sweep {
 public:
  Sweep(const Workbook::Impl& b, SheetVisitor& v) : b_(b), v_(v), table_(b.fonts), cells_(b.cells) {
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

  const Workbook::Impl& b_;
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

// Catches what a reader of the written sheet sees of one cell.
class CellProbe : public SheetVisitor {
 public:
  CellProbe(std::uint32_t row, std::uint32_t column) : row_(row), column_(column) {}
  void column(const ColumnSpan& s, const CellFormat& f) override {
    if (s.first <= column_ && column_ <= s.last) column_format = f, width = s.width;
  }
  void row(std::uint32_t r, double h, std::uint32_t format, const CellFormat& f) override {
    if (r != row_) return;
    height = h;
    if (format != 0) row_format = f;
  }
  void cell(std::uint32_t r, std::uint32_t c, const CellContent& content, std::uint32_t, const CellFormat& f) override {
    if (r != row_ || c != column_) return;
    cell_format = f;
    if (content.blank) return;
    switch (content.kind) {
      case ValueKind::Text:
        value = Value(std::string(content.text));
        break;
      case ValueKind::Whole:
        value = Value(content.whole);
        break;
      case ValueKind::Real:
        value = Value(content.real);
        break;
    }
  }
  CellFormat seen() const {
    if (cell_format) return *cell_format;
    if (row_format) return *row_format;
    return column_format;
  }

  std::optional<Value> value;
  std::optional<CellFormat> cell_format, row_format;
  CellFormat column_format;
  double height = -1, width = -1;

 private:
  std::uint32_t row_, column_;
};

}  // namespace

Workbook::Workbook() : impl_(std::make_unique<Impl>()) {}
Workbook::~Workbook() = default;
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;

void Workbook::create_object(std::string_view class_name) {
  impl_ = std::make_unique<Impl>();
  if (class_name != kSheetClass) {
    impl_->errors.count = 1;
    impl_->errors.first_path = std::string(class_name);
  }
}

void Workbook::report_errors(int on) { impl_->reporting = on != 0; }

void Workbook::set(std::string_view path, const Value& value) {
  Impl& b = *impl_;
  const auto p = parse_path(path);
  if (!p) return b.fail(path);
  if (is_range_property(p->property)) {
    if (p->range.bottom > kMaxRows) {
      b.beyond = std::max(b.beyond, p->range.bottom);
      return;
    }
    if (!b.set_range(*p, value)) b.fail(path);
    return;
  }
  switch (p->property) {
    case Property::Visible:
    case Property::DisplayGridlines:
    case Property::CenterHorizontally:
    case Property::CenterVertically: {
      const auto on = as_bool(value);
      if (!on) return b.fail(path);
      if (p->property == Property::Visible) b.visible = *on;
      if (p->property == Property::DisplayGridlines) b.gridlines = *on;
      if (p->property == Property::CenterHorizontally) b.centre_h = *on;
      if (p->property == Property::CenterVertically) b.centre_v = *on;
      return;
    }
    case Property::Caption: {
      std::string text = value_text(value);
      if (!fits_a_cell(text)) return b.fail(path);
      b.caption = std::move(text);
      return;
    }
    case Property::WindowState: {
      const auto w = as_whole(value);
      if (!w || (*w != -4137 && *w != -4140 && *w != -4143)) return b.fail(path);
      b.maximised = *w == -4137;
      return;
    }
    case Property::TopMargin:
    case Property::BottomMargin:
    case Property::LeftMargin:
    case Property::RightMargin: {
      const auto m = as_number(value);
      if (!m || *m < 0 || *m > 72 * 49) return b.fail(path);
      if (p->property == Property::TopMargin) b.margins.top = *m;
      if (p->property == Property::BottomMargin) b.margins.bottom = *m;
      if (p->property == Property::LeftMargin) b.margins.left = *m;
      if (p->property == Property::RightMargin) b.margins.right = *m;
      return;
    }
    case Property::PrintTitleRows: {
      // Whole rows ("$1:$3"); an empty text prints none.
      const auto* text = std::get_if<std::string>(&value);
      if (!text) return b.fail(path);
      if (text->empty()) {
        b.title_rows = {};
        return;
      }
      const auto rows = parse_reference(*text);
      if (!rows || !rows->whole_rows() || rows->bottom > kMaxRows) return b.fail(path);
      b.title_rows = {static_cast<std::uint32_t>(rows->top), static_cast<std::uint32_t>(rows->bottom)};
      return;
    }
    default:
      return b.fail(path);
  }
}

void Workbook::set_text(std::string_view path, std::string_view text) {
  Impl& b = *impl_;
  const auto p = parse_path(path);
  if (!p || p->property != Property::Value || p->range.bottom > kMaxRows) return set(path, Value(std::string(text)));
  if (!b.set_text(p->range, text)) b.fail(path);
}

const AutomationErrors& Workbook::errors() const { return impl_->errors; }

std::string Workbook::errors_message() const {
  const AutomationErrors& e = impl_->errors;
  if (e.count == 0) return {};
  return "Hesap tablosunda " + std::to_string(e.count) + " özellik ataması yapılamadı.\nİlki: " + e.first_path;
}

std::uint64_t Workbook::rows_beyond_limit() const { return impl_->beyond; }
bool Workbook::visible() const { return impl_->visible; }
const std::string& Workbook::caption() const { return impl_->caption; }
bool Workbook::maximised() const { return impl_->maximised; }
bool Workbook::gridlines() const { return impl_->gridlines; }
const Margins& Workbook::margins() const { return impl_->margins; }
bool Workbook::centred_horizontally() const { return impl_->centre_h; }
bool Workbook::centred_vertically() const { return impl_->centre_v; }
const RowSpan& Workbook::print_title_rows() const { return impl_->title_rows; }

std::vector<std::uint32_t> Workbook::row_breaks() const { return {impl_->row_breaks.begin(), impl_->row_breaks.end()}; }

std::vector<std::uint32_t> Workbook::column_breaks() const {
  return {impl_->column_breaks.begin(), impl_->column_breaks.end()};
}

std::vector<CellRange> Workbook::merges() const {
  std::vector<CellRange> out;
  for (const auto& [at, m] : impl_->merges) out.push_back(CellRange{m.top, m.bottom, m.left, m.right});
  return out;
}

double Workbook::default_row_height() const {
  // A row keeps the height that the sheet's standard 10-point font gives it,
  // so that a printed page holds the 60 rows and more that the listings count
  // on (the writer's own default is taller).
  double h = kStandardRowHeight;
  for (const HeightOp& op : impl_->heights)
    if (op.top == 1 && op.bottom == kMaxRows) h = op.height;
  return h;
}

void Workbook::visit(SheetVisitor& v) const { Sweep(*impl_, v).run(); }

std::optional<Value> Workbook::value(std::uint32_t row, std::uint32_t column) const {
  CellProbe probe(row, column);
  visit(probe);
  return probe.value;
}

CellFormat Workbook::format(std::uint32_t row, std::uint32_t column) const {
  CellProbe probe(row, column);
  visit(probe);
  return probe.seen();
}

double Workbook::row_height(std::uint32_t row) const {
  CellProbe probe(row, 1);
  visit(probe);
  return probe.height >= 0 ? probe.height : default_row_height();
}

double Workbook::column_width(std::uint32_t column) const {
  if (impl_->widths.empty() || column < 1 || column > kMaxColumns) return -1;
  return impl_->widths[column - 1];
}

std::size_t Workbook::text_bytes() const { return impl_->cells.text_bytes(); }

std::size_t Workbook::bytes_unpacked() const { return bytes_held() + impl_->cells.spaces(); }

std::size_t Workbook::bytes_held() const {
  const Impl& b = *impl_;
  return b.cells.bytes_held() + b.ops.capacity() * sizeof(FormatOp) + b.heights.capacity() * sizeof(HeightOp) +
         b.widths.capacity() * sizeof(float) + b.merges.size() * (sizeof(Merge) + 48);
}

}  // namespace burs::sheets
