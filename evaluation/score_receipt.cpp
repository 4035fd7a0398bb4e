#include "evaluation/score_receipt.h"

#include <array>
#include <cstdlib>

#include "evaluation/scoring_rules.h"
#include "records/answer_codes.h"
#include "records/cp1254.h"
#include "records/layout.h"
#include "records/report_records.h"
#include "store/journal.h"

namespace burs::evaluation {

namespace {

// What the receipt adds to a criterion: a name where the full listing has no
// column for the field, and the code table that has words for its answers.
struct Face {
  std::string_view field;
  std::string_view name;
  const CodeTable& (*words)();
};

constexpr Face kFaces[] = {
    {"AYERLESIM", {}, settlement_codes},      {"KALYER", {}, stay_codes},
    {"BABADUR", "Baba Durumu", father_codes}, {"ANNEDUR", "Anne Durumu", mother_codes},
    {"ANNEBABA", {}, together_codes},         {"GELIR", {}, income_codes},
};

struct Resolved {
  std::string_view name;
  const CodeTable* words = nullptr;
};

const std::array<Resolved, kCriterionCount>& resolved() {
  static const std::array<Resolved, kCriterionCount> r = [] {
    std::array<Resolved, kCriterionCount> out{};
    const Layout& rpt = RPT::layout();
    for (std::size_t i = 0; i < kCriterionCount; ++i) {
      const std::string_view field = criteria()[i].field;
      if (const int at = rpt.index_of(field); at >= 0) out[i].name = rpt.fields[static_cast<std::size_t>(at)].title;
      for (const Face& f : kFaces) {
        if (f.field != field) continue;
        if (!f.name.empty()) out[i].name = f.name;
        out[i].words = &f.words();
      }
    }
    return out;
  }();
  return r;
}

// A code matches a table entry only as the whole field: "1 " is not "01".
std::string_view whole_field(const SON& son, const Field& f, std::string_view answer) {
  if (f.kind != Kind::Text) return answer;
  return {reinterpret_cast<const char*>(&son) + f.offset, f.size};
}

// The texts of the father and of the parents together or apart begin with
// the space that joins them to the mother's text.
std::string words_of(const std::string& cp1254) {
  std::string_view s = cp1254;
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return to_utf8(s);
}

}  // namespace

std::string retyped_note(const Criterion& c, std::string_view answer) {
  const std::string_view meant = read_only_when_retyped(c, answer);
  if (meant.empty()) return {};
  return '"' + to_utf8(rtrim(answer)) + "\" okunmaz; \"" + std::string(meant) + "\" puan alır";
}

std::string_view criterion_name(std::size_t index) { return resolved().at(index).name; }

Receipt score_receipt(const SON& son) {
  Receipt r;
  r.number = std::string(son.OGRNO.view());
  r.first_name = to_utf8(son.OGRADI.value());
  r.surname = to_utf8(son.OGRSOY.value());
  r.unit = to_utf8(son.BIRADI.value());
  r.department = to_utf8(son.BOLADI.value());
  r.stored_total = son.TOPLAM;
  r.lines.reserve(kCriterionCount);
  const auto& faces = resolved();
  const RunningTotal total = walk_criteria(son, [&](const ScoredCriterion& s) {
    ReceiptLine line;
    line.number = static_cast<int>(s.index) + 1;
    line.name = std::string(faces[s.index].name);
    line.answer = to_utf8(s.answer);
    if (const CodeTable* words = faces[s.index].words) {
      if (const std::string* text = words->text_of(whole_field(son, s.field, s.answer))) line.text = words_of(*text);
    }
    // An answer that scored nothing only for the way it was typed says so.
    if (s.points == 0 && line.text.empty()) line.text = retyped_note(s.criterion, s.answer);
    line.points = s.points;
    line.total = s.total.value();
    r.lines.push_back(std::move(line));
  });
  r.total = total.value();
  return r;
}

std::string total_difference_text(const Receipt& r) {
  if (!r.total_differs()) return {};
  const long long d = static_cast<long long>(r.stored_total) - r.total;
  return "Kayıtlı toplam, yanıtlardan yeniden hesaplanan toplamdan " + std::to_string(std::llabs(d)) + " puan " +
         (d > 0 ? "fazla" : "eksik") + ": toplam elle girilmiş ya da değiştirilmiş.";
}

std::vector<HeadingLine> receipt_heading(const Receipt& r) {
  std::vector<HeadingLine> h = {
      {"Öğrenci No", r.number},
      {"Adı Soyadı", r.first_name + (r.first_name.empty() || r.surname.empty() ? "" : " ") + r.surname},
      {"Birimi", r.unit},
      {"Bölümü", r.department},
  };
  if (r.total_differs()) {
    h.push_back({"Kayıtlı Toplam", std::to_string(r.stored_total)});
    h.push_back({"Hesaplanan Toplam", std::to_string(r.total)});
  } else {
    h.push_back({"Toplam", std::to_string(r.stored_total)});
  }
  return h;
}

Status look_up_receipt(store::Results& results, std::string_view number, Receipt& out) {
  SON son;
  son.OGRNO = number;
  const Status s = results.look_up(son.OGRNO.view(), son);
  if (s.is(Code::RecordNotFound)) {
    return Status::error(Code::RecordNotFound,
                         std::string(son.OGRNO.view()) + " numaralı öğrencinin sonucu kayıtlı değil");
  }
  if (!s) return s;
  out = score_receipt(son);
  return results.journal(std::to_string(son.OGRNO.number()), [&](const auto& e) {
    using store::visible_text;
    out.history.push_back({visible_text(e.time), visible_text(e.kind),
                           visible_text(e.user + "@" + e.host + " (" + e.program + ")"), visible_text(e.content),
                           visible_text(e.reason)});
  });
}

}  // namespace burs::evaluation
