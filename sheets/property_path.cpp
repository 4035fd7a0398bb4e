#include "sheets/property_path.h"

#include <algorithm>

namespace burs::sheets {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_name_char(char c) { return is_letter(c) || is_digit(c) || c == '_'; }

// Reads a path from left to right; every step either consumes what it
// expects or leaves the position as it was.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}

  bool at_end() const { return i_ == s_.size(); }

  // A name of the object model, without regard to case, standing alone.
  bool name(std::string_view w) {
    if (s_.size() - i_ < w.size()) return false;
    for (std::size_t k = 0; k < w.size(); ++k)
      if (lower(s_[i_ + k]) != lower(w[k])) return false;
    if (i_ + w.size() < s_.size() && is_name_char(s_[i_ + w.size()])) return false;
    i_ += w.size();
    return true;
  }

  bool literal(char c) {
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }

  // An argument's punctuation: spaces may stand around it.
  bool punct(char c) {
    skip_spaces();
    if (!literal(c)) return false;
    skip_spaces();
    return true;
  }

  // Decimal digits; a number too large for 64 bits reads as the largest.
  bool number(std::uint64_t& v) {
    const std::size_t start = i_;
    v = 0;
    while (i_ < s_.size() && is_digit(s_[i_])) {
      const std::uint64_t d = static_cast<std::uint64_t>(s_[i_] - '0');
      v = v > (UINT64_MAX - d) / 10 ? UINT64_MAX : v * 10 + d;
      ++i_;
    }
    return i_ > start;
  }

  // A text in double quotes ("" inside standing for one quote is not needed
  // by any reference and is not accepted).
  bool quoted(std::string_view& out) {
    if (!literal('"')) return false;
    const std::size_t end = s_.find('"', i_);
    if (end == std::string_view::npos) return false;
    out = s_.substr(i_, end - i_);
    i_ = end + 1;
    return true;
  }

  void skip_spaces() {
    while (i_ < s_.size() && s_[i_] == ' ') ++i_;
  }

 private:
  std::string_view s_;
  std::size_t i_ = 0;
};

// One side of an A1 reference: a cell, a whole column or a whole row.
struct Area {
  enum Kind { Cell, Column, Row } kind;
  std::uint64_t row = 0;
  std::uint32_t column = 0;
};

std::optional<Area> parse_area(std::string_view t) {
  std::size_t i = 0;
  const bool dollar = i < t.size() && t[i] == '$';
  if (dollar) ++i;
  std::uint32_t column = 0;
  const std::size_t letters = i;
  while (i < t.size() && is_letter(t[i])) {
    if (i - letters == 3) return std::nullopt;
    column = column * 26 + static_cast<std::uint32_t>(lower(t[i]) - 'a' + 1);
    ++i;
  }
  const bool has_column = i > letters;
  if (has_column && column > kMaxColumns) return std::nullopt;
  // A "$" stands before the letters, the digits or both.
  bool needs_row = dollar && !has_column;
  if (has_column && i < t.size() && t[i] == '$') {
    ++i;
    needs_row = true;
  }
  std::uint64_t row = 0;
  const std::size_t digits = i;
  while (i < t.size() && is_digit(t[i])) {
    const std::uint64_t d = static_cast<std::uint64_t>(t[i] - '0');
    row = row > (UINT64_MAX - d) / 10 ? UINT64_MAX : row * 10 + d;
    ++i;
  }
  const bool has_row = i > digits;
  if (i != t.size() || (!has_column && !has_row) || (needs_row && !has_row)) return std::nullopt;
  if (has_row && row == 0) return std::nullopt;
  if (has_column && has_row) return Area{Area::Cell, row, column};
  if (has_column) return Area{Area::Column, 0, column};
  return Area{Area::Row, row, 0};
}

CellRange span(std::uint64_t r1, std::uint64_t r2, std::uint32_t c1, std::uint32_t c2) {
  return {std::min(r1, r2), std::max(r1, r2), std::min(c1, c2), std::max(c1, c2)};
}

}  // namespace

std::optional<CellRange> parse_reference(std::string_view t) {
  const std::size_t colon = t.find(':');
  const auto a = parse_area(t.substr(0, colon));
  if (!a) return std::nullopt;
  if (colon == std::string_view::npos) {
    if (a->kind != Area::Cell) return std::nullopt;
    return span(a->row, a->row, a->column, a->column);
  }
  const auto b = parse_area(t.substr(colon + 1));
  if (!b || b->kind != a->kind) return std::nullopt;
  switch (a->kind) {
    case Area::Cell:
      return span(a->row, b->row, a->column, b->column);
    case Area::Column:
      return span(1, kMaxRows, a->column, b->column);
    case Area::Row:
      return span(a->row, b->row, 1, kMaxColumns);
  }
  return std::nullopt;
}

namespace {

CellRange bounding(const CellRange& a, const CellRange& b) {
  return {std::min(a.top, b.top), std::max(a.bottom, b.bottom), std::min(a.left, b.left), std::max(a.right, b.right)};
}

// Range("ref") or Range("ref1", "ref2").
std::optional<CellRange> range_arguments(Reader& r) {
  std::string_view text;
  if (!r.punct('(') || !r.quoted(text)) return std::nullopt;
  auto range = parse_reference(text);
  if (!range) return std::nullopt;
  if (r.punct(',')) {
    if (!r.quoted(text)) return std::nullopt;
    const auto second = parse_reference(text);
    if (!second) return std::nullopt;
    range = bounding(*range, *second);
  }
  if (!r.punct(')')) return std::nullopt;
  return range;
}

// Rows("64:64"), Rows("64"), Rows(64); Columns("A:B"), Columns("C"), Columns(3).
std::optional<CellRange> rows_or_columns(Reader& r, bool rows) {
  if (!r.punct('(')) return std::nullopt;
  std::optional<CellRange> range;
  std::string_view text;
  std::uint64_t n = 0;
  if (r.quoted(text)) {
    const bool single = text.find(':') == std::string_view::npos;
    std::string both;
    if (single) {
      both = std::string(text) + ":" + std::string(text);
      text = both;
    }
    range = parse_reference(text);
    if (range && (rows ? !range->whole_rows() : !range->whole_columns())) range.reset();
  } else if (r.number(n) && n > 0) {
    if (rows) {
      range = span(n, n, 1, kMaxColumns);
    } else if (n <= kMaxColumns) {
      const auto c = static_cast<std::uint32_t>(n);
      range = span(1, kMaxRows, c, c);
    }
  }
  if (!range || !r.punct(')')) return std::nullopt;
  return range;
}

// Cells(r,c), or Cells alone for every cell of the sheet.
std::optional<CellRange> cells_arguments(Reader& r) {
  if (!r.punct('(')) return CellRange{1, kMaxRows, 1, kMaxColumns};
  std::uint64_t row = 0, column = 0;
  if (!r.number(row) || !r.punct(',') || !r.number(column) || !r.punct(')')) return std::nullopt;
  if (row == 0 || column == 0 || column > kMaxColumns) return std::nullopt;
  const auto c = static_cast<std::uint32_t>(column);
  return CellRange{row, row, c, c};
}

// "(1)": the only window there is.
bool first(Reader& r) {
  std::uint64_t n = 0;
  return r.punct('(') && r.number(n) && n == 1 && r.punct(')');
}

// "(n)": a worksheet, counted from 1.
std::optional<std::uint32_t> sheet_number(Reader& r) {
  std::uint64_t n = 0;
  if (!r.punct('(') || !r.number(n) || n == 0 || n > kMaxSheets || !r.punct(')')) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

std::optional<Property> range_property(Reader& r) {
  static constexpr std::pair<std::string_view, Property> kPlain[] = {
      {"Value", Property::Value},
      {"ColumnWidth", Property::ColumnWidth},
      {"RowHeight", Property::RowHeight},
      {"MergeCells", Property::MergeCells},
      {"HorizontalAlignment", Property::HorizontalAlignment},
      {"VerticalAlignment", Property::VerticalAlignment},
      {"WrapText", Property::WrapText},
      {"PageBreak", Property::PageBreak},
  };
  for (const auto& [n, p] : kPlain)
    if (r.name(n)) return p;
  if (r.name("Font")) {
    if (!r.literal('.')) return std::nullopt;
    if (r.name("Name")) return Property::FontName;
    if (r.name("Size")) return Property::FontSize;
    return std::nullopt;
  }
  if (r.name("Borders")) {
    if (r.punct('(') && !r.punct(')')) return std::nullopt;
    if (r.literal('.') && r.name("LineStyle")) return Property::BorderLineStyle;
  }
  return std::nullopt;
}

// "(n)" counted from 1, at most `most`.
std::optional<std::uint32_t> index(Reader& r, std::uint32_t most) {
  std::uint64_t n = 0;
  if (!r.punct('(') || !r.number(n) || n == 0 || n > most || !r.punct(')')) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

// ".Text" after a title's name.
bool text_of(Reader& r) { return r.literal('.') && r.name("Text"); }

// After "ChartObjects": "(k).TopLeftCell", "(k).Width", "(k).Height",
// "(k).Chart.ChartType", "(k).Chart.HasLegend", "(k).Chart.ChartTitle.Text",
// "(k).Chart.Axes(a).AxisTitle.Text", "(k).Chart.SeriesCollection(s).Name",
// ".Values", ".XValues".
std::optional<PropertyPath> chart_property(Reader& r) {
  const auto chart = index(r, kMaxCharts);
  if (!chart || !r.literal('.')) return std::nullopt;
  PropertyPath p{Property::ChartType, {}};
  p.chart = *chart;
  const auto is = [&](Property q) {
    p.property = q;
    return std::optional<PropertyPath>(p);
  };
  if (r.name("TopLeftCell")) return is(Property::ChartTopLeftCell);
  if (r.name("Width")) return is(Property::ChartWidth);
  if (r.name("Height")) return is(Property::ChartHeight);
  if (!r.name("Chart") || !r.literal('.')) return std::nullopt;
  if (r.name("ChartType")) return is(Property::ChartType);
  if (r.name("HasLegend")) return is(Property::ChartHasLegend);
  if (r.name("ChartTitle")) return text_of(r) ? is(Property::ChartTitle) : std::nullopt;
  if (r.name("Axes")) {
    const auto axis = index(r, 2);
    if (!axis || !r.literal('.') || !r.name("AxisTitle") || !text_of(r)) return std::nullopt;
    p.axis = *axis;
    return is(Property::AxisTitle);
  }
  if (!r.name("SeriesCollection")) return std::nullopt;
  const auto series = index(r, kMaxSeries);
  if (!series || !r.literal('.')) return std::nullopt;
  p.series = *series;
  if (r.name("Name")) return is(Property::SeriesName);
  if (r.name("Values")) return is(Property::SeriesValues);
  if (r.name("XValues")) return is(Property::SeriesXValues);
  return std::nullopt;
}

std::optional<PropertyPath> worksheet_property(Reader& r) {
  if (r.name("Name")) return PropertyPath{Property::SheetName, {}};
  if (r.name("PageSetup")) {
    if (r.punct('(') && !r.punct(')')) return std::nullopt;
    if (!r.literal('.')) return std::nullopt;
    static constexpr std::pair<std::string_view, Property> kSetup[] = {
        {"TopMargin", Property::TopMargin},
        {"BottomMargin", Property::BottomMargin},
        {"LeftMargin", Property::LeftMargin},
        {"RightMargin", Property::RightMargin},
        {"CenterHorizontally", Property::CenterHorizontally},
        {"CenterVertically", Property::CenterVertically},
        {"PrintTitleRows", Property::PrintTitleRows},
        {"Orientation", Property::Orientation},
        {"FitToPagesWide", Property::FitToPagesWide},
        {"FitToPagesTall", Property::FitToPagesTall},
    };
    for (const auto& [n, p] : kSetup)
      if (r.name(n)) return PropertyPath{p, {}};
    return std::nullopt;
  }
  if (r.name("ChartObjects")) return chart_property(r);
  std::optional<CellRange> range;
  if (r.name("Range")) {
    range = range_arguments(r);
  } else if (r.name("Cells")) {
    range = cells_arguments(r);
  } else if (r.name("Rows")) {
    range = rows_or_columns(r, true);
  } else if (r.name("Columns")) {
    range = rows_or_columns(r, false);
  }
  if (!range || !r.literal('.')) return std::nullopt;
  const auto p = range_property(r);
  if (!p) return std::nullopt;
  return PropertyPath{*p, *range};
}

// The path sent for nearly every cell, read without the general machinery:
// "Application.Worksheets(n).Cells(r,c).Value" exactly as written here.
std::optional<PropertyPath> cell_value_path(std::string_view path) {
  static constexpr std::string_view kHead = "Application.Worksheets(";
  static constexpr std::string_view kCells = ").Cells(";
  static constexpr std::string_view kTail = ").Value";
  if (path.size() <= kHead.size() + kCells.size() + kTail.size() || path.substr(0, kHead.size()) != kHead ||
      path.substr(path.size() - kTail.size()) != kTail)
    return std::nullopt;
  std::uint64_t sheet = 0, row = 0, column = 0;
  std::size_t i = kHead.size(), digits = 0;
  const std::size_t end = path.size() - kTail.size();
  for (; i < end && is_digit(path[i]) && digits < 6; ++i, ++digits) sheet = sheet * 10 + (path[i] - '0');
  if (digits == 0 || sheet == 0 || sheet > kMaxSheets || path.substr(i, kCells.size()) != kCells) return std::nullopt;
  i += kCells.size();
  digits = 0;
  for (; i < end && is_digit(path[i]) && digits < 16; ++i, ++digits) row = row * 10 + (path[i] - '0');
  if (digits == 0 || i == end || path[i] != ',') return std::nullopt;
  digits = 0;
  for (++i; i < end && is_digit(path[i]) && digits < 6; ++i, ++digits) column = column * 10 + (path[i] - '0');
  if (digits == 0 || i != end || row == 0 || column == 0 || column > kMaxColumns) return std::nullopt;
  const auto c = static_cast<std::uint32_t>(column);
  return PropertyPath{Property::Value, CellRange{row, row, c, c}, static_cast<std::uint32_t>(sheet)};
}

}  // namespace

std::optional<PropertyPath> parse_path(std::string_view path) {
  if (auto p = cell_value_path(path)) return p;
  Reader r(path);
  if (!r.name("Application") || !r.literal('.')) return std::nullopt;
  std::optional<PropertyPath> p;
  if (r.name("Visible")) {
    p = PropertyPath{Property::Visible, {}};
  } else if (r.name("Windows")) {
    if (!first(r) || !r.literal('.')) return std::nullopt;
    if (r.name("Caption")) {
      p = PropertyPath{Property::Caption, {}};
    } else if (r.name("DisplayGridlines")) {
      p = PropertyPath{Property::DisplayGridlines, {}};
    } else if (r.name("WindowState")) {
      p = PropertyPath{Property::WindowState, {}};
    }
  } else if (r.name("Worksheets")) {
    const auto sheet = sheet_number(r);
    if (!sheet || !r.literal('.')) return std::nullopt;
    p = worksheet_property(r);
    if (p) p->sheet = *sheet;
  }
  if (!p || !r.at_end()) return std::nullopt;
  return p;
}

const char* property_name(Property p) {
  switch (p) {
    case Property::Visible:
      return "Visible";
    case Property::Caption:
      return "Caption";
    case Property::DisplayGridlines:
      return "DisplayGridlines";
    case Property::WindowState:
      return "WindowState";
    case Property::SheetName:
      return "Name";
    case Property::Value:
      return "Value";
    case Property::ColumnWidth:
      return "ColumnWidth";
    case Property::RowHeight:
      return "RowHeight";
    case Property::MergeCells:
      return "MergeCells";
    case Property::HorizontalAlignment:
      return "HorizontalAlignment";
    case Property::VerticalAlignment:
      return "VerticalAlignment";
    case Property::WrapText:
      return "WrapText";
    case Property::FontName:
      return "Font.Name";
    case Property::FontSize:
      return "Font.Size";
    case Property::BorderLineStyle:
      return "Borders().LineStyle";
    case Property::PageBreak:
      return "PageBreak";
    case Property::TopMargin:
      return "TopMargin";
    case Property::BottomMargin:
      return "BottomMargin";
    case Property::LeftMargin:
      return "LeftMargin";
    case Property::RightMargin:
      return "RightMargin";
    case Property::CenterHorizontally:
      return "CenterHorizontally";
    case Property::CenterVertically:
      return "CenterVertically";
    case Property::PrintTitleRows:
      return "PrintTitleRows";
    case Property::Orientation:
      return "Orientation";
    case Property::FitToPagesWide:
      return "FitToPagesWide";
    case Property::FitToPagesTall:
      return "FitToPagesTall";
    case Property::ChartTopLeftCell:
      return "TopLeftCell";
    case Property::ChartWidth:
      return "Width";
    case Property::ChartHeight:
      return "Height";
    case Property::ChartType:
      return "Chart.ChartType";
    case Property::ChartHasLegend:
      return "Chart.HasLegend";
    case Property::ChartTitle:
      return "Chart.ChartTitle.Text";
    case Property::AxisTitle:
      return "AxisTitle.Text";
    case Property::SeriesName:
      return "Name";
    case Property::SeriesValues:
      return "Values";
    case Property::SeriesXValues:
      return "XValues";
  }
  return "?";
}

bool is_range_property(Property p) {
  switch (p) {
    case Property::Value:
    case Property::ColumnWidth:
    case Property::RowHeight:
    case Property::MergeCells:
    case Property::HorizontalAlignment:
    case Property::VerticalAlignment:
    case Property::WrapText:
    case Property::FontName:
    case Property::FontSize:
    case Property::BorderLineStyle:
    case Property::PageBreak:
      return true;
    default:
      return false;
  }
}

std::string column_name(std::uint32_t column) {
  std::string s;
  while (column > 0) {
    const std::uint32_t d = (column - 1) % 26;
    s.insert(s.begin(), static_cast<char>('A' + d));
    column = (column - 1) / 26;
  }
  return s;
}

std::string range_text(const CellRange& r) {
  if (r.whole_rows() && !r.whole_columns()) return std::to_string(r.top) + ":" + std::to_string(r.bottom);
  if (r.whole_columns() && !r.whole_rows()) return column_name(r.left) + ":" + column_name(r.right);
  const std::string a = column_name(r.left) + std::to_string(r.top);
  if (r.single_cell()) return a;
  return a + ":" + column_name(r.right) + std::to_string(r.bottom);
}

}  // namespace burs::sheets
