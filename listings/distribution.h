#pragma once

// The distribution of the totals (window "DAĞILIM"): how many results stand
// in each band of 25 points from 0 to the highest total the scoring gives,
// and where the line falls for a number of scholarships: the total of the
// N-th best, how many stand tied at it, and so how many N really takes in.
// Two cuts are always drawn: the surname listing's 600th, in the order its
// selection takes (the general listing's order), and the ranking file's
// 1000th, as the ranked transfer reads the result file. A third follows the
// number of scholarships asked, in the surname listing's order too. Beside
// them, per unit text, its results, how many stand at or above the third
// cut, and its highest and lowest total.
//
// The workbook "DAĞILIM <date> <time>.xlsx": a sheet of the bands with the
// spreadsheet's own chart of them (its series refer to the bands' cells),
// then a sheet of the units, both headed and finished like the other
// listings and printed on one landscape page each.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "listings/build_target.h"
#include "listings/spreadsheet_listing.h"
#include "sheets/automation.h"
#include "state/program.h"
#include "ui/window.h"

namespace burs::listings {

inline constexpr ListingFace kDistributionListing{"DAĞILIM", false, "DAĞILIM"};
inline constexpr std::int64_t kBandWidth = 25;
// The number of scholarships the window starts with.
inline constexpr std::int64_t kDefaultAwards = 1000;

// Totals low to high (both included). A total beyond the scoring's highest
// (one typed by hand) falls in a last band of its own, which is there only
// when such a total is.
struct Band {
  std::int64_t low = 0, high = 0;
  std::int64_t count = 0;
  bool operator==(const Band&) const = default;
};

// The bands of `totals` (in any order): from 0 by kBandWidth to the
// scoring's highest total, every band there even when empty.
std::vector<Band> score_bands(std::span<const std::int64_t> totals);
// "0-24", "850-861", "862 ve üstü".
std::string band_label(const Band& b);

// Where the line falls for `rank` scholarships.
struct Cut {
  std::int64_t rank = 0;   // the number asked
  bool reached = false;    // at least `rank` results are there
  std::int64_t total = 0;  // the rank-th's total (the last's when not reached)
  std::int64_t tied = 0;   // results with exactly that total
  std::int64_t taken = 0;  // results at or above it: what `rank` really takes in
  bool operator==(const Cut&) const = default;
};

// The cut at `rank` over `totals`, best first; none (all zero but the rank)
// when there are no totals or the rank is below 1.
Cut cut_at(std::span<const std::int64_t> best_first, std::int64_t rank);
// The same cut at a total given (the rank-th's as another order reads it).
Cut cut_at_total(std::span<const std::int64_t> best_first, std::int64_t rank, std::int64_t total, bool reached);

// One unit text's row: its results, how many of them stand at or above the
// cut, its highest and lowest total.
struct UnitRow {
  std::string unit;  // UTF-8, without trailing spaces
  std::int64_t results = 0, at_or_above = 0, highest = 0, lowest = 0;
  bool operator==(const UnitRow&) const = default;
};

class DistributionListing : public SpreadsheetListing {
 public:
  DistributionListing(Program& p, ui::Window& window, ui::Frontend& frontend, BuildTarget& target);

  std::int64_t results() const { return results_; }
  const std::vector<Band>& bands() const { return bands_; }
  const Cut& surname_cut() const { return surname_; }
  const Cut& ranking_cut() const { return ranking_; }
  const Cut& awards_cut() const { return awards_; }
  // By unit text in Turkish alphabetical order.
  const std::vector<UnitRow>& units() const { return units_; }

  // A new number of scholarships: its cut and the units' table anew.
  void set_awards(std::int64_t n);
  std::int64_t awards() const { return awards_.rank; }

  // The sentence the window shows of a cut: "600. sonuç 512 puan; bu
  // puanda 7 sonuç eşit, 600 burs 603 kişi demek."
  static std::string cut_text(const Cut& c);

  // The bands and the units' table as tab-separated lines, UTF-8, each
  // ending in a newline: what the batch tool prints.
  std::string text() const;

  void build_sheet(sheets::Automation& a) override;

 protected:
  // One pass over the results as the result queue loader reads them,
  // counting them per total and per unit text, the bands and cuts; the
  // ranking's pass over the result file for its 1000th.
  void load() override;
  void clean_up() override;

 private:
  void build_bands_sheet(sheets::Automation& a);
  void build_units_sheet(sheets::Automation& a);
  void clear_counts();

  // How many results hold each total as the queue holds it (0 to 9999),
  // and the same counts per unit text (Windows-1254, without trailing
  // spaces): no entry per result is kept.
  using TotalCounts = std::map<std::int64_t, std::int64_t>;
  std::vector<std::int64_t> by_total_;
  std::int64_t results_ = 0;
  std::map<std::string, TotalCounts, bool (*)(std::string_view, std::string_view)> by_unit_;
  std::vector<Band> bands_;
  Cut surname_, ranking_, awards_{kDefaultAwards};
  std::vector<UnitRow> units_;
};

}  // namespace burs::listings
