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

// The fields of the result record that the check reads: the number, the
// name, the identity number and the answers scored.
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

using Fields = std::span<const Field* const>;

// What a row of the table is packed with while it waits for the stored
// results: the kept fields but the student number, which is kept beside.
Fields row_fields() { return Fields(kept_fields()).subspan(1); }

// The first name and the surname: what is kept of each applicant judged,
// for the findings that name it once the whole table has been read.
Fields name_fields() { return Fields(kept_fields()).subspan(1, 2); }

// The bytes of `fields` appended to `to`, each without the run of blanks
// or NULs that pads it: one byte before each field gives how many bytes
// follow and, in its high bit, which of the two fills the rest. A field
// whose last byte is neither is kept whole. Most answers are a byte or two,
// so a row takes about a hundred bytes, a name about twenty.
void pack(const SON& son, Fields fields, std::string& to) {
  for (const Field* f : fields) {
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

// Puts the fields packed at `at` back into `son`, whose other fields are
// left as they were; where the bytes packed next begin.
std::size_t unpack(std::string_view packed, std::size_t at, Fields fields, SON& son) {
  for (const Field* f : fields) {
    const auto head = static_cast<unsigned char>(packed[at++]);
    const std::size_t n = head & 0x7FU;
    char* bytes = reinterpret_cast<char*>(&son) + f->offset;
    std::memcpy(bytes, packed.data() + at, n);
    std::memset(bytes + n, (head & 0x80U) != 0 ? ' ' : '\0', f->size - n);
    at += n;
  }
  return at;
}

// The most bytes that pack() appends for `fields`.
std::size_t packed_most(Fields fields) {
  std::size_t n = 0;
  for (const Field* f : fields) n += 1 + f->size;
  return n;
}

// Bytes appended one after the other in blocks of a megabyte, so that the
// store never moves what it holds: a string that doubled would hold up to
// three times as much while it moves.
class Blocks {
 public:
  // The block that `n` more bytes go to, and in `at` where they begin.
  std::string& room(std::size_t n, std::size_t& at) {
    if (blocks_.empty() || blocks_.back().size() + n > kBlock) {
      blocks_.emplace_back();
      blocks_.back().reserve(kBlock);
    }
    at = (blocks_.size() - 1) * kBlock + blocks_.back().size();
    return blocks_.back();
  }
  // The block that holds the bytes at `at`, and in `at` their place in it.
  const std::string& block(std::size_t& at) const {
    const std::string& b = blocks_[at / kBlock];
    at %= kBlock;
    return b;
  }
  std::vector<std::string>& all() { return blocks_; }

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

// The names of the applicants judged, each where add() said.
class Names {
 public:
  std::size_t add(const SON& son) {
    static const std::size_t most = packed_most(name_fields());
    std::size_t at = 0;
    pack(son, name_fields(), blocks_.room(most, at));
    return at;
  }
  std::string get(std::size_t at) const {
    const std::string& block = blocks_.block(at);
    SON son;
    unpack(block, at, name_fields(), son);
    return name_of(son);
  }

 private:
  Blocks blocks_;
};

// The rows of the table read before the stored results are known, each
// packed in the order read with its number, its total and whether it is
// active, to be judged in that order once the results are known.
class Waiting {
 public:
  void add(std::int64_t number, std::int32_t total, bool active, const SON& son) {
    static const std::size_t most = sizeof number + sizeof total + 1 + packed_most(row_fields());
    std::size_t at = 0;
    std::string& to = blocks_.room(most, at);
    to.append(reinterpret_cast<const char*>(&number), sizeof number);
    to.append(reinterpret_cast<const char*>(&total), sizeof total);
    to.push_back(active ? '\1' : '\0');
    pack(son, row_fields(), to);
  }
  bool empty() { return blocks_.all().empty(); }
  // Each row, unpacked into `son`, to `each` in the order added; each block
  // is given back once its rows have been judged, and the rows are gone.
  template <class Each>
  void take(SON& son, Each&& each) {
    for (std::string& block : blocks_.all()) {
      for (std::size_t at = 0; at < block.size();) {
        std::int64_t number = 0;
        std::int32_t total = 0;
        std::memcpy(&number, block.data() + at, sizeof number);
        at += sizeof number;
        std::memcpy(&total, block.data() + at, sizeof total);
        at += sizeof total;
        const bool active = block[at++] != '\0';
        at = unpack(block, at, row_fields(), son);
        son.OGRNO.set_number(number);
        each(number, total, active, son);
      }
      std::string().swap(block);
    }
    std::vector<std::string>().swap(blocks_.all());
  }

 private:
  Blocks blocks_;
};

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

// A stored result as the comparison needs it, and what the table's rows of
// its number have shown so far. Its fields are read again from the file
// only where they differ from the table's row, or where there is no active
// row to compare them with.
struct Stored {
  std::int64_t number = 0;
  std::uint64_t identity = 0;  // identity_hash
  std::uint64_t answers = 0;   // answers_hash
  std::int32_t total = 0;
  std::int32_t table_total = 0;  // of the row the evaluation reads: the first active one, or else the first
  std::uint32_t judged = 0;      // where the first active row is in Check's list of those judged
  std::uint32_t active_rows = 0;
  bool in_table = false;
};

// An active number of the table that has no stored result.
struct Unstored {
  std::uint32_t judged = 0;  // where its first active row is in Check's list of those judged
  std::int32_t total = 0;    // of that row
  std::uint32_t active_rows = 0;
};

// A record whose identity number was judged: the table's first active row
// of its number, or else the stored result.
struct Judged {
  std::uint64_t identity = 0;  // 0 where it is not valid
  std::int64_t number = 0;
  std::size_t name = 0;  // where Names keeps its name
};

// The fields the pass over the results reads: the kept ones and the total.
const store::FieldSet& result_fields() {
  static const store::FieldSet fields = [] {
    std::vector<std::string_view> names{"TOPLAM"};
    for (const Field* f : kept_fields()) names.push_back(f->name);
    return store::FieldSet(SON::layout(), names);
  }();
  return fields;
}

// What one pass finds in the records it reads by themselves: the findings
// of their identity numbers and their answers.
struct Findings {
  std::vector<Finding> list;
  std::array<std::int64_t, kCriterionCount> unrecognised{};

  void add(Kind kind, const SON& son, std::string what, std::string stored, std::string current) {
    list.push_back(
        {kind, std::string(son.OGRNO.view()), name_of(son), std::move(what), std::move(stored), std::move(current)});
  }

  // The identity number, where it is valid; 0, and a finding, where not.
  std::uint64_t identity(const SON& son) {
    const std::string tc = to_utf8(trim(son.TCKIMLIKNO.view()));
    if (!valid_identity_number(tc)) {
      add(Kind::Identity, son, tc.empty() ? "Kimlik numarası boş" : "Kimlik numarası geçerli değil", tc, "");
      return 0;
    }
    return std::stoull(tc);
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

// The table's rows against the stored results. A row is judged as soon as
// the results are known, and of it only what the findings at the end need
// is kept: of each first active row the identity number, the student number
// and the name. The rows that arrive before the results are known wait,
// packed, and are judged in their order once they are.
class Check {
 public:
  Check(Report& out, ResultsPass& pass, store::Results& results) : out_(out), pass_(pass), results_(results) {}
  // Whether the table's pass ended at Progress::stopped.
  bool stopped() const { return stopped_; }

  // On the results' thread, once their pass is over and before anything
  // else reads them: from then on the table's rows are judged against them.
  void results_known() {
    std::vector<Stored>& stored = pass_.stored;
    const auto by_number = [](const Stored& a, const Stored& b) { return a.number < b.number; };
    if (!std::is_sorted(stored.begin(), stored.end(), by_number)) std::sort(stored.begin(), stored.end(), by_number);
    // About one judged for each result: room for them all at once.
    judged_.reserve(stored.size() + stored.size() / 16);
    known_.store(true, std::memory_order_release);
  }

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
      if (stop || failed_) break;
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

  // Once both passes are over: the rows still waiting judged, the stored
  // results without an active row, the numbers on more than one active
  // row, the identity numbers under more than one number, then the
  // findings of both passes together, in order. A stored result is read
  // again from the file where a finding needs its fields; a failure of that
  // read ends the check.
  Status finish() {
    if (status_) judge_waiting();
    if (!status_) return status_;
    std::vector<Stored>& stored = pass_.stored;
    out_.results = static_cast<std::int64_t>(stored.size());
    Findings found = std::move(pass_.found);
    found.take(std::move(found_));
    SON son;
    for (const Stored& s : stored) {
      if (s.active_rows > 0) continue;
      if (const Status st = results_.look_up(number_text(s.number), son); !st) return st;
      const std::string total = std::to_string(s.total);
      if (!s.in_table) {
        found.add(Kind::Changed, son, "Başvuru tabloda yok", total, "");
      } else {
        found.add(Kind::Changed, son, "Başvuru artık etkin değil", total, std::to_string(s.table_total));
      }
      judged_.push_back({found.identity(son), s.number, names_.add(son)});
    }
    for (const Stored& s : stored) {
      if (s.active_rows >= 2) on_more_rows(found, s.number, s.judged, s.active_rows, std::to_string(s.total));
    }
    for (const auto& [number, u] : unstored_) {
      if (u.active_rows >= 2) on_more_rows(found, number, u.judged, u.active_rows, "");
    }
    std::vector<Stored>().swap(stored);  // what is found next needs the room more
    std::sort(judged_.begin(), judged_.end(), [](const Judged& a, const Judged& b) {
      return std::tie(a.identity, a.number) < std::tie(b.identity, b.number);
    });
    for (auto first = judged_.begin(); first != judged_.end();) {
      auto last = std::find_if(first, judged_.end(), [&](const Judged& j) { return j.identity != first->identity; });
      if (first->identity != 0 && last - first >= 2) {
        const std::string tc = std::to_string(first->identity);
        for (auto i = first; i != last; ++i) {
          std::string others;
          for (auto other = first; other != last; ++other) {
            if (other->number != i->number) others += (others.empty() ? "" : ", ") + number_text(other->number);
          }
          found.list.push_back({Kind::Identity, number_text(i->number), names_.get(i->name),
                                "Kimlik numarası başka öğrenci numarasında da var: " + others, tc, ""});
        }
      }
      first = last;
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
  // On the judging thread: a row of the table, judged now or kept to wait.
  void take(const BRS& brs) {
    if (!status_) return;
    const std::int64_t number = brs.OGRNO.number();
    const bool active = brs.HDUR == 1;
    const std::int32_t total = evaluation::score(brs).value();
    if (!known_.load(std::memory_order_acquire)) {
      copy_applicant_to_result(brs, scratch_);
      waiting_.add(number, total, active, scratch_);
      return;
    }
    judge_waiting();
    if (!status_) return;
    copy_applicant_to_result(brs, scratch_);
    judge(number, total, active, scratch_);
  }

  // The rows that waited for the results, judged in their order.
  void judge_waiting() {
    if (waiting_.empty()) return;
    waiting_.take(scratch_, [&](std::int64_t number, std::int32_t total, bool active, const SON& son) {
      if (status_) judge(number, total, active, son);
    });
  }

  // A row of the table (`son` its kept fields as the evaluation would store
  // them) against the stored result of its number. Of two rows under one
  // number the first active one is what the evaluation reads.
  void judge(std::int64_t number, std::int32_t total, bool active, const SON& son) {
    std::vector<Stored>& stored = pass_.stored;
    const auto it = std::lower_bound(stored.begin(), stored.end(), number,
                                     [](const Stored& s, std::int64_t n) { return s.number < n; });
    if (it == stored.end() || it->number != number) {
      if (active) unstored(number, total, son);
      return;
    }
    Stored& s = *it;
    if (!s.in_table) {
      s.in_table = true;
      s.table_total = total;
    }
    if (!active) return;
    if (++s.active_rows > 1) {
      another_active(number, s.active_rows, s.table_total, total);
      return;
    }
    s.table_total = total;
    s.judged = judge_identity(son);
    compare(s, son);
  }

  // An active row of a number without a stored result.
  void unstored(std::int64_t number, std::int32_t total, const SON& son) {
    auto [it, added] = unstored_.try_emplace(number);
    Unstored& u = it->second;
    if (!added) {
      another_active(number, ++u.active_rows, u.total, total);
      return;
    }
    u = {judge_identity(son), total, 1};
    found_.add(Kind::Changed, son, "Etkin başvuru değerlendirilmemiş: sonucu kayıtlı değil", "", std::to_string(total));
    found_.answers(son);
  }

  // The `rows`-th active row of a number, `total` its total: the totals of
  // every active row are kept only for the rare number on more than one.
  void another_active(std::int64_t number, std::uint32_t rows, std::int32_t first_total, std::int32_t total) {
    std::string& totals = totals_[number];
    if (rows == 2) totals = std::to_string(first_total);
    totals += ", " + std::to_string(total);
  }

  // The table's identity number is the one that counts now: judged, and
  // its record kept for the identity numbers under more than one number.
  std::uint32_t judge_identity(const SON& son) {
    judged_.push_back({found_.identity(son), son.OGRNO.number(), names_.add(son)});
    return static_cast<std::uint32_t>(judged_.size() - 1);
  }

  // The stored result against the table's first active row of its number;
  // a change of the identity number since the evaluation is a change of
  // the application.
  void compare(const Stored& s, const SON& son) {
    const bool identity = s.identity != identity_hash(son);
    const bool answers = s.answers != answers_hash(son);
    if (!identity && !answers) return;
    if (const Status st = results_.look_up(number_text(s.number), stored_); !st) {
      status_ = st;
      failed_ = true;
      return;
    }
    if (identity) {
      const std::string stored_tc = to_utf8(trim(stored_.TCKIMLIKNO.view()));
      const std::string table_tc = to_utf8(trim(son.TCKIMLIKNO.view()));
      if (stored_tc != table_tc) found_.add(Kind::Changed, stored_, "Kimlik numarası değişmiş", stored_tc, table_tc);
    }
    if (answers) {
      std::string fields;
      const auto& f = evaluation::criterion_fields<SON>();
      for (std::size_t i = 0; i < kCriterionCount; ++i) {
        if (rtrim(field_text(&stored_, *f[i])) != rtrim(field_text(&son, *f[i]))) {
          fields += (fields.empty() ? "" : ", ") + std::string(f[i]->name);
        }
      }
      if (!fields.empty()) {
        found_.add(Kind::Changed, stored_, "Yanıtlar değişmiş: " + fields, std::to_string(s.total),
                   std::to_string(s.table_total));
      }
    }
  }

  // The finding of a number on more than one active row, named as its
  // first active row.
  void on_more_rows(Findings& found, std::int64_t number, std::uint32_t judged, std::uint32_t rows,
                    std::string stored) {
    found.list.push_back(
        {Kind::Number, number_text(number), names_.get(judged_[judged].name),
         "Öğrenci numarası " + std::to_string(rows) + " etkin başvuruda var: yalnız birinin yanıtları değerlendirilir",
         std::move(stored), totals_[number]});
  }

  bool stopped_ = false;
  Report& out_;
  ResultsPass& pass_;
  store::Results& results_;
  std::atomic<bool> known_ = false;   // the stored results are read, and sorted by number
  std::atomic<bool> failed_ = false;  // a read of a stored result failed: the table's pass ends
  Status status_ = Status::ok();      // that read's, on the judging thread
  Waiting waiting_;                   // rows read before the results were known
  Findings found_;                    // of the table's rows
  std::vector<Judged> judged_;        // every record whose identity number was judged, in that order
  Names names_;                       // of those in judged_
  std::unordered_map<std::int64_t, Unstored> unstored_;
  std::unordered_map<std::int64_t, std::string> totals_;  // of numbers on more than one active row
  std::vector<Finding> invalid_;  // the active rows of numbers not stored, found by the reading thread
  SON scratch_;                   // a row of the table, whole or unpacked
  SON stored_;                    // a stored result read again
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
  // The two passes read two different databases: the results are read on a
  // thread of their own while the table's rows arrive.
  ResultsPass pass;
  Check check(out, pass, results);
  std::atomic<bool> not_opened = false;
  std::future<Status> results_read = std::async(std::launch::async, [&] {
    if (open_results && !open_results()) {
      not_opened = true;
      return Status::error(Code::NotOpen, "");
    }
    const Status st = pass.run(results, progress);
    if (st) check.results_known();
    return st;
  });
  const Status table_read = check.read_table(table, not_opened, progress);
  const Status results_status = results_read.get();
  if (!results_status) return results_status;
  if (!table_read) return table_read;
  if (check.stopped()) return Status::error(Code::NotOpen, "");
  return check.finish();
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

Status open_table_for_check(database::Applicants& table, std::string& connection,
                            const std::function<bool(std::string_view)>& go_on) {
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
