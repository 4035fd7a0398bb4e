#pragma once

// The workbook: an automation object that holds, in memory, the worksheets
// that the assignments build, as the spreadsheet application would hold
// them: one to begin with, a further one added at the end by naming the sheet
// one past the last ("Application.Worksheets(2).Name"), which the window
// then shows (its DisplayGridlines are that sheet's). Every text is held as
// the format can hold it (cell_text in sheets/values.h): a character it
// cannot hold is replaced, a text too long for a cell cut with a mark. Each path is parsed (sheets/property_path.h) and
// applied; later assignments win, cell by cell and attribute by attribute, whatever the shape of the ranges that made
// them. A path or value it cannot carry out is an automation error: counted, the first path kept, and the build goes
// on.
//
// It is compact: cell contents go once into a byte stream in the order of
// assignment; formats are kept as the ranges they were given on and are
// resolved cell by cell only when the sheet is walked (visit), each distinct
// combination interned once. Walking is in row order, so a writer can stream.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/status.h"
#include "sheets/automation.h"
#include "sheets/property_path.h"

namespace burs::sheets {

// The sheet's standard font, the one its widths in characters are counted
// in (a width of n holds n digits of it) and every cell without a font of its
// own is written in: the standard font of the spreadsheet program whose
// widths the listings give, 10-point Arial.
inline constexpr std::string_view kStandardFontName = "Arial";
inline constexpr double kStandardFontSize = 10;
// The height in points of a row in the sheet's standard 10-point font.
inline constexpr double kStandardRowHeight = 12.75;

enum class HAlign : std::uint8_t { General, Left, Centre, Right, Fill, Justify, CentreAcross, Distributed };
enum class VAlign : std::uint8_t { Bottom, Top, Centre, Justify, Distributed };
enum class LineStyle : std::uint8_t { None, Continuous, Dash, Dot, Double, DashDot, DashDotDot, SlantDashDot };

// The look of a cell; the defaults are the sheet's own.
struct CellFormat {
  std::string font_name;  // empty: the sheet's default font
  double font_size = 0;   // points; 0: the default size
  HAlign horizontal = HAlign::General;
  VAlign vertical = VAlign::Bottom;
  bool wrap = false;
  LineStyle border = LineStyle::None;  // a thin line of this style on every edge

  bool operator==(const CellFormat&) const = default;
};

// What one cell holds when the sheet is walked. A blank cell holds nothing
// but carries a format that neither its row nor its column gives it.
struct CellContent {
  bool blank = true;
  ValueKind kind = ValueKind::Text;
  std::string_view text;  // Text: followed in memory by a NUL
  std::int64_t whole = 0;
  double real = 0;
};

// Columns that share a width and a format.
struct ColumnSpan {
  std::uint32_t first = 1, last = 1;
  double width = -1;  // in characters; negative: the default
  std::uint32_t format = 0;
};

// Receives the sheet in the order a streaming writer needs: the column spans
// first, then row by row each row's own height and format (only for rows
// that have one) followed by its cells in column order. Format 0 is the
// default format; every id comes with its format.
class SheetVisitor {
 public:
  virtual ~SheetVisitor() = default;
  virtual void column(const ColumnSpan& span, const CellFormat& format) = 0;
  // height negative: the default; format 0: none of its own.
  virtual void row(std::uint32_t row, double height, std::uint32_t format, const CellFormat& look) = 0;
  virtual void cell(std::uint32_t row, std::uint32_t column, const CellContent& content, std::uint32_t format,
                    const CellFormat& look) = 0;
};

// Automation errors of one build: how many, and the first path refused.
struct AutomationErrors {
  std::uint64_t count = 0;
  std::string first_path;
};

// Rows printed at the top of every page, counted from 1.
struct RowSpan {
  std::uint32_t first = 0, last = 0;  // 0: none
  bool operator==(const RowSpan&) const = default;
};

// Page margins in points; negative: the default.
struct Margins {
  double top = -1, bottom = -1, left = -1, right = -1;
};

// How a sheet is printed: upright or on its side, and scaled to fit so many
// pages across and down (0: not scaled to pages that way).
struct PageLayout {
  bool landscape = false;
  std::uint32_t pages_wide = 0, pages_tall = 0;
};

// A chart of the sheet, the spreadsheet's own object: its series refer to
// cells of the sheet, so it follows them when a cell changes.
enum class ChartKind : std::uint8_t { Column, Bar, Line };
struct ChartSeries {
  std::string name;
  std::optional<CellRange> values;      // one row or one column
  std::optional<CellRange> categories;  // likewise; none: 1, 2, 3, ...
};
struct Chart {
  ChartKind kind = ChartKind::Column;
  // The cell under its top left corner, and its size in points.
  std::uint32_t row = 1, column = 1;
  double width = 360, height = 216;
  bool legend = true;
  std::string title, category_title, value_title;  // empty: none
  std::vector<ChartSeries> series;
};

// The most manual page breaks of either direction a sheet holds.
inline constexpr std::size_t kMaxPageBreaks = 1023;
// The most characters a sheet's name has.
inline constexpr std::size_t kMaxSheetNameChars = 31;
// Whether a sheet's tab may carry `name`: 1 to 31 characters the format
// holds, none of []:*?/\, no apostrophe first or last, not "History".
bool sheet_name_allowed(std::string_view name);
// Whether two names are the same to the spreadsheet (without regard to case).
bool same_sheet_name(std::string_view a, std::string_view b);

struct SheetData;

class Workbook : public Automation {
 public:
  Workbook();
  ~Workbook() override;
  Workbook(Workbook&&) noexcept;
  Workbook& operator=(Workbook&&) noexcept;

  // Starts a new, empty workbook; a class other than kSheetClass counts as an
  // automation error (the workbook is made all the same, so the build goes on).
  void create_object(std::string_view class_name) override;
  // While on, refused assignments are counted (errors()).
  void report_errors(int on) override;
  void set(std::string_view path, const Value& value) override;
  void set_text(std::string_view path, std::string_view text) override;

  // The refused assignments of this build; the window shows one message.
  const AutomationErrors& errors() const;
  std::int64_t error_count() const { return static_cast<std::int64_t>(errors().count); }
  const std::string& first_error() const { return errors().first_path; }
  // The window's message about them, empty when there were none.
  std::string errors_message() const;
  // The highest row past a sheet's last that an assignment named; 0 when
  // none did. Such assignments are held nowhere; the sheet cannot be written.
  std::uint64_t rows_beyond_limit() const;
  // Manual page breaks refused because their sheet held the most it can: a
  // workbook with such is not written.
  std::uint64_t refused_breaks() const;

  // The worksheets, counted from 1, and the name on each one's tab (empty:
  // the spreadsheet's own). The accessors below take the sheet, the first
  // when not given; a number that names no sheet reads the first.
  std::uint32_t sheet_count() const;
  const std::string& sheet_name(std::uint32_t sheet) const;

  // The settings of the window, the sheet and its printed page.
  bool visible() const;
  const std::string& caption() const;  // the workbook's title
  bool maximised() const;
  bool gridlines(std::uint32_t sheet = 1) const;
  const Margins& margins(std::uint32_t sheet = 1) const;
  bool centred_horizontally(std::uint32_t sheet = 1) const;
  bool centred_vertically(std::uint32_t sheet = 1) const;
  // The rows repeated at the top of every printed page.
  const RowSpan& print_title_rows(std::uint32_t sheet = 1) const;
  // Manual page breaks: above these rows, left of these columns; ascending.
  std::vector<std::uint32_t> row_breaks(std::uint32_t sheet = 1) const;
  std::vector<std::uint32_t> column_breaks(std::uint32_t sheet = 1) const;
  // Merged rectangles, by top row then left column.
  std::vector<CellRange> merges(std::uint32_t sheet = 1) const;
  // The height of every row that has none of its own (kStandardRowHeight
  // unless a whole-sheet height was assigned).
  double default_row_height(std::uint32_t sheet = 1) const;
  const PageLayout& page_layout(std::uint32_t sheet = 1) const;
  // The sheet's charts, in the order they were added.
  const std::vector<Chart>& charts(std::uint32_t sheet = 1) const;

  // Writes the sheets as an .xlsx file at `path` (sheets/xlsx_file.h,
  // write_xlsx): nothing is left under that name when it fails.
  Status save(const std::string& path) const;
  // The same, only where no file has the name yet (DuplicateKey otherwise).
  Status save_new(const std::string& path) const;

  // Walks a sheet in row order (see SheetVisitor).
  void visit(SheetVisitor& v, std::uint32_t sheet = 1) const;

  // One cell as a reader of the written sheet sees it (walks the sheet: for
  // checks, not for building).
  std::optional<Value> value(std::uint32_t row, std::uint32_t column, std::uint32_t sheet = 1) const;
  CellFormat format(std::uint32_t row, std::uint32_t column, std::uint32_t sheet = 1) const;
  double row_height(std::uint32_t row, std::uint32_t sheet = 1) const;       // negative: the default
  double column_width(std::uint32_t column, std::uint32_t sheet = 1) const;  // negative: the default

  // Bytes held for the sheet's contents and formats, and the bytes of the
  // texts assigned to cells (trailing spaces are held as a count: a text's
  // bytes may be more than what it holds).
  std::size_t bytes_held() const;
  std::size_t text_bytes() const;
  // bytes_held() with every text held whole: what the contents come to as
  // they are written.
  std::size_t bytes_unpacked() const;

  struct Impl;  // the held sheets, known to the workbook's own files only

 private:
  const SheetData& at(std::uint32_t sheet) const;
  std::unique_ptr<Impl> impl_;
};

}  // namespace burs::sheets
