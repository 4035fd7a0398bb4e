#pragma once

// The full listing by score (report window "PUAN DÖKÜM"): every result down
// the score key from a total of 2000, decoded into a row, one applicant per
// spreadsheet row in 120 columns, best score first. The rows are loaded once
// when the window opens; every press of the Excel button builds a new
// spreadsheet from them. The rows are held in a scratch file of their own
// (unlinked: it goes with the program) and read back in order at each build,
// so that the listing's memory does not grow with the result file; where no
// scratch file can be made or written, the rows stay in memory. Counts and row numbers are 64-bit: the listing takes
// as many results as the spreadsheet has rows.

#include <cstdint>
#include <functional>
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

  // The rows loaded, best score first: how many, and each read back in
  // order (`each` returns false to stop).
  std::int64_t count() const { return count_; }
  std::int64_t row_count() const { return rows_.count(); }
  bool for_each_row(const std::function<bool(const RPT&)>& each) const { return rows_.for_each(each); }

  // The whole sequence of assignments of one build into `a`.
  void build_into(sheets::Automation& a) const;
  void build_sheet(sheets::Automation& a) override { build_into(a); }

 protected:
  void load() override;
  // Releases the rows.
  void clean_up() override;

 private:
  // Rows of one fixed size, in the order added: a scratch file holds all
  // but the last few, written a chunk at a time with their runs of spaces
  // packed; those past a failed write (or all, without a scratch file) stay
  // in memory.
  class RowStore {
   public:
    RowStore() = default;
    ~RowStore();
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;
    void clear();
    // Room for the next row, filled by the caller.
    RPT& add();
    std::int64_t count() const { return in_file_ + static_cast<std::int64_t>(held_.size()); }
    bool for_each(const std::function<bool(const RPT&)>& each) const;

   private:
    // Moves the held rows into the file; they stay held when it fails.
    void spill();

    int fd_ = -1;
    bool file_failed_ = false;
    std::int64_t in_file_ = 0;
    std::int64_t file_bytes_ = 0;
    std::vector<RPT> held_;
  };

  RowStore rows_;
  std::int64_t count_ = 0;
};

}  // namespace burs::listings
