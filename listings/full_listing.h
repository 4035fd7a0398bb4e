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

#include "listings/build_target.h"
#include "listings/spreadsheet_listing.h"
#include "records/report_records.h"
#include "sheets/automation.h"
#include "state/program.h"
#include "ui/window.h"

namespace burs::listings {

inline constexpr std::string_view kFullListingCaption = "PUAN DÖKÜM";
inline constexpr ListingFace kFullListing{kFullListingCaption, true, "PUAN DOKUM"};
// Only results whose total is at most this are listed.
inline constexpr std::int32_t kFullListingHighestTotal = 2000;

class FullListing : public SpreadsheetListing {
 public:
  // `window`: the progress bar, zone 1 and OLEX; `frontend`: the stop prompt
  // of a failed read; `target`: where the builds go.
  FullListing(Program& p, ui::Window& window, ui::Frontend& frontend, BuildTarget& target);

  // The rows loaded, best score first.
  const std::vector<RPT>& rows() const { return rows_; }
  std::int64_t count() const { return count_; }

  // The whole sequence of assignments of one build into `a`.
  void build_into(sheets::Automation& a) const;
  void build_sheet(sheets::Automation& a) override { build_into(a); }

 protected:
  void load() override;
  // Releases the rows.
  void clean_up() override;

 private:
  std::vector<RPT> rows_;
  std::int64_t count_ = 0;
};

}  // namespace burs::listings
