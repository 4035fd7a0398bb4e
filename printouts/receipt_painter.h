#pragma once

// The receipt's PDF painter is a module of its own, on Qt Gui, loaded only
// when a receipt is printed: a program that prints none (the batch tool, on
// all its other commands) does not load Qt's libraries at its start. This is
// what the module and its loader agree on; both are built from one tree and
// installed together.

#include <string>

#include "evaluation/score_receipt.h"
#include "records/clock.h"
#include "records/status.h"

namespace burs::printouts {

// Paints the receipt, printed on `printed`, as the bytes of a PDF file into
// `pdf`; `shown` names the file in errors. The outcome goes into `result`.
// The file itself is written by the loader, which says a failing disk's
// own error.
using PaintReceipt = void (*)(const evaluation::Receipt& r, const LocalTime& printed, std::string& pdf,
                              const std::string& shown, Status& result);

// The name of the module's entry.
inline constexpr const char* kPainterEntry = "burs_paint_receipt_pdf";

// The module's file for the running program: "lib/burs/modules/receipt-pdf.so"
// beside the folder of the program ("bin/burs-batch"), in the build tree as
// where installed; empty when the program's place cannot be read.
std::string painter_module_path();

// The painter of the module `module`, loaded on the first call and kept
// loaded; an error naming `shown` when the module cannot be loaded.
Status load_painter(const std::string& module, const std::string& shown, PaintReceipt& paint);

}  // namespace burs::printouts
