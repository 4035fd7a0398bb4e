#pragma once

// The results as the program's logic sees them: every change to the results
// (the evaluation's add, the search screen's EKLE, DÜZELT and SİL) and every
// pass over them goes through here, so that one place sees them all. Where
// the results are kept is the implementation's own: the local result file
// (local_results.h), or the memory (memory_results.h). Each change leaves
// its entry in the journal, in the change's own transaction; what the
// entries say is written here, once for every implementation.

#include <functional>
#include <string>
#include <string_view>

#include "records/result_records.h"
#include "records/status.h"
#include "store/indexed_file.h"
#include "store/journal.h"

namespace burs::store {

class Results {
 public:
  Results() = default;
  virtual ~Results() = default;
  Results(const Results&) = delete;
  Results& operator=(const Results&) = delete;

  // Where the results are, for messages ("Sonuc.tps", as the user knows it
  // in the working directory).
  virtual std::string where() const = 0;
  virtual bool is_open() const = 0;
  // Closing results that are not open does nothing.
  virtual void close() = 0;
  virtual Status count(long long& n) = 0;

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
  // Puts `now` in the place of the stored result `as_read` (its number may
  // change with it); the entry names each field that changed. The result
  // is refused (Changed, naming what changed) when it is no longer as it
  // was read: somebody else changed it meanwhile, and writing over it would
  // lose that change. RecordNotFound when it has gone.
  Status correct(const SON& as_read, const SON& now, std::string_view reason = {});
  // Deletes the stored result `as_read`; the entry keeps the whole record.
  // Refused as correct() is when it changed since it was read.
  Status remove(const SON& as_read, std::string_view reason = {});
  // The same for a change that no person made after reading the result
  // (tests, the demo's data): the result of `number` read and changed at
  // once.
  Status correct(std::string_view number, const SON& now, std::string_view reason = {});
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
  virtual Status check_journal(ChainState& state) = 0;

  // How a pass reads: one result after another, or, for a pass over most of
  // the results, every result first gathered and put in order in memory.
  enum class Reading { OneByOne, Gathered };
  using Each = std::function<bool(const SON&)>;
  // Hands each result, in the order of `key` from the first whose key is
  // equal to or later than the key values in `from`, to `each`, which
  // returns false to stop there. The fields of `only` are read; the others
  // hold what they held in `from`. `each` must not change the results.
  // Ends in NoRecord after the last result, Ok when `each` stopped, or the
  // failure that ended the pass (every result before it handed on).
  Status for_each(int key, const SON& from, const FieldSet& only, const Each& each,
                  Reading reading = Reading::OneByOne) {
    return pass(key, from, &only, each, reading);
  }
  // The same, reading every field.
  Status for_each(int key, const SON& from, const Each& each) {
    return pass(key, from, nullptr, each, Reading::OneByOne);
  }

 protected:
  // What each implementation provides. A change is made of several writes
  // between begin_change and end_change, taken whole or not at all: end_change
  // keeps them when `s` is ok and undoes them otherwise, returning `s` or
  // what failed. A change begun `synced` is durable once it has ended.
  virtual Status begin_change(bool synced) = 0;
  virtual Status end_change(Status s) = 0;
  // False inside a change when the store has ended it itself (a full disk),
  // taking its writes with it.
  virtual bool in_change() const = 0;
  // Stores a new result (DuplicateKey when a unique key of it is taken).
  virtual Status insert(const SON& result) = 0;
  // Fills `found` with the stored result of `number` (RecordNotFound), and
  // makes it the one that replace and erase apply to.
  virtual Status fetch(std::string_view number, SON& found) = 0;
  virtual Status replace(const SON& now) = 0;
  virtual Status erase() = 0;
  // Appends an entry to the journal (inside a change): who and when are
  // filled in by the implementation.
  virtual Status append_entry(std::string_view kind, std::string_view number, std::string_view content,
                              std::string_view reason) = 0;
  // The entries of exactly `number` (every entry when it is empty), oldest
  // first.
  virtual Status read_entries(std::string_view number, const std::function<void(const JournalEntry&)>& each) = 0;
  // Notes where the run begins: every result added from now on is the
  // run's. Results are only added during the run.
  virtual void mark_run_start() = 0;
  // Whether the result last fetched was added after mark_run_start().
  virtual bool fetched_in_run() const = 0;
  // The local time now, as the journal's entries give it.
  virtual std::string time_now() const = 0;
  // A pass of for_each: the fields of `only`, or every field.
  virtual Status pass(int key, const SON& from, const FieldSet* only, const Each& each, Reading reading) = 0;

 private:
  // The stored result fetched and compared with `as_read`: ok when it is as
  // read, Changed when somebody changed it since.
  Status fetch_as_read(const SON& as_read, SON& before);

  // The open batch: its adds that succeeded and their numbers' range.
  struct Batch {
    bool open = false;
    bool undone = false;
    long long added = 0;
    long long lowest = 0, highest = 0;
  };

  std::string run_started_;
  Batch batch_;
};

}  // namespace burs::store
