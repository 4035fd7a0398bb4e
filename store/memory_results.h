#pragma once

// The results kept in memory, with their journal: the same Results as the
// result file, for tests that run one suite against every place results
// are kept. Two InMemoryResults made over the same Held see one set of
// results, as two clerks see the results on one server: what one changes,
// the other reads, so a change made between another's read and write can
// be seen.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/environment.h"
#include "store/results.h"

namespace burs::store {

class InMemoryResults final : public Results {
 public:
  // The results and journal that several InMemoryResults share.
  struct Held {
    struct Stored {
      long long seq;  // order of addition: equal keys come in it
      SON result;
    };
    std::map<std::string, Stored> by_number;  // by the record's OGRNO
    long long next_seq = 1;
    std::vector<JournalEntry> entries;
  };

  // Over results of their own, or over those of `held`, the journal's time
  // by the clock of `env`. Open from the start.
  explicit InMemoryResults(std::shared_ptr<Held> held = std::make_shared<Held>(), Environment env = {});
  // What this one works on, for another to share.
  const std::shared_ptr<Held>& held() const { return held_; }

  // Opens again after close.
  void open() { open_ = true; }

  std::string where() const override { return "bellekteki sonuçlar"; }
  bool is_open() const override { return open_; }
  void close() override;
  Status count(long long& n) override;
  Status check_journal(ChainState& state) override;

 protected:
  Status begin_change(bool synced) override;
  Status end_change(Status s) override;
  bool in_change() const override { return before_.has_value(); }
  Status insert(const SON& result) override;
  Status fetch(std::string_view number, SON& found) override;
  Status replace(const SON& now) override;
  Status erase() override;
  Status append_entry(std::string_view kind, std::string_view number, std::string_view content,
                      std::string_view reason) override;
  Status read_entries(std::string_view number, const std::function<void(const JournalEntry&)>& each) override;
  void mark_run_start() override { before_run_ = held_->next_seq - 1; }
  bool fetched_in_run() const override { return fetched_seq_ > before_run_; }
  std::string time_now() const override;
  Status pass(int key, const SON& from, const FieldSet* only, const Each& each, Reading reading) override;

 private:
  Status not_open() const;
  // A unique key of `r` taken by a stored result other than the one of
  // number `except`.
  bool unique_key_taken(const SON& r, const std::string& except) const;

  std::shared_ptr<Held> held_;
  Environment env_;
  bool open_ = true;
  std::optional<Held> before_;  // the state a change undoes to
  std::string fetched_;         // the number replace and erase apply to
  long long fetched_seq_ = 0;   // its order of addition
  long long before_run_ = 0;    // the order of the last result added before the run
};

}  // namespace burs::store
