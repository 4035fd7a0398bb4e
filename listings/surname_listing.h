#pragma once

// The surname listing (report window "İSİM DÖKÜM"): the 600 best totals of
// the result queue, with every further result that ties with the 600th,
// listed by surname, then first name, then best score first, numbered from 1
// through the whole listing, with the heading repeated on every page.
//
// The selection is read from the result file best total first and the
// reading stops at the first result after the 600th that does not tie with
// it, so that its cost does not grow with the file. It is copied into rows of
// a vector and row numbers are 64-bit: however many results tie with the
// 600th, all of them are listed.

#include <cstdint>
#include <string>
#include <vector>

#include "listings/build_target.h"
#include "listings/spreadsheet_listing.h"
#include "records/list_records.h"
#include "sheets/automation.h"
#include "state/program.h"
#include "ui/window.h"

namespace burs::listings {

inline constexpr ListingFace kSurnameListing{"İSİM DÖKÜM", true, "ISIM DOKUM"};
// The number of best totals selected before the ties.
inline constexpr std::int64_t kSurnameListingBest = 600;

// The order of the selection: surname, then first name (Turkish alphabetical
// order), then total descending, entries equal in all three by number.
bool surname_order_less(const SONUCQUE_ENTRY& a, const SONUCQUE_ENTRY& b);

// One row of the listing, its texts in UTF-8 as the cells get them.
struct SurnameRow {
  std::string number;  // 11 digits with leading zeros
  std::string name;    // first name without trailing spaces, one space, the
                       // surname with its trailing spaces, filled to 41
  std::int64_t total = 0;
  std::string unit;  // the unit text as the queue holds it (81 characters)
};

class SurnameListing : public SpreadsheetListing {
 public:
  SurnameListing(Program& p, ui::Window& window, ui::Frontend& frontend, BuildTarget& target);

  const std::vector<SurnameRow>& rows() const { return rows_; }

  void build_sheet(sheets::Automation& a) override;

 protected:
  // The selection read in score order (in the window "QUEUE DOLDURMA
  // EKRANI", as the result queue loader shows its load) into SONUC1QUE, its
  // sort, the rows. GLO:I is left at the number of results read.
  void load() override;
  // Empties SONUCQUE and releases the rows; SONUC1QUE keeps the selection.
  void clean_up() override;

 private:
  std::vector<SurnameRow> rows_;
};

}  // namespace burs::listings
