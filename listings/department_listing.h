#pragma once

// The department listing (report window "Bölümlere Döküm"): every result in
// the order of the unit key (unit name, department name, best score first,
// student number), one block per unit text, each block after the first on a
// new printed page under the repeated heading, long blocks continued on
// further pages under the heading again. Each row carries a sequence number
// that counts the results of one department code.
//
// The sequence numbers are held one per loaded entry and row numbers are
// 64-bit: the listing has no bound of its own on the number of results.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "listings/build_target.h"
#include "listings/spreadsheet_listing.h"
#include "listings/spreadsheet_steps.h"
#include "records/fields.h"
#include "records/status.h"
#include "sheets/automation.h"
#include "state/program.h"
#include "ui/window.h"

namespace burs::listings {

inline constexpr ListingFace kDepartmentListing{"Bölümlere Döküm", true, "BOLUM DOKUM"};

// The department code of a student number: its fifth to eighth digits.
std::string_view department_code(const Pic<11>& number);

// Where a pass on the unit key starts: blank names, a total of 2000 and a
// blank number, the whole key except results with both names blank and a
// total above 2000.
SON unit_pass_start();

class DepartmentListing : public SpreadsheetListing {
 public:
  DepartmentListing(Program& p, ui::Window& window, ui::Frontend& frontend, BuildTarget& target);

  // The entries loaded, in the order of the unit key, and the sequence
  // number of each.
  const UnitEntries& entries() const { return entries_; }
  const std::vector<std::int64_t>& sequence() const { return sequence_; }

  void build_sheet(sheets::Automation& a) override;

 protected:
  // One pass down the unit key, numbering as it goes: the entries are
  // formed in SONUCQUE's buffer and kept in a scratch file of their own,
  // SONUCQUE left empty. A read that fails ends the pass: what was read is
  // listed, nothing is shown.
  void load() override;
  // Releases the entries and the sequence numbers.
  void clean_up() override;

 private:
  SpilledEntries entries_;
  std::vector<std::int64_t> sequence_;
  // The numbering's state, set once per window.
  std::string previous_code_ = "    ";
  std::int64_t running_ = 0;
};

}  // namespace burs::listings
