#include "store/results.h"

#include <string_view>
#include <vector>

#include "records/cp1254.h"
#include "records/fields.h"
#include "records/layout.h"

namespace burs::store {

Results::Results() : file_(result_file_kind()) { file_.set_name("Sonuc.tps"); }

namespace {

// A field's value as the journal writes it: UTF-8, without trailing blanks.
std::string value_of(const SON& r, const Field& f) { return to_utf8(rtrim(field_as_text(&r, f))); }

// Every field of `r`, "NAME=value" joined by "; ".
std::string whole_record(const SON& r) {
  std::string out;
  for (const Field& f : SON::layout().fields) {
    const std::string v = value_of(r, f);
    if (v.empty()) continue;
    out += (out.empty() ? "" : "; ") + std::string(f.name) + "=" + v;
  }
  return out;
}

// Each field that differs, "NAME: old → new" joined by "; ".
std::string changed_fields(const SON& before, const SON& now) {
  std::string out;
  for (const Field& f : SON::layout().fields) {
    const std::string a = value_of(before, f);
    const std::string b = value_of(now, f);
    if (a == b) continue;
    out += (out.empty() ? "" : "; ") + std::string(f.name) + ": " + a + " → " + b;
  }
  return out;
}

// The student number as the journal keeps it: its value, without the
// record's leading zeros.
std::string number_of(const SON& r) { return std::to_string(r.OGRNO.number()); }

}  // namespace

Status Results::add(const SON& result) {
  if (Status s = file_.begin_change(); !s) return s;
  Status s = file_.add(result);
  if (s) s = file_.journal_append(kEntryAdd, number_of(result), whole_record(result), {});
  return file_.end_change(s);
}

Status Results::add_evaluated(const SON& result) { return file_.add(result); }

Status Results::record_run(long long stored, long long already_stored, long long not_stored) {
  if (Status s = file_.begin_change(); !s) return s;
  const std::string content = "başladı " + run_started_ + "; bitti " + local_time_now() + "; kaydedilen " +
                              std::to_string(stored) + "; önceden kayıtlı " + std::to_string(already_stored) +
                              "; kaydedilemeyen " + std::to_string(not_stored);
  return file_.end_change(file_.journal_append(kEntryRun, {}, content, {}));
}

Status Results::fetch(std::string_view number, SON& found) {
  found.OGRNO = number;
  return file_.get(NOKEY, found);
}

Status Results::look_up(std::string_view number, SON& result) {
  SON found = result;
  const Status s = fetch(number, found);
  if (s) result = found;
  return s;
}

Status Results::correct(std::string_view number, const SON& now, std::string_view reason) {
  if (Status s = file_.begin_change(); !s) return s;
  SON before;
  Status s = fetch(number, before);
  if (s) s = file_.put(now);
  if (s) s = file_.journal_append(kEntryCorrect, number_of(before), changed_fields(before, now), reason);
  return file_.end_change(s);
}

Status Results::remove(std::string_view number, std::string_view reason) {
  if (Status s = file_.begin_change(); !s) return s;
  SON before;
  Status s = fetch(number, before);
  if (s) s = file_.remove();
  if (s) s = file_.journal_append(kEntryRemove, number_of(before), whole_record(before), reason);
  return file_.end_change(s);
}

Status Results::for_each(int key, const SON& from, const FieldSet& only, const Each& each, Reading reading) {
  return pass(key, from, &only, each, reading);
}

Status Results::for_each(int key, const SON& from, const Each& each) {
  return pass(key, from, nullptr, each, Reading::OneByOne);
}

Status Results::pass(int key, const SON& from, const FieldSet* only, const Each& each, Reading reading) {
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
