#include "sheets/workbook.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

#include "records/scratch_file.h"
#include "sheets/values.h"
#include "sheets/workbook_impl.h"

namespace burs::sheets {

using namespace detail;

namespace detail {

int open_scratch_file() { return burs::open_scratch_file("cells"); }

CellStream::~CellStream() {
  for (Block& b : blocks_) std::free(b.data);
  if (fd_ >= 0) ::close(fd_);
}

void CellStream::spill(std::size_t block) {
  if (spill_failed_) return;
  if (fd_ < 0) fd_ = open_scratch_file();
  Block& b = blocks_[block];
  const auto at = static_cast<off_t>(block * kBlockSize);
  std::size_t done = 0;
  while (fd_ >= 0 && done < b.used) {
    const ssize_t w = ::pwrite(fd_, b.data + done, b.used - done, at + static_cast<off_t>(done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += static_cast<std::size_t>(w);
  }
  if (done < b.used) {
    spill_failed_ = true;  // this block and every later one stay held
    return;
  }
  std::free(b.data);
  b.data = nullptr;
  ++spilled_;
}

const char* CellStream::block_data(std::size_t block, SpillBuffers* buffers) const {
  const Block& b = blocks_[block];
  if (b.data) return b.data;
  for (int i = 0; i < 2; ++i)
    if (buffers->block[i] == block) return buffers->data[i].get();
  const int i = buffers->next;
  buffers->next ^= 1;
  if (!buffers->data[i]) buffers->data[i] = std::make_unique<char[]>(kBlockSize);
  buffers->block[i] = SIZE_MAX;
  const auto at = static_cast<off_t>(block * kBlockSize);
  std::size_t done = 0;
  while (done < b.used) {
    const ssize_t r = ::pread(fd_, buffers->data[i].get() + done, b.used - done, at + static_cast<off_t>(done));
    if (r < 0 && errno == EINTR) continue;
    // The file written a moment ago cannot be read back: the sheet cannot
    // be walked whole.
    if (r <= 0) throw std::runtime_error("Çizelgenin geçici dosyası okunamadı");
    done += static_cast<std::size_t>(r);
  }
  buffers->block[i] = block;
  return buffers->data[i].get();
}

}  // namespace detail

namespace {

constexpr std::size_t kMaxFontName = 31;

}  // namespace

bool SheetData::set_range(const PropertyPath& p, const Value& v) {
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
        if (breaks->size() >= kMaxPageBreaks && !breaks->count(at)) {
          ++refused_breaks;
          return false;
        }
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

namespace {

// Sheet names as the spreadsheet compares them: without regard to case,
// the Turkish dotted and dotless i alike.
std::string name_key(std::string_view name) {
  std::string k;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c >= 'A' && c <= 'Z') {
      k += static_cast<char>(c == 'I' ? 'i' : c + 32);
      continue;
    }
    const std::string_view rest = name.substr(i);
    bool folded = false;
    for (const auto& [from, to] : {std::pair<std::string_view, char>{"\xC4\xB0", 'i'}, {"\xC4\xB1", 'i'}}) {
      if (rest.substr(0, from.size()) == from) {
        k += to;
        i += from.size() - 1;
        folded = true;
        break;
      }
    }
    if (folded) continue;
    for (const auto& [upper, lower] : {std::pair<std::string_view, std::string_view>{"\xC3\x87", "\xC3\xA7"},
                                       {"\xC4\x9E", "\xC4\x9F"},
                                       {"\xC3\x96", "\xC3\xB6"},
                                       {"\xC5\x9E", "\xC5\x9F"},
                                       {"\xC3\x9C", "\xC3\xBC"}}) {
      if (rest.substr(0, upper.size()) == upper) {
        k += lower;
        i += upper.size() - 1;
        folded = true;
        break;
      }
    }
    if (!folded) k += name[i];
  }
  return k;
}

// The name a sheet's tab shows: its own, or the spreadsheet's "Sheet<n>".
std::string shown_name(const SheetData& s, std::size_t index) {
  return s.name.empty() ? "Sheet" + std::to_string(index + 1) : s.name;
}

}  // namespace

bool sheet_name_allowed(std::string_view name) {
  if (name.empty() || !fits_a_cell(name) || cell_text(name, kMaxSheetNameChars) != name) return false;
  if (name.find_first_of("[]:*?/\\") != std::string_view::npos) return false;
  if (name.front() == '\'' || name.back() == '\'') return false;
  return name_key(name) != "history";
}

bool same_sheet_name(std::string_view a, std::string_view b) { return name_key(a) == name_key(b); }

bool Workbook::Impl::name_sheet(std::uint32_t number, std::string name) {
  const bool adding = number == sheets.size() + 1;
  if (adding) {
    sheets.push_back(std::make_unique<SheetData>());
    active = sheets.size() - 1;
  }
  SheetData* s = sheet(number);
  if (!s) return false;
  if (!sheet_name_allowed(name)) return false;
  for (std::size_t i = 0; i < sheets.size(); ++i)
    if (i + 1 != number && same_sheet_name(shown_name(*sheets[i], i), name)) return false;
  s->name = std::move(name);
  return true;
}

namespace {

// Item `n` of `items`, counted from 1; the one past the last is added.
template <class T>
T* nth_or_new(std::vector<T>& items, std::uint32_t n) {
  if (n == items.size() + 1) items.emplace_back();
  return n >= 1 && n <= items.size() ? &items[n - 1] : nullptr;
}

// A series' cells: one row or one column of the sheet, given as a reference
// ("D4:D38", "$D$4:$D$38").
std::optional<CellRange> series_cells(const Value& v) {
  const auto* text = std::get_if<std::string>(&v);
  if (!text) return std::nullopt;
  std::string_view t = *text;
  if (!t.empty() && t.front() == '=') t.remove_prefix(1);
  const auto r = parse_reference(t);
  if (!r || r->bottom > kMaxRows || (r->top != r->bottom && r->left != r->right)) return std::nullopt;
  return r;
}

// A chart's property; false when the value is not one it takes.
bool set_chart(Chart& c, const PropertyPath& p, const Value& v) {
  switch (p.property) {
    case Property::ChartTopLeftCell: {
      const auto* text = std::get_if<std::string>(&v);
      const auto r = text ? parse_reference(*text) : std::nullopt;
      if (!r || !r->single_cell() || r->top > kMaxRows) return false;
      c.row = static_cast<std::uint32_t>(r->top);
      c.column = r->left;
      return true;
    }
    case Property::ChartWidth:
    case Property::ChartHeight: {
      const auto points = as_number(v);
      if (!points || *points < 10 || *points > 4000) return false;
      (p.property == Property::ChartWidth ? c.width : c.height) = *points;
      return true;
    }
    case Property::ChartType: {
      const auto w = as_whole(v);
      if (!w) return false;
      if (*w == 51)
        c.kind = ChartKind::Column;
      else if (*w == 57)
        c.kind = ChartKind::Bar;
      else if (*w == 4)
        c.kind = ChartKind::Line;
      else
        return false;
      return true;
    }
    case Property::ChartHasLegend: {
      const auto on = as_bool(v);
      if (!on) return false;
      c.legend = *on;
      return true;
    }
    case Property::ChartTitle:
      c.title = cell_text(value_text(v));
      return true;
    case Property::AxisTitle:
      (p.axis == 1 ? c.category_title : c.value_title) = cell_text(value_text(v));
      return true;
    default:
      break;
  }
  ChartSeries* s = nth_or_new(c.series, p.series);
  if (!s) return false;
  if (p.property == Property::SeriesName) {
    s->name = cell_text(value_text(v));
    return true;
  }
  const auto cells = series_cells(v);
  if (!cells) return false;
  (p.property == Property::SeriesValues ? s->values : s->categories) = cells;
  return true;
}

}  // namespace

void Workbook::set(std::string_view path, const Value& value) {
  Impl& b = *impl_;
  const auto p = parse_path(path);
  if (!p) return b.fail(path);
  if (p->chart != 0) {
    SheetData* ws = b.sheet(p->sheet);
    Chart* c = ws ? nth_or_new(ws->charts, p->chart) : nullptr;
    if (!c || !set_chart(*c, *p, value)) b.fail(path);
    return;
  }
  if (p->property == Property::SheetName) {
    const auto* text = std::get_if<std::string>(&value);
    if (!text || !b.name_sheet(p->sheet, cell_text(*text, kMaxCellChars))) b.fail(path);
    return;
  }
  SheetData* ws = nullptr;
  switch (p->property) {
    case Property::Visible:
    case Property::Caption:
    case Property::WindowState:
      break;
    case Property::DisplayGridlines:
      ws = b.sheets[b.active].get();
      break;
    default:
      ws = b.sheet(p->sheet);
      if (!ws) return b.fail(path);
  }
  if (is_range_property(p->property)) {
    if (p->range.bottom > kMaxRows) {
      ws->beyond = std::max(ws->beyond, p->range.bottom);
      return;
    }
    if (!ws->set_range(*p, value)) b.fail(path);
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
      if (p->property == Property::DisplayGridlines) ws->gridlines = *on;
      if (p->property == Property::CenterHorizontally) ws->centre_h = *on;
      if (p->property == Property::CenterVertically) ws->centre_v = *on;
      return;
    }
    case Property::Caption: {
      // The file's title: what the format cannot hold is replaced, as in a cell.
      b.caption = cell_text(value_text(value));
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
      if (p->property == Property::TopMargin) ws->margins.top = *m;
      if (p->property == Property::BottomMargin) ws->margins.bottom = *m;
      if (p->property == Property::LeftMargin) ws->margins.left = *m;
      if (p->property == Property::RightMargin) ws->margins.right = *m;
      return;
    }
    case Property::Orientation: {
      const auto w = as_whole(value);
      if (!w || (*w != 1 && *w != 2)) return b.fail(path);
      ws->layout.landscape = *w == 2;
      return;
    }
    case Property::FitToPagesWide:
    case Property::FitToPagesTall: {
      const auto w = as_whole(value);
      if (!w || *w < 0 || *w > 32767) return b.fail(path);
      (p->property == Property::FitToPagesWide ? ws->layout.pages_wide : ws->layout.pages_tall) =
          static_cast<std::uint32_t>(*w);
      return;
    }
    case Property::PrintTitleRows: {
      // Whole rows ("$1:$3"); an empty text prints none.
      const auto* text = std::get_if<std::string>(&value);
      if (!text) return b.fail(path);
      if (text->empty()) {
        ws->title_rows = {};
        return;
      }
      const auto rows = parse_reference(*text);
      if (!rows || !rows->whole_rows() || rows->bottom > kMaxRows) return b.fail(path);
      ws->title_rows = {static_cast<std::uint32_t>(rows->top), static_cast<std::uint32_t>(rows->bottom)};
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
  SheetData* ws = b.sheet(p->sheet);
  if (!ws || !ws->set_text(p->range, text)) b.fail(path);
}

const AutomationErrors& Workbook::errors() const { return impl_->errors; }

std::string Workbook::errors_message() const {
  const AutomationErrors& e = impl_->errors;
  if (e.count == 0) return {};
  return "Hesap tablosunda " + std::to_string(e.count) + " özellik ataması yapılamadı.\nİlki: " + e.first_path;
}

std::uint64_t Workbook::rows_beyond_limit() const {
  std::uint64_t beyond = 0;
  for (const auto& s : impl_->sheets) beyond = std::max(beyond, s->beyond);
  return beyond;
}

std::uint64_t Workbook::refused_breaks() const {
  std::uint64_t n = 0;
  for (const auto& s : impl_->sheets) n += s->refused_breaks;
  return n;
}

std::uint32_t Workbook::sheet_count() const { return static_cast<std::uint32_t>(impl_->sheets.size()); }

const std::string& Workbook::sheet_name(std::uint32_t sheet) const { return at(sheet).name; }

const SheetData& Workbook::at(std::uint32_t sheet) const {
  const SheetData* s = impl_->sheet(sheet);
  return s ? *s : *impl_->sheets.front();
}

bool Workbook::visible() const { return impl_->visible; }
const std::string& Workbook::caption() const { return impl_->caption; }
bool Workbook::maximised() const { return impl_->maximised; }
bool Workbook::gridlines(std::uint32_t sheet) const { return at(sheet).gridlines; }
const Margins& Workbook::margins(std::uint32_t sheet) const { return at(sheet).margins; }
bool Workbook::centred_horizontally(std::uint32_t sheet) const { return at(sheet).centre_h; }
bool Workbook::centred_vertically(std::uint32_t sheet) const { return at(sheet).centre_v; }
const RowSpan& Workbook::print_title_rows(std::uint32_t sheet) const { return at(sheet).title_rows; }

std::vector<std::uint32_t> Workbook::row_breaks(std::uint32_t sheet) const {
  const SheetData& s = at(sheet);
  return {s.row_breaks.begin(), s.row_breaks.end()};
}

std::vector<std::uint32_t> Workbook::column_breaks(std::uint32_t sheet) const {
  const SheetData& s = at(sheet);
  return {s.column_breaks.begin(), s.column_breaks.end()};
}

std::vector<CellRange> Workbook::merges(std::uint32_t sheet) const {
  std::vector<CellRange> out;
  for (const auto& [at, m] : this->at(sheet).merges) out.push_back(CellRange{m.top, m.bottom, m.left, m.right});
  return out;
}

double Workbook::default_row_height(std::uint32_t sheet) const {
  // A row keeps the height that the sheet's standard 10-point font gives it,
  // so that a printed page holds the 60 rows and more that the listings count
  // on (the writer's own default is taller).
  double h = kStandardRowHeight;
  for (const HeightOp& op : at(sheet).heights)
    if (op.top == 1 && op.bottom == kMaxRows) h = op.height;
  return h;
}

const PageLayout& Workbook::page_layout(std::uint32_t sheet) const { return at(sheet).layout; }
const std::vector<Chart>& Workbook::charts(std::uint32_t sheet) const { return at(sheet).charts; }

std::optional<Value> Workbook::value(std::uint32_t row, std::uint32_t column, std::uint32_t sheet) const {
  CellProbe probe(row, column);
  visit(probe, sheet);
  return probe.value;
}

CellFormat Workbook::format(std::uint32_t row, std::uint32_t column, std::uint32_t sheet) const {
  CellProbe probe(row, column);
  visit(probe, sheet);
  return probe.seen();
}

double Workbook::row_height(std::uint32_t row, std::uint32_t sheet) const {
  CellProbe probe(row, 1);
  visit(probe, sheet);
  return probe.height >= 0 ? probe.height : default_row_height(sheet);
}

double Workbook::column_width(std::uint32_t column, std::uint32_t sheet) const {
  const SheetData& s = at(sheet);
  if (s.widths.empty() || column < 1 || column > kMaxColumns) return -1;
  return s.widths[column - 1];
}

std::size_t Workbook::text_bytes() const {
  std::size_t n = 0;
  for (const auto& s : impl_->sheets) n += s->cells.text_bytes();
  return n;
}

std::size_t Workbook::bytes_unpacked() const {
  std::size_t n = bytes_held();
  for (const auto& s : impl_->sheets) n += s->cells.spaces();
  return n;
}

std::size_t Workbook::bytes_held() const {
  std::size_t n = 0;
  for (const auto& p : impl_->sheets) {
    const SheetData& b = *p;
    n += b.cells.bytes_held() + b.ops.capacity() * sizeof(FormatOp) + b.heights.capacity() * sizeof(HeightOp) +
         b.widths.capacity() * sizeof(float) + b.merges.size() * (sizeof(Merge) + 48);
  }
  return n;
}

}  // namespace burs::sheets
