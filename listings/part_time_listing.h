#pragma once

// The part-time students listing (report window "KISMİ ZAMANLI
// ÖĞRENCİLERİN PUANLARINA GÖRE DÖKÜM"): the results that marked at least one
// weekday of the part-time answers, in the order of the unit key, one block
// per unit text, every block on a new printed page under the repeated
// heading, every row numbered from 1 within its page of its block.
//
// Row numbers are 64-bit: the listing has no bound of its own on the number
// of results.

#include <cstdint>

#include "listings/build_target.h"
#include "listings/spreadsheet_listing.h"
#include "listings/spreadsheet_steps.h"
#include "records/result_records.h"
#include "sheets/automation.h"
#include "state/program.h"
#include "ui/window.h"

namespace burs::listings {

inline constexpr ListingFace kPartTimeListing{"KISMİ ZAMANLI ÖĞRENCİLERİN PUANLARINA GÖRE DÖKÜM", true,
                                              "KISMI ZAMANLI DOKUM"};

// Whether a result counts as part-time: one of its five weekday answers is
// not a space.
bool is_part_time(const SON& son);

class PartTimeListing : public SpreadsheetListing {
 public:
  PartTimeListing(Program& p, ui::Window& window, ui::Frontend& frontend, BuildTarget& target);

  // The entries loaded, in the order of the unit key.
  const UnitEntries& entries() const { return entries_; }

  void build_sheet(sheets::Automation& a) override;

 protected:
  // One pass down the unit key; the part-time results are formed in
  // SONUCQUE's buffer and kept in a scratch file of their own, SONUCQUE left
  // empty. A read that fails ends the pass and is said in a message box.
  void load() override;
  // Releases the entries.
  void clean_up() override;

 private:
  SpilledEntries entries_;
};

}  // namespace burs::listings
