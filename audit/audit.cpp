#include "audit/audit.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <span>
#include <tuple>
#include <unordered_map>
#include <utility>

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

// The kept fields' bytes, one after the other: about a tenth of the whole
// record.
std::string pack(const SON& son) {
  static const std::size_t size = [] {
    std::size_t n = 0;
    for (const Field* f : kept_fields()) n += f->size;
    return n;
  }();
  std::string bytes;
  bytes.reserve(size);
  for (const Field* f : kept_fields()) bytes.append(reinterpret_cast<const char*>(&son) + f->offset, f->size);
  return bytes;
}

// Puts packed bytes back into their fields of `son`; its other fields are
// left as they were.
void unpack(std::string_view bytes, SON& son) {
  for (const Field* f : kept_fields()) {
    std::memcpy(reinterpret_cast<char*>(&son) + f->offset, bytes.data(), f->size);
    bytes.remove_prefix(f->size);
  }
}

// The applicant as the table has it now: what the check compares.
struct Now {
  bool active = false;
  bool stored = false;
  std::int32_t total = 0;
  std::string kept;  // the kept fields of the row as the evaluation would store it, packed
};

std::string name_of(const SON& son) {
  const std::string first = to_utf8(son.OGRADI.value());
  const std::string last = to_utf8(son.OGRSOY.value());
  return first + (first.empty() || last.empty() ? "" : " ") + last;
}

std::string answer_text(std::string_view answer) { return "\"" + to_utf8(rtrim(answer)) + "\""; }

class Check {
 public:
  Check(Report& out) : out_(out) { unrecognised_.fill(0); }

  Status read_table(database::Applicants& table) {
    Status st = table.select(kSelectAll);
    if (!st) return st;
    BRS brs;
    for (;;) {
      st = table.next(brs);
      if (st.is(Code::NoRecord)) break;
      if (!st) return st;
      ++out_.applicants;
      std::string_view number = table.number_as_read();
      if (number.empty()) number = brs.OGRNO.view();
      // A number the evaluation would not store is none of the check's.
      if (!database::student_number(number)) continue;
      brs.OGRNO.set_number(brs.OGRNO.number());
      auto [it, added] = table_.try_emplace(std::string(brs.OGRNO.view()));
      // Of two rows under one number an active one is what the evaluation reads.
      if (added || (!it->second.active && brs.HDUR == 1)) keep(brs, it->second);
    }
    return Status::ok();
  }

  Status read_results(store::Results& results) {
    SON from;
    const Status st = results.for_each(store::NOKEY, from, [&](const SON& son) {
      ++out_.results;
      result(son);
      return true;
    });
    if (!st && !st.is(Code::NoRecord)) return st;
    // The journal's word on each total changed by hand, read once the pass
    // over the results is over.
    for (const auto& [at, number] : hand_totals_) {
      if (const std::string entry = journal_entry(results, number); !entry.empty()) {
        out_.findings[at].what += " (" + entry + ")";
      }
    }
    return Status::ok();
  }

  void finish() {
    for (auto& [number, now] : table_) {
      if (!now.active || now.stored) continue;
      unpack(now.kept, scratch_);
      add(Kind::Changed, scratch_, "Etkin başvuru değerlendirilmemiş: sonucu kayıtlı değil", "",
          std::to_string(now.total));
      answers(scratch_);
      identity(scratch_);
    }
    for (auto& [tc, numbers] : identities_) {
      if (numbers.size() < 2) continue;
      for (const auto& [number, name] : numbers) {
        std::string others;
        for (const auto& other : numbers) {
          if (other.first != number) others += (others.empty() ? "" : ", ") + other.first;
        }
        out_.findings.push_back(
            {Kind::Identity, number, name, "Kimlik numarası başka öğrenci numarasında da var: " + others, tc, ""});
      }
    }
    std::sort(out_.findings.begin(), out_.findings.end(), [](const Finding& a, const Finding& b) {
      return std::tie(a.kind, a.number, a.what) < std::tie(b.kind, b.number, b.what);
    });
    for (std::size_t i = 0; i < kCriterionCount; ++i) {
      if (unrecognised_[i] > 0) out_.unrecognised.push_back({i, unrecognised_[i]});
    }
  }

 private:
  void keep(const BRS& brs, Now& now) {
    now.active = brs.HDUR == 1;
    now.total = evaluation::score(brs).value();
    copy_applicant_to_result(brs, scratch_);
    now.kept = pack(scratch_);
  }

  void add(Kind kind, const SON& son, std::string what, std::string stored, std::string current) {
    out_.findings.push_back(
        {kind, std::string(son.OGRNO.view()), name_of(son), std::move(what), std::move(stored), std::move(current)});
  }

  void identity(const SON& son) {
    const std::string tc = to_utf8(trim(son.TCKIMLIKNO.view()));
    if (!valid_identity_number(tc)) {
      add(Kind::Identity, son, tc.empty() ? "Kimlik numarası boş" : "Kimlik numarası geçerli değil", tc, "");
      return;
    }
    identities_[tc].emplace_back(std::string(son.OGRNO.view()), name_of(son));
  }

  // The answers that scored: their look-alikes are findings, the others that
  // are none of the recognised values are counted.
  void answers(const SON& son) {
    evaluation::walk_criteria(son, [&](const evaluation::ScoredCriterion& s) {
      if (trim(s.answer).empty() || evaluation::recognised(s.criterion, s.answer)) return;
      const std::string_view meant = evaluation::read_only_when_retyped(s.criterion, s.answer);
      if (meant.empty()) {
        ++unrecognised_[s.index];
        return;
      }
      add(Kind::Unreadable, son,
          std::string(s.criterion.field) + ": " + answer_text(s.answer) + " okunmuyor, \"" + std::string(meant) +
              "\" puan alır",
          answer_text(s.answer), "\"" + std::string(meant) + "\"");
    });
  }

  void result(const SON& son) {
    identity(son);
    answers(son);
    const std::int32_t recomputed = evaluation::walk_criteria(son, [](const auto&) {}).value();
    if (recomputed != son.TOPLAM) {
      std::string what = "Kayıtlı toplam, kayıtlı yanıtların toplamı değil";
      add(Kind::Total, son, std::move(what), std::to_string(son.TOPLAM), std::to_string(recomputed));
      hand_totals_.emplace_back(out_.findings.size() - 1, son.OGRNO.number());
    }
    const auto it = table_.find(std::string(son.OGRNO.view()));
    if (it == table_.end()) {
      add(Kind::Changed, son, "Başvuru tabloda yok", std::to_string(son.TOPLAM), "");
      return;
    }
    Now& now = it->second;
    now.stored = true;
    if (!now.active) {
      add(Kind::Changed, son, "Başvuru artık etkin değil", std::to_string(son.TOPLAM), std::to_string(now.total));
      return;
    }
    unpack(now.kept, scratch_);
    std::string fields;
    const auto& f = evaluation::criterion_fields<SON>();
    for (std::size_t i = 0; i < kCriterionCount; ++i) {
      if (rtrim(field_text(&son, *f[i])) != rtrim(field_text(&scratch_, *f[i]))) {
        fields += (fields.empty() ? "" : ", ") + std::string(f[i]->name);
      }
    }
    if (!fields.empty()) {
      add(Kind::Changed, son, "Yanıtlar değişmiş: " + fields, std::to_string(son.TOPLAM), std::to_string(now.total));
    }
  }

  Report& out_;
  std::unordered_map<std::string, Now> table_;
  SON scratch_;  // a row of the table, whole or unpacked
  // Valid identity numbers, each with its student numbers and names.
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> identities_;
  std::array<std::int64_t, kCriterionCount> unrecognised_{};
  // Findings of totals changed by hand, and their results' numbers.
  std::vector<std::pair<std::size_t, long long>> hand_totals_;
};

}  // namespace

std::string_view kind_name(Kind k) {
  switch (k) {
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

std::string journal_entry(store::Results& results, long long number) {
  std::string found;
  const Status st = results.journal(std::to_string(number), [&](const store::JournalEntry& e) {
    const bool sets_total =
        e.kind == store::kEntryAdd || (e.kind == store::kEntryCorrect && e.content.find("TOPLAM") != std::string::npos);
    if (!sets_total) return;
    found = e.kind + " " + e.time + " " + e.user + "@" + e.host + ": " + e.content;
    if (!e.reason.empty()) found += "; Gerekçe: " + e.reason;
  });
  return st ? found : std::string();
}

Status run_check(database::Applicants& table, store::Results& results, Report& out) {
  out = Report{};
  Check check(out);
  if (Status st = check.read_table(table); !st) return st;
  if (Status st = check.read_results(results); !st) return st;
  check.finish();
  return Status::ok();
}

}  // namespace burs::audit
