#include "audit/audit.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <future>
#include <iterator>
#include <mutex>
#include <span>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "database/secret.h"
#include "records/cp1254.h"
#include "records/fields.h"
#include "records/identity_number.h"
#include "records/layout.h"

namespace burs::audit {

namespace {

using evaluation::kCriterionCount;

// The fields of the result record that the check reads again once the
// table's pass is over: the number, the name, the identity number and the
// answers scored.
const std::vector<const Field*>& kept_fields() {
  static const std::vector<const Field*> fields = [] {
    const Layout& son = SON::layout();
    std::vector<const Field*> f{&son.field("OGRNO"), &son.field("OGRADI"), &son.field("OGRSOY"),
                                &son.field("TCKIMLIKNO")};
    const auto& criteria = evaluation::criterion_fields<SON>();
    f.insert(f.end(), criteria.begin(), criteria.end());
    return f;
  }();
  return fields;
}

// The kept fields' bytes appended to `to`, each without the run of blanks
// or NULs that pads it: one byte before each field gives how many bytes
// follow and, in its high bit, which of the two fills the rest. A field
// whose last byte is neither is kept whole. Most answers are a byte or
// two, so a row takes about a hundred bytes. The student number, the
// first kept field, is left out: its row is found by it.
void pack(const SON& son, std::string& to) {
  for (const Field* f : std::span(kept_fields()).subspan(1)) {
    const char* bytes = reinterpret_cast<const char*>(&son) + f->offset;
    std::size_t n = f->size;
    const char fill = bytes[n - 1];
    if (fill == ' ' || fill == '\0') {
      while (n > 0 && bytes[n - 1] == fill) --n;
    } else {
      n = f->size;
    }
    to.push_back(static_cast<char>(n | (fill == ' ' ? 0x80U : 0U)));
    to.append(bytes, n);
  }
}

// Puts bytes packed at `at` back into their fields of `son`, and `number`
// into its student number; its other fields are left as they were.
void unpack(const std::string& packed, std::size_t at, std::int64_t number, SON& son) {
  son.OGRNO.set_number(number);
  for (const Field* f : std::span(kept_fields()).subspan(1)) {
    const auto head = static_cast<unsigned char>(packed[at++]);
    const std::size_t n = head & 0x7FU;
    char* bytes = reinterpret_cast<char*>(&son) + f->offset;
    std::memcpy(bytes, packed.data() + at, n);
    std::memset(bytes + n, (head & 0x80U) != 0 ? ' ' : '\0', f->size - n);
    at += n;
  }
}

// A hash of the bytes that the comparison reads of a field, each field's
// length before it so that no two lists of texts give the same bytes.
class Hash {
 public:
  void add(std::string_view text) {
    const auto n = static_cast<std::uint32_t>(text.size());
    bytes_.append(reinterpret_cast<const char*>(&n), sizeof n);
    bytes_.append(text);
  }
  std::uint64_t value() const { return std::hash<std::string_view>{}(bytes_); }

 private:
  std::string bytes_;
};

// The identity number as the comparison reads it, hashed.
std::uint64_t identity_hash(const SON& son) {
  Hash h;
  h.add(trim(son.TCKIMLIKNO.view()));
  return h.value();
}

// The answers scored as the comparison reads them, hashed.
std::uint64_t answers_hash(const SON& son) {
  Hash h;
  for (const Field* f : evaluation::criterion_fields<SON>()) h.add(rtrim(field_text(&son, *f)));
  return h.value();
}

// The applicant as the table has it now: what the check compares. The
// row's own fields are packed elsewhere, at `kept`.
struct Now {
  std::size_t kept = 0;  // where the kept fields of the row, as the evaluation would store it, are packed
  std::int32_t total = 0;
  std::int32_t stored_total = 0;        // the stored result's, where stored
  std::int32_t first_active_total = 0;  // the total of the first active row under the number
  std::uint16_t active_rows = 0;        // rows under the number that are active
  bool active = false;
  bool stored = false;
};

// A stored result as the comparison needs it once both passes are over:
// its fields are read again from the file only where they differ from the
// table's row, or where there is no active row to compare them with.
struct Stored {
  std::int64_t number = 0;
  std::uint64_t identity = 0;  // identity_hash
  std::uint64_t answers = 0;   // answers_hash
  std::int32_t total = 0;
};

// A valid identity number and the student number it was seen under. The
// name that goes with it is the table's active row of that number, or else
// the stored result's: whichever was judged.
struct IdentitySeen {
  std::uint64_t identity = 0;
  std::int64_t number = 0;
  auto operator<=>(const IdentitySeen&) const = default;
};

// The rows of the table packed one after the other, in blocks of a
// megabyte so that the store never moves what it holds.
class Packed {
 public:
  // Where the row is kept, for get().
  std::size_t add(const SON& son) {
    static const std::size_t most = [] {
      std::size_t n = 0;
      for (const Field* f : kept_fields()) n += 1 + f->size;
      return n;
    }();
    if (blocks_.empty() || blocks_.back().size() + most > kBlock) {
      blocks_.emplace_back();
      blocks_.back().reserve(kBlock);
    }
    const std::size_t at = (blocks_.size() - 1) * kBlock + blocks_.back().size();
    pack(son, blocks_.back());
    return at;
  }
  void get(std::size_t at, std::int64_t number, SON& son) const {
    unpack(blocks_[at / kBlock], at % kBlock, number, son);
  }

 private:
  static constexpr std::size_t kBlock = std::size_t{1} << 20;
  std::vector<std::string> blocks_;
};

// A student number as the files write it: 11 digits.
std::string number_text(std::int64_t number) {
  char text[32];
  std::snprintf(text, sizeof text, "%011lld", static_cast<long long>(number));
  return text;
}

template <class Record>
std::string name_of(const Record& r) {
  const std::string first = to_utf8(r.OGRADI.value());
  const std::string last = to_utf8(r.OGRSOY.value());
  return first + (first.empty() || last.empty() ? "" : " ") + last;
}

std::string answer_text(std::string_view answer) { return '"' + to_utf8(rtrim(answer)) + '"'; }

// The fields the pass over the results reads: the kept ones and the total.
const store::FieldSet& result_fields() {
  static const store::FieldSet fields = [] {
    std::vector<std::string_view> names{"TOPLAM"};
    for (const Field* f : kept_fields()) names.push_back(f->name);
    return store::FieldSet(SON::layout(), names);
  }();
  return fields;
}

// What one pass finds in the records it reads by themselves: their identity
// numbers and their answers, and the findings of both.
struct Findings {
  std::vector<Finding> list;
  // Valid identity numbers, each with its student number.
  std::vector<IdentitySeen> identities;
  std::array<std::int64_t, kCriterionCount> unrecognised{};

  void add(Kind kind, const SON& son, std::string what, std::string stored, std::string current) {
    list.push_back(
        {kind, std::string(son.OGRNO.view()), name_of(son), std::move(what), std::move(stored), std::move(current)});
  }

  void identity(const SON& son) {
    const std::string tc = to_utf8(trim(son.TCKIMLIKNO.view()));
    if (!valid_identity_number(tc)) {
      add(Kind::Identity, son, tc.empty() ? "Kimlik numarası boş" : "Kimlik numarası geçerli değil", tc, "");
      return;
    }
    identities.push_back({std::stoull(tc), son.OGRNO.number()});
  }

  // The answers that scored: their look-alikes are findings, the others that
  // are none of the recognised values are counted.
  void answers(const SON& son) {
    evaluation::walk_criteria(son, [&](const evaluation::ScoredCriterion& s) {
      if (trim(s.answer).empty() || evaluation::recognised(s.criterion, s.answer)) return;
      const std::string_view meant = evaluation::read_only_when_retyped(s.criterion, s.answer);
      if (meant.empty()) {
        ++unrecognised[s.index];
        return;
      }
      add(Kind::Unreadable, son,
          std::string(s.criterion.field) + ": " + answer_text(s.answer) + " okunmuyor, \"" + std::string(meant) +
              "\" puan alır",
          answer_text(s.answer), "\"" + std::string(meant) + "\"");
    });
  }

  // The other's findings added to these.
  void take(Findings&& other) {
    std::move(other.list.begin(), other.list.end(), std::back_inserter(list));
    identities.insert(identities.end(), other.identities.begin(), other.identities.end());
    for (std::size_t i = 0; i < kCriterionCount; ++i) unrecognised[i] += other.unrecognised[i];
  }
};

// The pass over the results, on a thread of its own while the table is
// read: each result's identity number, answers and total judged, and what
// the comparison needs kept.
class ResultsPass {
 public:
  Status run(store::Results& results, Progress* progress) {
    // Room for every result at once: a vector that doubles would hold up to
    // three times as much while it moves.
    if (long long n = 0; results.count(n) && n > 0) stored.reserve(static_cast<std::size_t>(n));
    SON from;
    const Status st = results.for_each(store::NOKEY, from, result_fields(), [&](const SON& son) {
      result(son);
      if (progress) progress->results.store(static_cast<std::int64_t>(stored.size()), std::memory_order_relaxed);
      if (progress && progress->stopped && progress->stopped()) {
        was_stopped = true;
        return false;
      }
      return true;
    });
    if (was_stopped) return Status::error(Code::NotOpen, "");
    if (!st && !st.is(Code::NoRecord)) return st;
    // The journal's word on each total changed by hand.
    for (const auto& [at, number] : hand_totals_) {
      if (const std::string entry = journal_entry(results, number); !entry.empty()) {
        found.list[at].what += " (" + entry + ")";
      }
    }
    return Status::ok();
  }

  Findings found;
  std::vector<Stored> stored;  // in the order read
  bool was_stopped = false;

 private:
  // The identity number is judged once the table's row is known: the
  // table's own where the applicant is still active in it.
  void result(const SON& son) {
    found.answers(son);
    const std::int32_t recomputed = evaluation::walk_criteria(son, [](const auto&) {}).value();
    if (recomputed != son.TOPLAM) {
      found.add(Kind::Total, son, "Kayıtlı toplam, kayıtlı yanıtların toplamı değil", std::to_string(son.TOPLAM),
                std::to_string(recomputed));
      hand_totals_.emplace_back(found.list.size() - 1, son.OGRNO.number());
    }
    stored.push_back({son.OGRNO.number(), identity_hash(son), answers_hash(son), son.TOPLAM});
  }

  // Findings of totals changed by hand, and their results' numbers.
  std::vector<std::pair<std::size_t, long long>> hand_totals_;
};

// Rows handed from the thread that reads them to the one that judges them,
// a batch at a time; at most a few batches wait, so memory stays bounded.
template <class T>
class Handoff {
 public:
  void push(T item) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return waiting_.size() < kWaiting; });
    waiting_.push_back(std::move(item));
    ready_.notify_one();
  }
  void close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    ready_.notify_one();
  }
  // The next item; false once the handoff is closed and empty.
  bool pop(T& item) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return closed_ || !waiting_.empty(); });
    if (waiting_.empty()) return false;
    item = std::move(waiting_.front());
    waiting_.pop_front();
    room_.notify_one();
    return true;
  }

 private:
  static constexpr std::size_t kWaiting = 4;
  std::mutex mutex_;
  std::condition_variable ready_, room_;
  std::deque<T> waiting_;
  bool closed_ = false;
};

// Rows of the table in one batch.
constexpr std::size_t kBatch = 128;

// What is found for an active row that the evaluation leaves out.
constexpr std::string_view kInvalidNumber = "Öğrenci numarası geçersiz, değerlendirilmedi";

class Check {
 public:
  Check(Report& out) : out_(out) {}
  // Whether the table's pass ended at Progress::stopped.
  bool stopped() const { return stopped_; }

  // The rows are read on this thread and judged on another: reading them
  // through the driver is the pass's own cost, and the rest need not wait
  // for it.
  Status read_table(database::Applicants& table, const std::atomic<bool>& stop, Progress* progress) {
    Status st = table.select(kSelectAll);
    if (!st) return st;
    Handoff<std::vector<BRS>> rows;
    std::thread judge([&] {
      std::vector<BRS> batch;
      while (rows.pop(batch)) {
        for (const BRS& brs : batch) take(brs);
      }
    });
    std::vector<BRS> batch;
    for (;;) {
      if (stop) break;
      if (progress && progress->stopped && progress->stopped()) {
        stopped_ = true;
        break;
      }
      if (batch.size() == kBatch) rows.push(std::exchange(batch, {}));
      if (batch.capacity() < kBatch) batch.reserve(kBatch);
      BRS& brs = batch.emplace_back();
      st = table.next(brs);
      if (!st) {
        batch.pop_back();
        if (st.is(Code::NoRecord)) st = Status::ok();
        break;
      }
      ++out_.applicants;
      if (progress) progress->applicants.store(out_.applicants, std::memory_order_relaxed);
      std::string_view number = table.number_as_read();
      if (number.empty()) number = brs.OGRNO.view();
      // The evaluation leaves out an active row whose number it would not
      // store: named here, as the table has it, and judged no further.
      if (!database::student_number(number)) {
        if (brs.HDUR == 1) {
          const std::string as_read = to_utf8(trim(number));
          invalid_.push_back(
              {Kind::Number, as_read, name_of(brs), std::string(kInvalidNumber), "", "\"" + as_read + "\""});
        }
        batch.pop_back();
        continue;
      }
      brs.OGRNO.set_number(brs.OGRNO.number());
    }
    rows.push(std::move(batch));
    rows.close();
    judge.join();
    return st;
  }

  // Each stored result against the table's row of its number, then the
  // active applicants not stored judged by themselves, the numbers on more
  // than one active row, then the findings of both passes together, in
  // order. A stored result is read again from `results` where the finding
  // needs its fields; a failure of that read ends the check.
  Status finish(ResultsPass&& pass, store::Results& results) {
    out_.results = static_cast<std::int64_t>(pass.stored.size());
    Findings found = std::move(pass.found);
    SON stored;
    for (const Stored& s : pass.stored) {
      if (const Status st = compare(s, stored, found, results); !st) return st;
    }
    std::vector<Stored>().swap(pass.stored);  // what is found next needs the room more
    Findings waiting;
    for (auto& [number, now] : table_) {
      if (!now.active || now.stored) continue;
      packed_.get(now.kept, number, scratch_);
      waiting.add(Kind::Changed, scratch_, "Etkin başvuru değerlendirilmemiş: sonucu kayıtlı değil", "",
                  std::to_string(now.total));
      waiting.answers(scratch_);
      waiting.identity(scratch_);
    }
    found.take(std::move(waiting));
    std::sort(found.identities.begin(), found.identities.end());
    for (auto first = found.identities.begin(); first != found.identities.end();) {
      auto last = std::find_if(first, found.identities.end(),
                               [&](const IdentitySeen& i) { return i.identity != first->identity; });
      if (last - first >= 2) {
        const std::string tc = std::to_string(first->identity);
        for (auto i = first; i != last; ++i) {
          std::string others;
          for (auto other = first; other != last; ++other) {
            if (other->number != i->number) others += (others.empty() ? "" : ", ") + number_text(other->number);
          }
          std::string name;
          if (const Status st = name_judged(i->number, results, name); !st) return st;
          found.list.push_back({Kind::Identity, number_text(i->number), std::move(name),
                                "Kimlik numarası başka öğrenci numarasında da var: " + others, tc, ""});
        }
      }
      first = last;
    }
    for (auto& [number, now] : table_) {
      if (now.active_rows < 2) continue;
      packed_.get(now.kept, number, scratch_);
      found.add(Kind::Number, scratch_,
                "Öğrenci numarası " + std::to_string(now.active_rows) +
                    " etkin başvuruda var: yalnız birinin yanıtları değerlendirilir",
                now.stored ? std::to_string(now.stored_total) : "", totals_[number]);
    }
    std::move(invalid_.begin(), invalid_.end(), std::back_inserter(found.list));
    out_.findings = std::move(found.list);
    std::sort(out_.findings.begin(), out_.findings.end(), [](const Finding& a, const Finding& b) {
      return std::tie(a.kind, a.number, a.what, a.name) < std::tie(b.kind, b.number, b.what, b.name);
    });
    for (std::size_t i = 0; i < kCriterionCount; ++i) {
      if (found.unrecognised[i] > 0) out_.unrecognised.push_back({i, found.unrecognised[i]});
    }
    return Status::ok();
  }

 private:
  void take(const BRS& brs) {
    const std::int64_t number = brs.OGRNO.number();
    auto [it, added] = table_.try_emplace(number);
    Now& now = it->second;
    const bool active = brs.HDUR == 1;
    const std::int32_t total = active || added ? evaluation::score(brs).value() : 0;
    if (active) {
      // The totals of every active row are kept only for the rare number
      // on more than one.
      if (now.active_rows == 0) {
        now.first_active_total = total;
      } else if (now.active_rows == 1) {
        totals_[number] = std::to_string(now.first_active_total) + ", " + std::to_string(total);
      } else {
        totals_[number] += ", " + std::to_string(total);
      }
      ++now.active_rows;
    }
    // Of two rows under one number an active one is what the evaluation reads.
    if (added || (!now.active && active)) keep(brs, total, now);
  }

  void keep(const BRS& brs, std::int32_t total, Now& now) {
    now.active = brs.HDUR == 1;
    now.total = total;
    copy_applicant_to_result(brs, scratch_);
    now.kept = packed_.add(scratch_);
  }

  // The name of the record whose identity number was judged for `number`:
  // the table's active row, or else the stored result.
  Status name_judged(std::int64_t number, store::Results& results, std::string& name) {
    SON son;
    if (const auto it = table_.find(number); it != table_.end() && it->second.active) {
      packed_.get(it->second.kept, number, son);
    } else if (const Status st = results.look_up(number_text(number), son); !st) {
      return st;
    }
    name = name_of(son);
    return Status::ok();
  }

  Status compare(const Stored& s, SON& son, Findings& found, store::Results& results) {
    const std::string number = number_text(s.number);
    bool read = false;
    const auto read_stored = [&] {
      if (read) return Status::ok();
      read = true;
      return results.look_up(number, son);
    };
    const std::string total = std::to_string(s.total);
    const auto it = table_.find(s.number);
    if (it == table_.end() || !it->second.active) {
      if (const Status st = read_stored(); !st) return st;
      if (it == table_.end()) {
        found.add(Kind::Changed, son, "Başvuru tabloda yok", total, "");
      } else {
        it->second.stored = true;
        it->second.stored_total = s.total;
        found.add(Kind::Changed, son, "Başvuru artık etkin değil", total, std::to_string(it->second.total));
      }
      found.identity(son);
      return Status::ok();
    }
    Now& now = it->second;
    now.stored = true;
    now.stored_total = s.total;
    packed_.get(now.kept, s.number, scratch_);
    // The table's identity number is the one that counts now; a change
    // since the evaluation is a change of the application.
    found.identity(scratch_);
    if (s.identity != identity_hash(scratch_)) {
      if (const Status st = read_stored(); !st) return st;
      const std::string stored_tc = to_utf8(trim(son.TCKIMLIKNO.view()));
      const std::string table_tc = to_utf8(trim(scratch_.TCKIMLIKNO.view()));
      if (stored_tc != table_tc) found.add(Kind::Changed, son, "Kimlik numarası değişmiş", stored_tc, table_tc);
    }
    if (s.answers != answers_hash(scratch_)) {
      if (const Status st = read_stored(); !st) return st;
      std::string fields;
      const auto& f = evaluation::criterion_fields<SON>();
      for (std::size_t i = 0; i < kCriterionCount; ++i) {
        if (rtrim(field_text(&son, *f[i])) != rtrim(field_text(&scratch_, *f[i]))) {
          fields += (fields.empty() ? "" : ", ") + std::string(f[i]->name);
        }
      }
      if (!fields.empty())
        found.add(Kind::Changed, son, "Yanıtlar değişmiş: " + fields, total, std::to_string(now.total));
    }
    return Status::ok();
  }

  bool stopped_ = false;
  Report& out_;
  std::unordered_map<std::int64_t, Now> table_;
  Packed packed_;                                         // the kept fields of the rows in table_
  std::unordered_map<std::int64_t, std::string> totals_;  // of numbers on more than one active row
  std::vector<Finding> invalid_;  // the active rows of numbers not stored, found by the reading thread
  SON scratch_;                   // a row of the table, whole or unpacked
};

}  // namespace

std::string_view kind_name(Kind k) {
  switch (k) {
    case Kind::Number:
      return "ÖĞRENCİ NUMARASI";
    case Kind::Identity:
      return "KİMLİK";
    case Kind::Unreadable:
      return "OKUNMAYAN YANIT";
    case Kind::Changed:
      return "DEĞİŞEN BAŞVURU";
    case Kind::Total:
      return "ELLE TOPLAM";
  }
  return {};
}

std::array<std::int64_t, kKindCount> Report::counts() const {
  std::array<std::int64_t, kKindCount> c{};
  for (const Finding& f : findings) ++c[static_cast<std::size_t>(f.kind)];
  return c;
}

namespace {

// A whole number as the journal writes a total: digits, perhaps after a
// minus sign.
bool whole_number(std::string_view s) {
  if (!s.empty() && s.front() == '-') s.remove_prefix(1);
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// True when a DÜZELT's content ("NAME: old → new" per field, joined by
// "; ") holds the change of TOPLAM: a part that starts with the field's
// name and holds two whole numbers. A text field whose value merely reads
// like such a change is not taken for it.
bool changes_total(std::string_view content) {
  static constexpr std::string_view kName = "TOPLAM: ", kArrow = " → ", kJoin = "; ";
  for (;;) {
    const std::size_t end = content.find(kJoin);
    std::string_view part = content.substr(0, end);
    if (part.starts_with(kName)) {
      part.remove_prefix(kName.size());
      const std::size_t arrow = part.find(kArrow);
      if (arrow != std::string_view::npos && whole_number(part.substr(0, arrow)) &&
          whole_number(part.substr(arrow + kArrow.size())))
        return true;
    }
    if (end == std::string_view::npos) return false;
    content.remove_prefix(end + kJoin.size());
  }
}

}  // namespace

std::string journal_entry(store::Results& results, long long number) {
  std::string found;
  const Status st = results.journal(std::to_string(number), [&](const store::JournalEntry& e) {
    const bool sets_total = e.kind == store::kEntryAdd || (e.kind == store::kEntryCorrect && changes_total(e.content));
    if (!sets_total) return;
    // The entry's texts as the journal shows them: nothing in them can end
    // or reorder the finding's line.
    found = e.kind + " " + e.time + " " + store::visible_text(e.user) + "@" + store::visible_text(e.host) + ": " +
            store::visible_text(e.content);
    if (!e.reason.empty()) found += "; Gerekçe: " + store::visible_text(e.reason);
  });
  return st ? found : std::string();
}

Status run_check(database::Applicants& table, store::Results& results, Report& out,
                 const std::function<bool()>& open_results, Progress* progress) {
  out = Report{};
  Check check(out);
  // The two passes read two different databases: the results are read on a
  // thread of their own while the table's rows arrive.
  ResultsPass pass;
  std::atomic<bool> not_opened = false;
  std::future<Status> results_read = std::async(std::launch::async, [&] {
    if (open_results && !open_results()) {
      not_opened = true;
      return Status::error(Code::NotOpen, "");
    }
    return pass.run(results, progress);
  });
  const Status table_read = check.read_table(table, not_opened, progress);
  const Status results_status = results_read.get();
  if (!results_status) return results_status;
  if (!table_read) return table_read;
  if (check.stopped()) return Status::error(Code::NotOpen, "");
  return check.finish(std::move(pass), results);
}

Status check_program(Program& p, std::string& connection, Report& out, const std::function<bool()>& open_results,
                     Progress* progress) {
  database::Applicants& table = p.BURS();
  Status s = table.is_open() ? Status::ok() : table.open(rtrim(connection));
  database::wipe(connection);
  if (!s) return Status::error(s.code(), "BURS DOSYASI ACILAMADI...: " + s.text());
  s = run_check(table, p.SONUC, out, open_results, progress);
  table.close();
  if (!s && !s.is(Code::NotOpen)) return Status::error(s.code(), "Denetim yapılamadı: " + with_file(s));
  return s;
}

Status open_table_for_check(Program& p, std::string& connection, const std::function<bool(std::string_view)>& go_on) {
  database::Applicants& table = p.BURS();
  Status s = table.is_open() ? Status::ok() : table.open(rtrim(connection));
  database::wipe(connection);
  if (!s) return Status::error(s.code(), "BURS DOSYASI ACILAMADI...: " + s.text());
  if (!table.describe_table()) return Status::ok();
  const std::vector<std::string> columns = table.non_text_columns();
  if (columns.empty() || go_on(database::non_text_columns_warning(columns))) return Status::ok();
  table.close();
  return Status::error(Code::NotOpen, "");
}

}  // namespace burs::audit
