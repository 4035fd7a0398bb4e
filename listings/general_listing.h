#pragma once

// The general results listing (window "PUANA GÖRE GENEL DÖKÜM", no progress
// bar): every result of the result queue, best score first, one row of five
// columns each, under one heading at rows 1 to 3.
//
// Row numbers are 64-bit, so the listing has no bound of its own on the
// number of results; the spreadsheet format's own bound is the writer's to
// report. The results are read best total first and put in order one total
// at a time; the ordered entries wait for the build in a scratch file of
// their own (unlinked: it goes with the program), so that the listing's
// memory does not grow with the result file.

#include <cstdint>
#include <functional>
#include <vector>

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

  // The entries loaded, in the listing's order (`each` returns false to
  // stop).
  bool for_each_entry(const std::function<bool(const SONUCQUE_ENTRY&)>& each) const { return entries_.for_each(each); }

  void build_sheet(sheets::Automation& a) override;

 protected:
  // The results in the window "QUEUE DOLDURMA EKRANI", as the result queue
  // loader shows its load, in the listing's order; SONUCQUE stays empty.
  void load() override;
  // Empties SONUCQUE and releases the entries.
  void clean_up() override;

 private:
  // Entries in the order added: a scratch file holds all but the last few,
  // written a chunk at a time; those past a failed write (or all, without a
  // scratch file) stay in memory.
  class EntryStore {
   public:
    EntryStore() = default;
    ~EntryStore();
    EntryStore(const EntryStore&) = delete;
    EntryStore& operator=(const EntryStore&) = delete;
    void clear();
    void add(const SONUCQUE_ENTRY& e);
    std::int64_t count() const { return in_file_ + static_cast<std::int64_t>(held_.size()); }
    bool for_each(const std::function<bool(const SONUCQUE_ENTRY&)>& each) const;

   private:
    void spill();

    int fd_ = -1;
    bool file_failed_ = false;
    std::int64_t in_file_ = 0;
    std::vector<SONUCQUE_ENTRY> held_;
  };

  // The old way, for a result file whose score key does not give the totals
  // as the list holds them best first: the whole list loaded and sorted.
  bool load_whole_list();

  std::int64_t rows_ = 0;
  EntryStore entries_;
};

}  // namespace burs::listings
