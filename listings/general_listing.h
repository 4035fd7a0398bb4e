#pragma once

// The general results listing (window "PUANA GÖRE GENEL DÖKÜM", no progress
// bar): every result of the result queue, best score first, one row of five
// columns each, under one heading at rows 1 to 3.
//
// Row numbers are 64-bit, so the listing has no bound of its own on the
// number of results; the spreadsheet format's own bound is the writer's to
// report.

#include <cstdint>

#include "listings/build_target.h"
#include "listings/spreadsheet_listing.h"
#include "records/list_records.h"
#include "sheets/automation.h"
#include "state/program.h"
#include "ui/window.h"

namespace burs::listings {

inline constexpr ListingFace kGeneralListing{"PUANA GÖRE GENEL DÖKÜM", false, "GENEL DOKUM"};

// The listing's order: total score descending, then surname, then first name
// (Turkish alphabetical order), entries equal in all three by number.
bool general_order_less(const SONUCQUE_ENTRY& a, const SONUCQUE_ENTRY& b);

class GeneralListing : public SpreadsheetListing {
 public:
  GeneralListing(Program& p, ui::Window& window, ui::Frontend& frontend, BuildTarget& target);

  // The number of results listed, as zone 1 shows it after the load.
  std::int64_t rows() const { return rows_; }

  void build_sheet(sheets::Automation& a) override;

 protected:
  // Fills SONUCQUE with the result queue loader and sorts it.
  void load() override;
  // Empties SONUCQUE.
  void clean_up() override;

 private:
  std::int64_t rows_ = 0;
};

}  // namespace burs::listings
