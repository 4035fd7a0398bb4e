#pragma once

// What the spreadsheet listings share: the property paths, the opening
// sequence, the three-row heading block, the page break with heading and the
// finishing sequence. Row numbers are 64-bit: no listing wraps a counter.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/list_records.h"
#include "sheets/automation.h"
#include "sheets/workbook.h"

namespace burs::listings {

inline constexpr std::string_view kTitle1 = "T.C. BELVADİ ÜNİVERSİTESİ";
inline constexpr std::string_view kTitle2 = "ÖĞRENCİ SOSYAL DURUM BELİRLEME DEĞERLENDİRME SONUÇLARI";

// The captions of the five-column listings.
inline constexpr std::string_view kSiraNo = "Sıra No";
inline constexpr std::string_view kOgrNo = "Ogr No";
inline constexpr std::string_view kAdiSoyadi = "Adı Soyadı";
inline constexpr std::string_view kPuani = "Puanı";
inline constexpr std::string_view kBirimiBolumu = "Birimi/Bölümü";

// Paths. Row and column numbers are written as plain decimal digits. Every
// path of a sheet names it by its number, the first when not given
// ("Application.Worksheets(1).").
std::string sheet_path(std::int64_t sheet);
std::string cell_path(std::int64_t row, std::int64_t column, std::int64_t sheet = 1);  // ...Cells(r,c).Value
std::string cell_font_size_path(std::int64_t row, std::int64_t column,
                                std::int64_t sheet = 1);  // ...Cells(r,c).Font.Size
// ...Range("<range>").<property>, the range text as given ("A1:E153", "3:3",
// "d1").
std::string range_path(std::string_view range, std::string_view property, std::int64_t sheet = 1);
// "A4:E153" from the corners' column letters and rows, sent as they are even
// when the end lies above the start.
std::string rect(std::string_view from_column, std::int64_t from_row, std::string_view to_column, std::int64_t to_row);
// "3:3".
std::string row_range(std::int64_t row);

// cell_path written into a buffer that is kept from one call to the next, for
// the data rows: no allocation per cell, and the row written once for the
// cells of one row. The view holds until the next call.
class CellPathBuffer {
 public:
  explicit CellPathBuffer(std::int64_t sheet = 1) : sheet_(sheet) {}
  std::string_view value(std::int64_t row, std::int64_t column);

 private:
  std::int64_t sheet_;
  char buf_[128];
  std::size_t row_end_ = 0;  // the end of "...Cells(<row>," in buf_; 0 before the first call
  std::int64_t row_ = 0;
};

// Steps 1 to 4 of the opening sequence: the object created, error reporting
// on, the application visible, its window's caption.
void open_sheet(sheets::Automation& a);
// Step 5: the column widths, in the order given ({"A1", 4}, ..., {"d1", 5}).
void set_column_widths(sheets::Automation& a, std::span<const std::pair<std::string_view, int>> widths,
                       std::int64_t sheet = 1);
// A further sheet, `sheet` (one past the last there is), added under `name`
// by naming it; the window shows it from then on.
void add_sheet(sheets::Automation& a, std::int64_t sheet, std::string_view name);
// Names a sheet that is there already.
void name_sheet(sheets::Automation& a, std::int64_t sheet, std::string_view name);

// The opening of the listings with one heading at rows 1 to 3: the opening
// sequence with the two title rows merged over A to E before the widths,
// the two titles centred in A1 and A2, the caption row's formats with
// `caption_alignment` (its captions are the listing's to write), and rows 1
// to 3 printed at the top of every page.
void open_sheet_with_fixed_heading(sheets::Automation& a, std::span<const std::pair<std::string_view, int>> widths,
                                   int caption_alignment);
// The caption row: 25 points high, aligned, vertically centred, wrapped.
void format_caption_row(sheets::Automation& a, std::int64_t row, int horizontal_alignment, std::int64_t sheet = 1);

// One row after `row` for each of `titles`: merged from column A to
// `last_column`, the title written in A and centred. `row` is left on the
// last of them.
void title_rows(sheets::Automation& a, std::int64_t& row, std::string_view last_column,
                std::span<const std::string_view> titles, std::int64_t sheet = 1);
// Rows 1 to `last` printed at the top of every page.
void print_title_rows(sheets::Automation& a, std::int64_t last, std::int64_t sheet = 1);

// The heading block: the two titles merged over A to E and centred, then the
// caption row (25 points high, centred, wrapped) with the five captions as
// texts. `row` is the last row written (0 before the first block) and is
// left on the caption row.
void heading_block(sheets::Automation& a, std::int64_t& row, std::span<const std::string_view, 5> captions,
                   std::int64_t sheet = 1);
// A manual page break above the next row, then the heading block.
void page_break_with_heading(sheets::Automation& a, std::int64_t& row, std::span<const std::string_view, 5> captions,
                             std::int64_t sheet = 1);

// How a listing of blocks counts the rows of a page: the counter after the
// first heading, at the first row of a new block (which the heading before
// it does not count), after a full page's break, and when the page is full.
struct PageCount {
  std::int64_t first;
  std::int64_t block;
  std::int64_t after_break;
  std::int64_t full;
};
// The entries of a listing of blocks, by their place (from 0).
class UnitEntries {
 public:
  virtual ~UnitEntries() = default;
  virtual std::size_t count() const = 0;
  // Holds until the next call.
  virtual const SONUCQUE_ENTRY& at(std::size_t i) const = 0;
};

// The entries of a queue, in place.
class QueueEntries : public UnitEntries {
 public:
  explicit QueueEntries(const SonucQueue& queue) : queue_(queue) {}
  std::size_t count() const override { return queue_.count(); }
  const SONUCQUE_ENTRY& at(std::size_t i) const override { return queue_[i]; }

 private:
  const SonucQueue& queue_;
};

// Entries appended one by one and read back by place, a listing's whole
// load: a scratch file of their own (unlinked: it goes with the program)
// holds all but the last few, so that memory does not grow with the result
// file; those past a failed write (or all, without a scratch file) stay in
// memory. Reads go a stretch of entries at a time, which suits a walk in
// order.
class SpilledEntries : public UnitEntries {
 public:
  SpilledEntries() = default;
  ~SpilledEntries() override;
  SpilledEntries(const SpilledEntries&) = delete;
  SpilledEntries& operator=(const SpilledEntries&) = delete;

  void clear();
  // Throws std::bad_alloc, the entries as they were, when memory has no room.
  void append(const SONUCQUE_ENTRY& e);
  std::size_t count() const override { return in_file_ + held_.size(); }
  // Throws std::runtime_error when the scratch file cannot be read back.
  const SONUCQUE_ENTRY& at(std::size_t i) const override;

 private:
  void spill();

  int fd_ = -1;
  bool file_failed_ = false;
  std::size_t in_file_ = 0;  // a whole number of stretches
  std::vector<SONUCQUE_ENTRY> held_;
  mutable std::vector<SONUCQUE_ENTRY> stretch_;
  mutable std::size_t stretch_first_ = 0;
};

// The entries [first, end) of a listing of blocks that one sheet holds.
struct UnitSheet {
  std::size_t first = 0, end = 0;
  bool operator==(const UnitSheet&) const = default;
};
// How the rows of `entries` (ordered by unit text) fall on sheets when a
// sheet holds at most `max_breaks` manual page breaks: the blocks, and the
// full pages, laid out as write_unit_blocks lays them, each sheet ending
// where its next break would be one too many; the next sheet starts with
// its heading on a page of its own in place of that break. Always one sheet
// at least (with no entries for no entries).
std::vector<UnitSheet> plan_unit_sheets(const UnitEntries& entries, const PageCount& pages,
                                        std::size_t max_breaks = sheets::kMaxPageBreaks);
inline std::vector<UnitSheet> plan_unit_sheets(const SonucQueue& entries, const PageCount& pages,
                                               std::size_t max_breaks = sheets::kMaxPageBreaks) {
  return plan_unit_sheets(QueueEntries(entries), pages, max_breaks);
}
// The names of the sheets of `plan`, by their first and last unit text
// ("FEN FAKÜLTESİ M…–TIP FAKÜLTESİ…", the unit alone when they are the
// same): at most 31 characters, a cut part ending in "…", each of the
// characters [ ] : * ? / \ a tab may not carry as "-", control characters
// as spaces, no two the same to the spreadsheet (the later ones numbered
// " (2)", " (3)", ...); "Sayfa <n>" for a sheet whose units give no name a
// tab may carry.
std::vector<std::string> unit_sheet_names(const UnitEntries& entries, std::span<const UnitSheet> plan);
inline std::vector<std::string> unit_sheet_names(const SonucQueue& entries, std::span<const UnitSheet> plan) {
  return unit_sheet_names(QueueEntries(entries), plan);
}
// Opens sheet `sheet` (from 1) of a listing laid out on unit sheets: the
// first by the opening sequence, named only when `names` holds names (more
// than one sheet), a later one added under its name; then its widths.
void open_unit_sheet(sheets::Automation& a, std::int64_t sheet, std::span<const std::string> names,
                     std::span<const std::pair<std::string_view, int>> widths);
// Writes the rows of `sheet`'s entries in blocks of one unit text each, on
// sheet number `number`, from the row after `row`: a page break and the
// heading before every block but one that starts the sheet, and before the
// next row of a full page (never after the sheet's last row, nor when a new
// block breaks anyway). `p` is the page's counter, pages.first before the
// listing's first sheet, carried from one sheet to the next, so that each
// page holds the rows it would hold were the breaks unbounded. `write`
// fills entry i at row r of the sheet, with the page's counter p. Returns
// the sheet's last row.
std::int64_t write_unit_blocks(sheets::Automation& a, std::int64_t row, const UnitEntries& entries,
                               const UnitSheet& sheet, std::int64_t number,
                               std::span<const std::string_view, 5> captions, const PageCount& pages, std::int64_t& p,
                               const std::function<void(std::size_t i, std::int64_t r, std::int64_t p)>& write);
inline std::int64_t write_unit_blocks(sheets::Automation& a, std::int64_t row, const SonucQueue& entries,
                                      const UnitSheet& sheet, std::int64_t number,
                                      std::span<const std::string_view, 5> captions, const PageCount& pages,
                                      std::int64_t& p,
                                      const std::function<void(std::size_t i, std::int64_t r, std::int64_t p)>& write) {
  return write_unit_blocks(a, row, QueueEntries(entries), sheet, number, captions, pages, p, write);
}

// The first name and the surname as the five-column listings show them:
// each without its trailing spaces, one space between, UTF-8.
std::string display_name(const SONUCQUE_ENTRY& e);

// The finishing sequence: grid lines, four margins of 0, centring on the
// page, the window maximised (the state sent as the text "-4137"). The grid
// lines are those of the sheet the window shows: finish a sheet before the
// next is added.
void finish_sheet(sheets::Automation& a, std::int64_t sheet = 1);

}  // namespace burs::listings
