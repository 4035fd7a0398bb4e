#pragma once

// Writing a finished workbook as an .xlsx file. The file is written under a
// temporary name beside its final one and moved into place only when
// complete: a failure (a full disk, an unwritable directory) leaves nothing
// half-written under the final name, and an earlier file there as it was.
// Text cells stay texts, numbers numbers; texts keep every space they came
// with, except that a wrapped cell's text is written without its trailing
// spaces (written_text). Cells without a font of their own, and the sheet's
// standard style, are in the standard font (kStandardFontName).

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "records/clock.h"
#include "records/status.h"
#include "sheets/workbook.h"

namespace burs::sheets {

// Writes `book` as `file_name`, replacing a file of that name. A workbook
// whose assignments reached past the sheet's last row is not written.
Status write_xlsx(const Workbook& book, const std::string& file_name);

// The same, only where no file has the name yet: DuplicateKey, and nothing
// written over, when one has (even one made while this one was written).
Status write_xlsx_new(const Workbook& book, const std::string& file_name);

// One sheet of a workbook of several: the name on its tab and its contents.
// An empty name takes the spreadsheet's own ("Sheet1", "Sheet2", ...).
struct NamedSheet {
  std::string name;
  const Workbook* book = nullptr;
};

// Writes `sheets`, in their order, as the sheets of one file, as write_xlsx
// writes one; the first sheet's caption is the file's title. Names must be
// distinct, at most 31 characters, without any of []:*?/\ .
Status write_xlsx(std::span<const NamedSheet> sheets, const std::string& file_name);
Status write_xlsx_new(std::span<const NamedSheet> sheets, const std::string& file_name);

// The text that a cell of `look` holding `text` is written with: a wrapped
// cell's without its trailing spaces, which a spreadsheet program would
// break onto a second line of a one-line row; any other cell's as it is.
std::string_view written_text(std::string_view text, const CellFormat& look);

// The writing library's codes for a format's alignments and border, as the
// writer hands them over (for a yardstick that writes the same file).
std::uint8_t xlsx_horizontal(HAlign h);
std::uint8_t xlsx_vertical(VAlign v);
std::uint8_t xlsx_border(LineStyle s);

// "<listing> 2026-12-18 14-30-05.xlsx"; from the second copy on
// "<listing> 2026-12-18 14-30-05 (2).xlsx" and so on.
std::string workbook_file_name(std::string_view listing, const LocalTime& t, int copy = 1);

// Saves by `save_new` (which gives DuplicateKey for a name already taken)
// under the first free name of `listing` at `t` in `dir` (see
// workbook_file_name); `written` receives the name (with `dir`).
Status save_under_new_name(std::string_view listing, const LocalTime& t, const std::string& dir, std::string& written,
                           const std::function<Status(const std::string&)>& save_new);

// Writes `book` (or `sheets`) into `dir` (the current directory when empty)
// as a new file named by `listing` and the local time on `clock` (an empty
// clock reads the computer's), never over an existing file: the first free
// copy number is taken. `written` receives the name written (with `dir`).
Status write_new_xlsx(const Workbook& book, std::string_view listing, const Clock& clock, std::string& written,
                      const std::string& dir = {});
Status write_new_xlsx(std::span<const NamedSheet> sheets, std::string_view listing, const Clock& clock,
                      std::string& written, const std::string& dir = {});

}  // namespace burs::sheets
