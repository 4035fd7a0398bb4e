#pragma once

// The results kept in the local result file "Sonuc.tps" (an IndexedFile of
// the result file's kind, with its journal): what opens, creates, commits
// and checks the file is here, beside the Results that the windows and jobs
// use.

#include <functional>
#include <string>
#include <string_view>

#include "store/environment.h"
#include "store/file_check.h"
#include "store/indexed_file.h"
#include "store/results.h"

namespace burs::store {

// The result file's name in its working directory.
inline constexpr std::string_view kResultFileName = "Sonuc.tps";

class ResultFile final : public Results {
 public:
  // The result file in `env` (the real world unless a test gives its own).
  explicit ResultFile(Environment env = {});

  // The file, as IndexedFile has it ("Sonuc.tps" unless named otherwise).
  void set_name(std::string name) {
    shown_.clear();
    file_.set_name(std::move(name));
  }
  // The file `name` of the folder `folder`, which messages name as `name`
  // alone, as the user knows it in the working directory.
  void set_name_in(const std::string& folder, std::string_view name);
  const std::string& name() const { return file_.name(); }
  std::string file_name() const { return file_.file_name(); }
  Status create() { return file_.create(); }
  Status open() { return file_.open(); }
  Status open_for_reading() { return file_.open_for_reading(); }
  // Forces what was written so far to disk, in the file its name still
  // leads to.
  Status commit() { return file_.commit(); }
  // The whole file checked (file_check.h).
  Status check_whole(WholeCheck& out, const std::function<void(const Status&)>& damaged) {
    return store::check_whole(file_, out, damaged);
  }
  // The chain as the last open for writing found it.
  const ChainState& chain_at_open() const { return file_.journal().at_open(); }

  std::string where() const override { return shown_.empty() ? file_.name() : shown_; }
  bool is_open() const override { return file_.is_open(); }
  void close() override { file_.close(); }
  Status count(long long& n) override { return file_.count(n); }
  Status check_journal(ChainState& state) override { return file_.journal().check(state); }

 protected:
  Status begin_change(bool synced) override { return file_.begin_change(synced); }
  Status end_change(Status s) override { return file_.end_change(std::move(s)); }
  bool in_change() const override { return file_.in_change(); }
  Status insert(const SON& result) override { return file_.add(result); }
  Status fetch(std::string_view number, SON& found) override;
  Status replace(const SON& now) override { return file_.put(now); }
  Status erase() override { return file_.remove(); }
  Status append_entry(std::string_view kind, std::string_view number, std::string_view content,
                      std::string_view reason) override {
    return file_.journal().append(kind, number, content, reason);
  }
  Status read_entries(std::string_view number, const std::function<void(const JournalEntry&)>& each) override {
    return file_.journal().read(number, each);
  }
  // By the order of addition: a file that cannot say where the run begins
  // counts none as the run's.
  void mark_run_start() override;
  bool fetched_in_run() const override { return file_.fetched_place() > before_run_; }
  std::string time_now() const override { return file_.journal().time_now(); }
  // A file whose keys an earlier version wrote in another order is read in
  // today's order all the same (gathered, IndexedFile::in_current_order).
  Status pass(int key, const SON& from, const FieldSet* only, const Each& each, Reading reading) override;

 private:
  File<SON> file_;
  std::string shown_;         // the name messages give, when not the file's own
  long long before_run_ = 0;  // the place of the last result added before the run
};

}  // namespace burs::store
