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

#include "sheets/values.h"
#include "sheets/workbook_impl.h"

namespace burs::sheets {

using namespace detail;

namespace {

// The most manual page breaks of either direction a sheet holds.
constexpr std::size_t kMaxBreaks = 1023;
constexpr std::size_t kMaxFontName = 31;

}  // namespace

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
