#include "listings/spreadsheet_listing.h"

#include <stdexcept>

namespace burs::listings {

std::string automation_errors_text(std::int64_t count, std::string_view first_path) {
  return "TABLO HATASI...: " + std::to_string(count) + " özellik atanamadı; ilki: " + std::string(first_path);
}

std::string save_failed_text(const Status& s) { return "TABLO DOSYASI YAZILAMADI...: " + with_file(s); }

SpreadsheetListing::SpreadsheetListing(Program& p, ui::Window& window, ui::Frontend& frontend, BuildTarget& target,
                                       std::string_view file_stem)
    : ReportWindow(p, window), frontend_(frontend), target_(target), file_stem_(file_stem) {}

void SpreadsheetListing::build() {
  ++builds_;
  try {
    build_sheet(target_.begin());
  } catch (const std::runtime_error& e) {
    // A scratch file that cannot be read back ends the build before anything
    // is written: no workbook, and the failure said.
    last_ = {};
    last_.saved = Status::error(Code::Io, e.what());
    frontend_.message(save_failed_text(last_.saved));
    return;
  }
  last_ = target_.finish(file_stem_);
  if (last_.errors > 0) frontend_.message(automation_errors_text(last_.errors, last_.first_error));
  if (!last_.saved) {
    frontend_.message(save_failed_text(last_.saved));
    return;
  }
  if (last_.file.empty()) return;
  last_file_ = last_.file;
  window_.set_field(kWorkbookControl, last_file_);
  window_.redraw();
}

}  // namespace burs::listings
