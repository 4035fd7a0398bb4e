#pragma once

// The full listing by score (report window "PUAN DÖKÜM"): every result down
// the score key from a total of 2000, decoded into a row, one applicant per
// spreadsheet row in 120 columns, best score first. The rows are loaded once
// when the window opens; every press of the Excel button builds a new
// spreadsheet from them. Counts and row numbers are 64-bit: the listing takes
// as many results as the spreadsheet has rows.

#include <cstdint>
#include <string_view>
#include <vector>

#include "records/report_records.h"
#include "reports/report_window.h"
#include "sheets/automation.h"
#include "state/program.h"
#include "ui/window.h"

namespace burs::listings {

inline constexpr std::string_view kFullListingCaption = "PUAN DÖKÜM";
// Only results whose total is at most this are listed.
inline constexpr std::int32_t kFullListingHighestTotal = 2000;

class FullListing : public reports::ReportWindow {
 public:
  // `window`: the progress bar and zone 1; `prompts`: the stop prompt of a
  // failed read; `sheet`: the automation object each build drives.
  FullListing(Program& p, ui::Window& window, ui::Prompts& prompts, sheets::Automation& sheet);

  // The rows loaded, best score first.
  const std::vector<RPT>& rows() const { return rows_; }
  std::int64_t count() const { return count_; }

  // The whole sequence of assignments of one build into `a`.
  void build_into(sheets::Automation& a) const;

 protected:
  void load() override;
  void build() override { build_into(sheet_); }
  // Releases the rows.
  void clean_up() override;

 private:
  ui::Prompts& prompts_;
  sheets::Automation& sheet_;
  std::vector<RPT> rows_;
  std::int64_t count_ = 0;
};

}  // namespace burs::listings
