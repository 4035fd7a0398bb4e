#pragma once

// A report window whose Excel button builds a spreadsheet: on every press a
// new automation object from the build target, the listing's assignments into
// it, then the target finishes it (saves it, opens it where the front end
// does). Assignments the object could not carry out are shown once per build
// in a message box (their count and the first path), as is a file that could
// not be written; the name of the last file written goes to the control OLEX.

#include <cstdint>
#include <string>
#include <string_view>

#include "listings/build_target.h"
#include "reports/report_window.h"
#include "sheets/automation.h"
#include "state/program.h"
#include "ui/window.h"

namespace burs::listings {

// The control that shows the last workbook written.
inline constexpr std::string_view kWorkbookControl = "OLEX";

// What a front end needs to know of a listing before it opens the window.
struct ListingFace {
  std::string_view caption;    // the window's caption
  bool progress_bar;           // whether the window has the control PB
  std::string_view file_stem;  // names the listing's files
};

// The message box of a listing that is not built yet.
inline constexpr std::string_view kListingNotReadyText = "Bu döküm henüz hazır değil";

// The message box texts of a build.
std::string automation_errors_text(std::int64_t count, std::string_view first_path);
std::string save_failed_text(const Status& s);

class SpreadsheetListing : public reports::ReportWindow {
 public:
  // `window`: the report window (progress bar where it has one, status
  // zones, OLEX); `frontend`: the prompts, and the windows the loaders open;
  // `target`: where the builds go.
  SpreadsheetListing(Program& p, ui::Window& window, ui::Frontend& frontend, BuildTarget& target,
                     std::string_view file_stem);

  // The listing's assignments of one build, from the loaded lists, in order.
  virtual void build_sheet(sheets::Automation& a) = 0;

  // The outcome of the last build, and the file last written ("" while none).
  int builds() const { return builds_; }
  const BuildResult& last_build() const { return last_; }
  const std::string& last_file() const { return last_file_; }
  // How the load's read of the result file ended (ok also for an empty file).
  const Status& read_status() const { return read_; }

 protected:
  void build() override;

  ui::Frontend& frontend_;
  Status read_;

 private:
  BuildTarget& target_;
  std::string file_stem_;
  int builds_ = 0;
  BuildResult last_;
  std::string last_file_;
};

}  // namespace burs::listings
