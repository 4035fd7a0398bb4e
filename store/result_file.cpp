#include "store/result_file.h"

#include <climits>
#include <utility>
#include <vector>

#include "store/replacement.h"

namespace burs::store {

ResultFile::ResultFile(Environment env) : file_(result_file_kind(), std::move(env)) {
  file_.set_name(std::string(kResultFileName));
}

void ResultFile::set_name_in(const std::string& folder, std::string_view name) {
  file_.set_name(in_dir(folder, std::string(name)));
  shown_ = name;
}

void ResultFile::mark_run_start() {
  if (!file_.is_open() || !file_.last_added(before_run_)) before_run_ = LLONG_MAX;
}

Status ResultFile::fetch(std::string_view number, SON& found) {
  found.OGRNO = number;
  return file_.get(NOKEY, found);
}

Status ResultFile::pass(int key, const SON& from, const FieldSet* only, const Each& each, Reading reading) {
  SON rec = from;
  Status s = file_.set(key, rec);
  if (!s) return s;
  // A file of an earlier version whose keys give another order than
  // today's is put in today's order in memory, whatever the pass asked for.
  if (!file_.in_current_order(key)) {
    static const FieldSet every_field = [] {
      std::vector<std::string_view> names;
      for (const Field& f : SON::layout().fields) names.emplace_back(f.name);
      return FieldSet(SON::layout(), names);
    }();
    return file_.next_all(rec, only ? *only : every_field, [&] { return each(rec); });
  }
  if (only && reading == Reading::Gathered) return file_.next_all(rec, *only, [&] { return each(rec); });
  while ((s = only ? file_.next(rec, *only) : file_.next(rec))) {
    if (!each(rec)) return Status::ok();
  }
  return s;
}

}  // namespace burs::store
