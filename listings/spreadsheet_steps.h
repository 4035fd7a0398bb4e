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

#include "records/list_records.h"
#include "sheets/automation.h"

namespace burs::listings {

inline constexpr std::string_view kTitle1 = "T.C. BELVADİ ÜNİVERSİTESİ";
inline constexpr std::string_view kTitle2 = "ÖĞRENCİ SOSYAL DURUM BELİRLEME DEĞERLENDİRME SONUÇLARI";

// The captions of the five-column listings.
inline constexpr std::string_view kSiraNo = "Sıra No";
inline constexpr std::string_view kOgrNo = "Ogr No";
inline constexpr std::string_view kAdiSoyadi = "Adı Soyadı";
inline constexpr std::string_view kPuani = "Puanı";
inline constexpr std::string_view kBirimiBolumu = "Birimi/Bölümü";

// Paths. Row and column numbers are written as plain decimal digits.
std::string cell_path(std::int64_t row, std::int64_t column);            // ...Cells(r,c).Value
std::string cell_font_size_path(std::int64_t row, std::int64_t column);  // ...Cells(r,c).Font.Size
// ...Range("<range>").<property>, the range text as given ("A1:E153", "3:3",
// "d1").
std::string range_path(std::string_view range, std::string_view property);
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
  std::string_view value(std::int64_t row, std::int64_t column);

 private:
  char buf_[96];
  std::size_t row_end_ = 0;  // the end of "...Cells(<row>," in buf_; 0 before the first call
  std::int64_t row_ = 0;
};

// Steps 1 to 4 of the opening sequence: the object created, error reporting
// on, the application visible, its window's caption.
void open_sheet(sheets::Automation& a);
// Step 5: the column widths, in the order given ({"A1", 4}, ..., {"d1", 5}).
void set_column_widths(sheets::Automation& a, std::span<const std::pair<std::string_view, int>> widths);

// The opening of the listings with one heading at rows 1 to 3: the opening
// sequence with the two title rows merged over A to E before the widths,
// the two titles centred in A1 and A2, the caption row's formats with
// `caption_alignment` (its captions are the listing's to write), and rows 1
// to 3 printed at the top of every page.
void open_sheet_with_fixed_heading(sheets::Automation& a, std::span<const std::pair<std::string_view, int>> widths,
                                   int caption_alignment);
// The caption row: 25 points high, aligned, vertically centred, wrapped.
void format_caption_row(sheets::Automation& a, std::int64_t row, int horizontal_alignment);

// One row after `row` for each of `titles`: merged from column A to
// `last_column`, the title written in A and centred. `row` is left on the
// last of them.
void title_rows(sheets::Automation& a, std::int64_t& row, std::string_view last_column,
                std::span<const std::string_view> titles);
// Rows 1 to `last` printed at the top of every page.
void print_title_rows(sheets::Automation& a, std::int64_t last);

// The heading block: the two titles merged over A to E and centred, then the
// caption row (25 points high, centred, wrapped) with the five captions as
// texts. `row` is the last row written (0 before the first block) and is
// left on the caption row.
void heading_block(sheets::Automation& a, std::int64_t& row, std::span<const std::string_view, 5> captions);
// A manual page break above the next row, then the heading block.
void page_break_with_heading(sheets::Automation& a, std::int64_t& row, std::span<const std::string_view, 5> captions);

// How a listing of blocks counts the rows of a page: the counter after the
// first heading, at the first row of a new block (which the heading before
// it does not count), after a full page's break, and when the page is full.
struct PageCount {
  std::int64_t first;
  std::int64_t block;
  std::int64_t after_break;
  std::int64_t full;
};
// Writes the rows of `entries` (ordered by unit text) in blocks of one unit
// text each, from the row after `row`: a page break and the heading before
// every block but the first, and before the next row of a full page (never
// after the last row, nor when a new block breaks anyway). `write` fills
// entry i at sheet row r, with the page's counter p. Returns the last row.
std::int64_t write_unit_blocks(sheets::Automation& a, std::int64_t row, const SonucQueue& entries,
                               std::span<const std::string_view, 5> captions, const PageCount& pages,
                               const std::function<void(std::size_t i, std::int64_t r, std::int64_t p)>& write);

// The first name and the surname as the five-column listings show them:
// each without its trailing spaces, one space between, UTF-8.
std::string display_name(const SONUCQUE_ENTRY& e);

// The finishing sequence: grid lines, four margins of 0, centring on the
// page, the window maximised (the state sent as the text "-4137").
void finish_sheet(sheets::Automation& a);

}  // namespace burs::listings
