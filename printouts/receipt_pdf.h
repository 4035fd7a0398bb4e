#pragma once

// The score receipt printed as a PDF page (A4): the university's two title
// lines, the date, the student's heading and the 37 criteria with their
// points and running total. Written with Qt's own PDF writer, on Qt Gui
// only, so that the batch tool can print it without a display. The file is
// written under a temporary name beside its final one (readable by its owner
// only) and moved into place only when complete.

#include <string>
#include <string_view>

#include "evaluation/score_receipt.h"
#include "records/clock.h"
#include "records/status.h"

namespace burs::printouts {

// "PUAN AYRINTISI 00000000012 2026-12-18 14-30-05.pdf"; from the second copy
// on "PUAN AYRINTISI 00000000012 2026-12-18 14-30-05 (2).pdf" and so on.
std::string receipt_file_name(std::string_view number, const LocalTime& t, int copy = 1);

// Writes the receipt, printed on `printed`, as `file_name`, replacing a file
// of that name.
Status write_receipt_pdf(const evaluation::Receipt& r, const LocalTime& printed, const std::string& file_name);

// Writes the receipt into `dir` (the current directory when empty) as a new
// file named by the student number and the local time on `clock` (an empty
// clock reads the computer's), never over an existing file: the first free
// copy number is taken. `written` receives the name written (with `dir`).
Status write_new_receipt_pdf(const evaluation::Receipt& r, const Clock& clock, std::string& written,
                             const std::string& dir = {});

}  // namespace burs::printouts
