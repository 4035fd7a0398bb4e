#include "evaluation/scoring_rules.h"

#include <charconv>
#include <iterator>
#include <string>

#include "records/layout.h"
#include "records/turkish_case.h"
#include "state/program.h"
#include "ui/window.h"

namespace burs::evaluation {

namespace {

using namespace std::string_view_literals;

constexpr CodePoints kOzdur[] = {{"E", 100}};
constexpr CodePoints kDene[] = {{"E", 50}};
constexpr CodePoints kAyerlesim[] = {{"1", 0}, {"2", 0}, {"3", 20}};
constexpr CodePoints kKalyer[] = {{"1", 5}, {"2", 5}, {"3", 5}, {"4", 5}, {"5", 5}, {"6", 0}, {"7", 5}};
constexpr CodePoints kBabadur[] = {{"1", 0}, {"2", 50}, {"3", 30}, {"4", 20}, {"5", 50}};
constexpr CodePoints kAnnedur[] = {{"1", 0}, {"2", 40}, {"3", 30}};
constexpr CodePoints kAnnebaba[] = {{"01", 0}, {"02", 30}};
constexpr CodePoints kAengel[] = {{"E", 10}};
constexpr CodePoints kEducation[] = {{"01", 30}, {"02", 20}, {"03", 15}, {"04", 10}, {"05", 5}};
constexpr CodePoints kEv[] = {{"E", 10}};
constexpr CodePoints kGm[] = {{"3", 20}};
constexpr CodePoints kEvdeg[] = {{"01", 10}, {"02", 9}, {"03", 8}, {"04", 7}, {"05", 6}, {"06", 5}, {"07", 1}};
constexpr CodePoints kSosguv[] = {{"01", 10}, {"02", 10}, {"03", 20}, {"04", 35}, {"05", 15}, {"06", 50}};
constexpr CodePoints kKardes[] = {{"02", 3},  {"03", 4},  {"04", 6},  {"05", 8},  {"06", 10}, {"07", 10},
                                  {"08", 15}, {"09", 20}, {"10", 20}, {"11", 20}, {"12", 20}};
constexpr CodePoints kKira[] = {{"01", 0}, {"1", 0},  {"02", 2}, {"2", 2},  {"03", 4}, {"3", 4},  {"04", 6},
                                {"05", 6}, {"06", 6}, {"07", 6}, {"08", 6}, {"09", 6}, {"4", 6},  {"5", 6},
                                {"6", 6},  {"7", 6},  {"8", 6},  {"9", 6},  {"10", 6}, {"11", 6}, {"12", 6},
                                {"13", 6}, {"14", 6}, {"15", 6}, {"16", 6}};
constexpr CodePoints kMarried[] = {{"02", 5}};
constexpr CodePoints kNoJob[] = {{"HAYIR", 10}};
constexpr CodePoints kGelir[] = {{"01", 100}, {"02", 80}, {"03", 60}, {"04", 50}, {"05", 40},
                                 {"06", 35},  {"07", 30}, {"08", 20}, {"09", 10}};
constexpr CodePoints kOne10[] = {{"1", 10}};
constexpr CodePoints kOne5[] = {{"1", 5}};
constexpr CodePoints kOne8[] = {{"1", 8}};
constexpr CodePoints kOne15[] = {{"1", 15}};
constexpr CodePoints kOne20[] = {{"1", 20}};
constexpr CodePoints kOne2[] = {{"1", 2}};
constexpr CodePoints kAylik[] = {{"01", 35}, {"02", 30}, {"03", 25}, {"04", 20}, {"05", 15}, {"06", 10}, {"07", 5}};

// The two occupation tables agree except for "29", "30" and "31".
constexpr CodePoints kFatherOccupation[] = {{"04", 2},  {"16", 2},  {"17", 2},  {"05", 5},  {"08", 5},  {"20", 10},
                                            {"09", 15}, {"11", 15}, {"12", 15}, {"15", 15}, {"26", 15}, {"10", 30},
                                            {"18", 30}, {"21", 30}, {"23", 30}, {"24", 30}, {"29", 30}, {"22", 35},
                                            {"25", 40}, {"27", 45}, {"19", 50}, {"28", 50}, {"30", 50}};
constexpr CodePoints kMotherOccupation[] = {{"04", 2},  {"16", 2},  {"17", 2},  {"05", 5},  {"08", 5},  {"20", 10},
                                            {"09", 15}, {"11", 15}, {"12", 15}, {"15", 15}, {"26", 15}, {"10", 30},
                                            {"18", 30}, {"21", 30}, {"23", 30}, {"24", 30}, {"30", 30}, {"22", 35},
                                            {"25", 40}, {"27", 45}, {"19", 50}, {"28", 50}, {"29", 50}, {"31", 50}};

constexpr Criterion C(std::string_view field, std::string_view label, std::span<const CodePoints> codes) {
  return {field, label, Lookup::Codes, codes};
}

constexpr Criterion kCriteria[] = {
    C("OZDUR", "BRS:OZDUR", kOzdur),
    C("DENE", "BRS:DENE", kDene),
    C("AYERLESIM", "BRS:AYERLESIM", kAyerlesim),
    C("KALYER", "BRS:KALYER", kKalyer),
    C("BABADUR", "BRS:BABADUR", kBabadur),
    C("ANNEDUR", "BRS:ANNEDUR", kAnnedur),
    C("ANNEBABA", "BRS:ANNEBABA", kAnnebaba),
    C("AENGEL", "BRS:AENGEL", kAengel),
    C("BABAEGT", "BRS:BABAEGT", kEducation),
    {"BABAMESLEK", "brs:BabaMESLEK", Lookup::FatherOccupation, {}},
    C("ANNEEGT", "brs:anneegt", kEducation),
    {"ANNEMESLEK", "brs:ANNEMESLEK", Lookup::MotherOccupation, {}},
    C("EV", "BRS:EV", kEv),
    C("GM", "BRS:GM", kGm),
    C("EVDEG", "BRS:EVDEG", kEvdeg),
    C("SOSGUV", "BRS:SOSGUV", kSosguv),
    C("KARDES", "BRS:KARDES", kKardes),
    C("KIRA", "BRS:KIRA", kKira),
    C("K1MED", "BRS:K1MED", kMarried),
    C("K2MED", "BRS:K2MED", kMarried),
    C("K3MED", "BRS:K3MED", kMarried),
    C("K4MED", "BRS:K4MED", kMarried),
    C("K1IS", "BRS:K1IS", kNoJob),
    C("K2IS", "BRS:K2IS", kNoJob),
    C("K3IS", "BRS:K3IS", kNoJob),
    C("K4IS", "BRS:K4IS", kNoJob),
    C("GELIR", "BRS:GELIR", kGelir),
    C("GEL3", "BRS:GEL3", kOne10),
    C("GEL4", "BRS:GEL4", kOne10),
    C("PARA1", "BRS:PARA1", kOne5),
    C("PARA2", "BRS:PARA2", kOne5),
    C("PARA3", "BRS:PARA3", kOne8),
    C("PARA4", "BRS:PARA4", kOne10),
    C("PARA8", "BRS:PARA8", kOne15),
    C("PARA9", "BRS:PARA9", kOne20),
    C("PARA10", "BRS:PARA10", kOne2),
    C("AYLIK", "BRS:AYLIK", kAylik),
};
static_assert(std::size(kCriteria) == kCriterionCount);

template <class R>
std::array<const Field*, kCriterionCount> resolve_fields() {
  std::array<const Field*, kCriterionCount> f{};
  for (std::size_t i = 0; i < kCriterionCount; ++i) f[i] = &R::layout().field(kCriteria[i].field);
  return f;
}

template <bool kShow>
RunningTotal score_impl(const BRS& brs, Globals* glo, ui::Window* window) {
  if constexpr (kShow) ++glo->I;
  const RunningTotal total = walk_criteria(brs, [&](const ScoredCriterion& s) {
    if constexpr (kShow) {
      char buf[40];
      char* end = std::to_chars(buf, std::end(buf), s.points).ptr;
      *end++ = '/';
      const std::string_view t = s.total.text();
      end = std::copy(t.begin(), t.end(), end);
      window->set_zone(1, s.criterion.label);
      window->set_zone(2, std::string_view(buf, static_cast<std::size_t>(end - buf)));
      window->redraw();
    }
  });
  if constexpr (kShow) {
    char buf[24];
    char* end = std::to_chars(buf, std::end(buf), glo->I).ptr;
    window->set_zone(1, "TOPLAM");
    window->set_zone(2, std::string_view(buf, static_cast<std::size_t>(end - buf)));
    window->set_zone(3, total.text());
    window->redraw();
  }
  return total;
}

}  // namespace

std::span<const Criterion> criteria() { return kCriteria; }

template <class R>
const std::array<const Field*, kCriterionCount>& criterion_fields() {
  static const std::array<const Field*, kCriterionCount> fields = resolve_fields<R>();
  return fields;
}
template const std::array<const Field*, kCriterionCount>& criterion_fields<BRS>();
template const std::array<const Field*, kCriterionCount>& criterion_fields<SON>();
std::span<const CodePoints> father_occupation_points() { return kFatherOccupation; }
std::span<const CodePoints> mother_occupation_points() { return kMotherOccupation; }

std::int16_t points_for(std::span<const CodePoints> codes, std::string_view answer) {
  // The codes of the tables carry no trailing spaces.
  answer = rtrim(answer);
  for (const CodePoints& cp : codes) {
    if (cp.code == answer) return cp.points;
  }
  return 0;
}

std::span<const CodePoints> codes_of(const Criterion& c) {
  switch (c.lookup) {
    case Lookup::FatherOccupation:
      return kFatherOccupation;
    case Lookup::MotherOccupation:
      return kMotherOccupation;
    case Lookup::Codes:
      break;
  }
  return c.codes;
}

std::int16_t points_for(const Criterion& c, std::string_view answer) { return points_for(codes_of(c), answer); }

bool recognised(const Criterion& c, std::string_view answer) {
  answer = rtrim(answer);
  for (const CodePoints& cp : codes_of(c)) {
    if (cp.code == answer) return true;
  }
  return false;
}

std::string_view read_only_when_retyped(const Criterion& c, std::string_view answer) {
  if (recognised(c, answer)) return {};
  const std::string folded = turkish_lower(trim(answer));
  if (folded.empty()) return {};
  for (const CodePoints& cp : codes_of(c)) {
    if (turkish_lower(cp.code) == folded) return cp.code;
  }
  return {};
}

std::string_view RunningTotal::digits() const { return rtrim(text()); }

void RunningTotal::set(std::int32_t v) {
  value_ = v;
  text_.fill(' ');
  char buf[24];
  char* end = std::to_chars(buf, std::end(buf), v).ptr;
  const auto n = std::min<std::size_t>(static_cast<std::size_t>(end - buf), text_.size());
  std::copy(buf, buf + n, text_.begin());
}

RunningTotal score(const BRS& brs) { return score_impl<false>(brs, nullptr, nullptr); }

RunningTotal score(const BRS& brs, Globals& glo, ui::Window& window) { return score_impl<true>(brs, &glo, &window); }

}  // namespace burs::evaluation
