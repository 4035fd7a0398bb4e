#pragma once

// The result file as the program's logic sees it: every change to the
// results (the evaluation's add, the search screen's EKLE, DÜZELT and SİL)
// and every pass over them goes through here, so that one place sees them
// all. Each Results is a file of its own: two can be open at once (the
// file and an earlier copy of it).

#include <functional>
#include <string>
#include <string_view>

#include "records/result_records.h"
#include "records/status.h"
#include "store/environment.h"
#include "store/file_check.h"
#include "store/indexed_file.h"
#include "store/journal.h"

namespace burs::store {

class Results {
 public:
  // The result file in `env` (the real world unless a test gives its own).
  explicit Results(Environment env = {});
  Results(const Results&) = delete;
  Results& operator=(const Results&) = delete;

  // The file, as IndexedFile has it ("Sonuc.tps" unless named otherwise).
  void set_name(std::string name) { file_.set_name(std::move(name)); }
  const std::string& name() const { return file_.name(); }
  std::string file_name() const { return file_.file_name(); }
  Status create() { return file_.create(); }
  Status open() { return file_.open(); }
  Status open_for_reading() { return file_.open_for_reading(); }
  void close() { file_.close(); }
  bool is_open() const { return file_.is_open(); }
  Status commit() { return file_.commit(); }
  Status count(long long& n) { return file_.count(n); }

  // Adds a result by hand (EKLE), with its journal entry (DuplicateKey when
  // its number is stored already).
  Status add(const SON& result);
  // The evaluation stores its results in batches: each batch is one
  // transaction holding its adds and one entry for them (how many, and the
  // range of their numbers), so that a kill at any moment leaves results
  // and their entry together, or neither. A `synced` batch is synced to
  // disk when it ends, and with it every batch committed before; the others
  // are safe against a crash of the program but not against a power loss.
  Status begin_batch(bool synced = true);
  // Adds a result of the evaluation run, inside a batch. A result already
  // stored (DuplicateKey) leaves the batch as it was; a failure that undid
  // the batch (a full disk, a file gone) makes batch_undone() true, and
  // every later add fails until end_batch.
  Status add_evaluated(const SON& result);
  bool in_batch() const { return batch_.open; }
  bool batch_undone() const { return batch_.undone; }
  // Ends the batch: its entry, the commit and the sync. `undone` receives
  // how many of the batch's adds are not stored after all (all of them when
  // the batch was undone or its end failed, which the status then says).
  Status end_batch(long long& undone);
  // Fills `result` with the stored result of `number` (RecordNotFound when
  // there is none); `result` is left as it was when none is found.
  Status look_up(std::string_view number, SON& result);
  // The same; `added_in_run` says whether the result was added after the
  // last run_started(), by that run.
  Status look_up(std::string_view number, SON& result, bool& added_in_run);
  // Puts `now` in the place of the stored result of `number` (its number
  // may change with it); the entry names each field that changed.
  Status correct(std::string_view number, const SON& now, std::string_view reason = {});
  // Deletes the stored result of `number`; the entry keeps the whole record.
  Status remove(std::string_view number, std::string_view reason = {});
  // The evaluation run's entry: it started at run_started(), ended now, with
  // its three counts.
  void run_started();
  Status record_run(long long stored, long long already_stored, long long not_stored);

  // The journal's entries, oldest first (those of `number` only, unless it
  // is empty), and the check of its chain. The entries of a number include
  // those its result had under earlier numbers, before each renumbering
  // (followed back along a chain of them).
  Status journal(std::string_view number, const std::function<void(const JournalEntry&)>& each);
  Status check_journal(ChainState& state) { return file_.journal().check(state); }
  // The whole file checked (file_check.h).
  Status check_whole(WholeCheck& out, const std::function<void(const Status&)>& damaged) {
    return store::check_whole(file_, out, damaged);
  }
  // The chain as the last open for writing found it.
  const ChainState& chain_at_open() const { return file_.journal().at_open(); }

  // How a pass reads: one result after another, or, for a pass over most of
  // the file, every result first gathered and put in order in memory
  // (IndexedFile::next_all).
  enum class Reading { OneByOne, Gathered };
  using Each = std::function<bool(const SON&)>;
  // Hands each result, in the order of `key` from the first whose key is
  // equal to or later than the key values in `from`, to `each`, which
  // returns false to stop there. The fields of `only` are read; the others
  // hold what they held in `from`. `each` must not change the results.
  // Ends in NoRecord after the last result, Ok when `each` stopped, or the
  // failure that ended the pass (every result before it handed on). A file
  // whose keys an earlier version wrote in another order is read in
  // today's order all the same (gathered, IndexedFile::in_current_order).
  Status for_each(int key, const SON& from, const FieldSet& only, const Each& each,
                  Reading reading = Reading::OneByOne);
  // The same, reading every field.
  Status for_each(int key, const SON& from, const Each& each);

 private:
  // The stored result of `number` fetched, so that a put or remove applies
  // to it; `found` receives it.
  Status fetch(std::string_view number, SON& found);
  // A pass of for_each: the fields of `only`, or every field.
  Status pass(int key, const SON& from, const FieldSet* only, const Each& each, Reading reading);

  // The open batch: its adds that succeeded and their numbers' range.
  struct Batch {
    bool open = false;
    bool undone = false;
    long long added = 0;
    long long lowest = 0, highest = 0;
  };

  File<SON> file_;
  std::string run_started_;
  long long before_run_ = 0;  // the place of the last result added before the run
  Batch batch_;
};

}  // namespace burs::store
