#pragma once

// The property paths of the spreadsheet's object model, parsed as the
// spreadsheet application takes them: a worksheet counted from 1
// ("Worksheets(2)"), names without regard to case, cell
// references in either case ("d1" is column D), a rectangle given by any two
// opposite corners ("E4:E3" covers E3 and E4), whole rows ("3:3"), whole
// columns ("A:B"), optional "$" signs, and Cells(r,c) counted from 1.
// A worksheet's charts are ChartObjects(k), counted from 1, each with its
// Chart and the chart's SeriesCollection(s), also counted from 1; naming the
// one past the last adds it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace burs::sheets {

// The sheet's own bounds.
inline constexpr std::uint32_t kMaxRows = 1048576;
inline constexpr std::uint32_t kMaxColumns = 16384;

// A rectangle of cells, rows and columns counted from 1, corners in order.
// Rows past kMaxRows are kept as asked, so that the sheet can say how far a
// listing reached; columns always lie within kMaxColumns.
struct CellRange {
  std::uint64_t top = 1, bottom = 1;
  std::uint32_t left = 1, right = 1;

  bool whole_rows() const { return left == 1 && right == kMaxColumns; }
  bool whole_columns() const { return top == 1 && bottom == kMaxRows; }
  bool single_cell() const { return top == bottom && left == right; }
  std::uint64_t cells() const { return (bottom - top + 1) * (right - left + 1); }
  bool operator==(const CellRange&) const = default;
};

enum class Property {
  // Application
  Visible,
  // Application.Windows(1)
  Caption,
  DisplayGridlines,
  WindowState,
  // Application.Worksheets(n): the sheet's name on its tab
  SheetName,
  // a range of Application.Worksheets(n)
  Value,
  ColumnWidth,
  RowHeight,
  MergeCells,
  HorizontalAlignment,
  VerticalAlignment,
  WrapText,
  FontName,
  FontSize,
  BorderLineStyle,
  PageBreak,
  // Application.Worksheets(n).PageSetup()
  TopMargin,
  BottomMargin,
  LeftMargin,
  RightMargin,
  CenterHorizontally,
  CenterVertically,
  PrintTitleRows,
  Orientation,     // 1 portrait, 2 landscape
  FitToPagesWide,  // the printed sheet scaled to this many pages across
  FitToPagesTall,  // ... and down
  // Application.Worksheets(n).ChartObjects(k): where the chart stands
  ChartTopLeftCell,  // the cell under its top left corner ("G1")
  ChartWidth,        // in points
  ChartHeight,
  // ...ChartObjects(k).Chart
  ChartType,  // 51 clustered columns, 57 clustered bars, 4 lines
  ChartHasLegend,
  ChartTitle,  // .ChartTitle.Text
  AxisTitle,   // .Axes(1).AxisTitle.Text: 1 the categories' axis, 2 the values'
  // ...ChartObjects(k).Chart.SeriesCollection(s)
  SeriesName,
  SeriesValues,   // a reference to cells of the chart's own sheet ("D4:D38")
  SeriesXValues,  // the categories, the same way
};

// The name as the object model spells it ("Font.Size", "Borders().LineStyle").
const char* property_name(Property p);
// True for the properties of a range of cells.
bool is_range_property(Property p);

struct PropertyPath {
  Property property;
  CellRange range;           // for the range properties
  std::uint32_t sheet = 1;   // for the properties of a worksheet, counted from 1
  std::uint32_t chart = 0;   // for a chart's properties, counted from 1
  std::uint32_t series = 0;  // for a series' properties, counted from 1
  std::uint32_t axis = 0;    // for AxisTitle: 1 or 2
};

// The most charts a sheet holds and series a chart holds.
inline constexpr std::uint32_t kMaxCharts = 255;
inline constexpr std::uint32_t kMaxSeries = 255;

// The most worksheets a path names.
inline constexpr std::uint32_t kMaxSheets = 65535;

// The property a path names, or nothing when the object model has no such
// property.
std::optional<PropertyPath> parse_path(std::string_view path);

// A reference as a range's text gives it: "A1", "A1:E4" (any two opposite
// corners), "3:3", "$1:$3", "A:B"; nothing when it is none.
std::optional<CellRange> parse_reference(std::string_view text);

// "A" for 1 ... "XFD" for 16384.
std::string column_name(std::uint32_t column);
// A1-style text of a range: "B6:E153", "D1" for one cell, "3:3", "A:B".
std::string range_text(const CellRange& r);

}  // namespace burs::sheets
