#include "store/results.h"

#include <algorithm>
#include <climits>
#include <map>
#include <string_view>
#include <vector>

#include "records/cp1254.h"
#include "records/fields.h"
#include "records/layout.h"

namespace burs::store {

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

Status Results::fetch_as_read(const SON& as_read, SON& before) {
  if (Status s = fetch(as_read.OGRNO.view(), before); !s) return s;
  // What somebody else changed since the read is named, so that the user
  // sees what writing over it would have lost.
  const std::string since = changed_fields(as_read, before);
  if (since.empty()) return Status::ok();
  return Status::error(Code::Changed,
                       "Sonuç siz okuduktan sonra değiştirildi: " + since + " (Öğrenci No " +
                           std::string(as_read.OGRNO.view()) + "); sonucu yeniden okuyup değişikliği yeniden yapın",
                       where());
}

Status Results::add(const SON& result) {
  // A change made by a person is on the disk, with its entry, before it is
  // said to be done.
  if (Status s = begin_change(/*synced=*/true); !s) return s;
  Status s = naming_number(insert(result), result);
  if (s) s = append_entry(kEntryAdd, number_of(result), whole_record(result), {});
  return end_change(s);
}

Status Results::begin_batch(bool synced) {
  if (batch_.open) return Status::error(Code::Io, "Toplu kayıt zaten başladı", where());
  if (Status s = begin_change(synced); !s) return s;
  batch_ = {};
  batch_.open = true;
  return Status::ok();
}

Status Results::add_evaluated(const SON& result) {
  // Outside a batch the add is bare: only an earlier program's results (and
  // tests standing for them) come so.
  if (!batch_.open) return naming_number(insert(result), result);
  if (batch_.undone) return Status::error(Code::Io, "Dosyaya yazılamadı: bu toplu kayıt geri alındı", where());
  const Status s = naming_number(insert(result), result);
  if (s) {
    const long long n = result.OGRNO.number();
    batch_.lowest = batch_.added == 0 ? n : std::min(batch_.lowest, n);
    batch_.highest = batch_.added == 0 ? n : std::max(batch_.highest, n);
    ++batch_.added;
  } else if (!s.is(Code::DuplicateKey) && !in_change()) {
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
    s = append_entry(kEntryRunPart, {},
                     "kaydedilen " + std::to_string(b.added) + "; numaralar " + std::to_string(b.lowest) + " ile " +
                         std::to_string(b.highest) + " arası",
                     {});
  s = end_change(s);
  if (s) return s;
  // Nothing of the batch is kept: its adds are said to be lost.
  undone = b.added;
  return Status::error(
      s.code(), s.text() + "; bu toplu kayıttaki " + std::to_string(b.added) + " sonuç geri alındı, kaydedilmedi",
      s.file().empty() ? where() : s.file());
}

Status Results::record_run(long long stored, long long already_stored, long long not_stored) {
  if (Status s = begin_change(true); !s) return s;
  const std::string content = "başladı " + run_started_ + "; bitti " + time_now() + "; kaydedilen " +
                              std::to_string(stored) + "; önceden kayıtlı " + std::to_string(already_stored) +
                              "; kaydedilemeyen " + std::to_string(not_stored);
  return end_change(append_entry(kEntryRun, {}, content, {}));
}

Status Results::look_up(std::string_view number, SON& result) {
  bool added_in_run = false;
  return look_up(number, result, added_in_run);
}

Status Results::look_up(std::string_view number, SON& result, bool& added_in_run) {
  SON found = result;
  const Status s = fetch(number, found);
  added_in_run = s && fetched_in_run();
  if (s) result = found;
  return s;
}

void Results::run_started() {
  run_started_ = time_now();
  mark_run_start();
}

Status Results::correct(const SON& as_read, const SON& now, std::string_view reason) {
  // A change made by a person is on the disk, with its entry, before it is
  // said to be done.
  if (Status s = begin_change(/*synced=*/true); !s) return s;
  SON before;
  Status s = fetch_as_read(as_read, before);
  if (s) s = replace(now);
  if (s) s = append_entry(kEntryCorrect, number_of(before), changed_fields(before, now), reason);
  // A new number finds the result's history through an entry of its own
  // that names the number before.
  if (s && number_of(before) != number_of(now))
    s = append_entry(kEntryRenumber, number_of(now), std::string(kRenumberedFrom) + number_of(before), reason);
  return end_change(s);
}

Status Results::correct(std::string_view number, const SON& now, std::string_view reason) {
  SON as_read;
  if (Status s = look_up(number, as_read); !s) return s;
  return correct(as_read, now, reason);
}

Status Results::journal(std::string_view number, const std::function<void(const JournalEntry&)>& each) {
  if (number.empty()) return read_entries(number, each);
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
    if (Status s = read_entries(n,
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

Status Results::remove(const SON& as_read, std::string_view reason) {
  // A change made by a person is on the disk, with its entry, before it is
  // said to be done.
  if (Status s = begin_change(/*synced=*/true); !s) return s;
  SON before;
  Status s = fetch_as_read(as_read, before);
  if (s) s = erase();
  if (s) s = append_entry(kEntryRemove, number_of(before), whole_record(before), reason);
  return end_change(s);
}

Status Results::remove(std::string_view number, std::string_view reason) {
  SON as_read;
  if (Status s = look_up(number, as_read); !s) return s;
  return remove(as_read, reason);
}

}  // namespace burs::store
