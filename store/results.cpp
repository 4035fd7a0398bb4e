#include "store/results.h"

#include <algorithm>
#include <climits>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "records/cp1254.h"
#include "records/fields.h"
#include "records/layout.h"

namespace burs::store {

Results::Results(Environment env) : file_(result_file_kind(), std::move(env)) { file_.set_name("Sonuc.tps"); }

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

// A refused add names the number already stored, so that a message says
// whose result stands in the way.
Status naming_number(const Status& s, const SON& r) {
  if (!s.is(Code::DuplicateKey)) return s;
  return Status::error(Code::DuplicateKey, s.text() + " (Öğrenci No " + std::string(r.OGRNO.view()) + ")", s.file());
}

// The content of a renumbering's entry, before the earlier number.
constexpr std::string_view kRenumberedFrom = "önceki numara ";

}  // namespace

Status Results::add(const SON& result) {
  // A change made by a person is on the disk, with its entry, before it is
  // said to be done.
  if (Status s = file_.begin_change(/*synced=*/true); !s) return s;
  Status s = naming_number(file_.add(result), result);
  if (s) s = file_.journal().append(kEntryAdd, number_of(result), whole_record(result), {});
  return file_.end_change(s);
}

Status Results::begin_batch(bool synced) {
  if (batch_.open) return Status::error(Code::Io, "Toplu kayıt zaten başladı", file_.shown_name());
  if (Status s = file_.begin_change(synced); !s) return s;
  batch_ = {};
  batch_.open = true;
  return Status::ok();
}

Status Results::add_evaluated(const SON& result) {
  // Outside a batch the add is bare: only an earlier program's results (and
  // tests standing for them) come so.
  if (!batch_.open) return naming_number(file_.add(result), result);
  if (batch_.undone)
    return Status::error(Code::Io, "Dosyaya yazılamadı: bu toplu kayıt geri alındı", file_.shown_name());
  const Status s = naming_number(file_.add(result), result);
  if (s) {
    const long long n = result.OGRNO.number();
    batch_.lowest = batch_.added == 0 ? n : std::min(batch_.lowest, n);
    batch_.highest = batch_.added == 0 ? n : std::max(batch_.highest, n);
    ++batch_.added;
  } else if (!s.is(Code::DuplicateKey) && !file_.in_change()) {
    // SQLite ended the whole transaction: the batch's earlier adds are gone.
    batch_.undone = true;
  }
  return s;
}

Status Results::end_batch(long long& undone) {
  undone = 0;
  if (!batch_.open) return Status::ok();
  const Batch b = batch_;
  batch_ = {};
  Status s = b.undone ? Status::error(Code::Io, "Dosyaya yazılamadı") : Status::ok();
  if (s && b.added > 0)
    s = file_.journal().append(kEntryRunPart, {},
                               "kaydedilen " + std::to_string(b.added) + "; numaralar " + std::to_string(b.lowest) +
                                   " ile " + std::to_string(b.highest) + " arası",
                               {});
  s = file_.end_change(s);
  if (s) return s;
  // Nothing of the batch is kept: its adds are said to be lost.
  undone = b.added;
  return Status::error(
      s.code(), s.text() + "; bu toplu kayıttaki " + std::to_string(b.added) + " sonuç geri alındı, kaydedilmedi",
      s.file().empty() ? file_.shown_name() : s.file());
}

Status Results::record_run(long long stored, long long already_stored, long long not_stored) {
  if (Status s = file_.begin_change(true); !s) return s;
  const std::string content = "başladı " + run_started_ + "; bitti " + file_.journal().time_now() + "; kaydedilen " +
                              std::to_string(stored) + "; önceden kayıtlı " + std::to_string(already_stored) +
                              "; kaydedilemeyen " + std::to_string(not_stored);
  return file_.end_change(file_.journal().append(kEntryRun, {}, content, {}));
}

Status Results::fetch(std::string_view number, SON& found) {
  found.OGRNO = number;
  return file_.get(NOKEY, found);
}

Status Results::look_up(std::string_view number, SON& result) {
  bool added_in_run = false;
  return look_up(number, result, added_in_run);
}

Status Results::look_up(std::string_view number, SON& result, bool& added_in_run) {
  SON found = result;
  const Status s = fetch(number, found);
  added_in_run = s && file_.fetched_place() > before_run_;
  if (s) result = found;
  return s;
}

void Results::run_started() {
  run_started_ = file_.journal().time_now();
  // Results are only added during the run: each one added comes after the
  // last one before it. A file that cannot say so counts none as the run's.
  if (!file_.is_open() || !file_.last_added(before_run_)) before_run_ = LLONG_MAX;
}

Status Results::correct(std::string_view number, const SON& now, std::string_view reason) {
  // A change made by a person is on the disk, with its entry, before it is
  // said to be done.
  if (Status s = file_.begin_change(/*synced=*/true); !s) return s;
  SON before;
  Status s = fetch(number, before);
  if (s) s = file_.put(now);
  if (s) s = file_.journal().append(kEntryCorrect, number_of(before), changed_fields(before, now), reason);
  // A new number finds the result's history through an entry of its own
  // that names the number before.
  if (s && number_of(before) != number_of(now))
    s = file_.journal().append(kEntryRenumber, number_of(now), std::string(kRenumberedFrom) + number_of(before),
                               reason);
  return file_.end_change(s);
}

Status Results::journal(std::string_view number, const std::function<void(const JournalEntry&)>& each) {
  if (number.empty()) return file_.journal().read(number, each);
  // The entries of `number` before `bound` (a seq), and through each
  // renumbering to it those of the number before, up to that renumbering.
  // A number read up to a bound has been read up to every lower one.
  std::map<std::string, long long> read_to;
  std::map<long long, JournalEntry> found;
  std::vector<std::pair<std::string, long long>> pending{{std::string(number), LLONG_MAX}};
  while (!pending.empty()) {
    auto [n, bound] = pending.back();
    pending.pop_back();
    if (auto it = read_to.find(n); it != read_to.end() && it->second >= bound) continue;
    read_to[n] = bound;
    if (Status s = file_.journal().read(n,
                                        [&](const JournalEntry& e) {
                                          if (e.seq >= bound) return;
                                          found.emplace(e.seq, e);
                                          const std::string_view c = e.content;
                                          if (e.kind == kEntryRenumber && c.starts_with(kRenumberedFrom)) {
                                            const std::string_view before = c.substr(kRenumberedFrom.size());
                                            if (!before.empty() && before.size() <= 11 &&
                                                before.find_first_not_of("0123456789") == std::string_view::npos)
                                              pending.emplace_back(std::string(before), e.seq);
                                          }
                                        });
        !s)
      return s;
  }
  for (const auto& [seq, e] : found) each(e);
  return Status::ok();
}

Status Results::remove(std::string_view number, std::string_view reason) {
  // A change made by a person is on the disk, with its entry, before it is
  // said to be done.
  if (Status s = file_.begin_change(/*synced=*/true); !s) return s;
  SON before;
  Status s = fetch(number, before);
  if (s) s = file_.remove();
  if (s) s = file_.journal().append(kEntryRemove, number_of(before), whole_record(before), reason);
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
