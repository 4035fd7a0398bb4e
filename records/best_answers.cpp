#include "records/best_answers.h"

namespace burs {

std::span<const Answer> best_answers() {
  static constexpr Answer answers[] = {
      {"OZDUR", "E"},    {"DENE", "E"},        {"AYERLESIM", "3"}, {"KALYER", "1"},   {"BABADUR", "2"},
      {"ANNEDUR", "2"},  {"ANNEBABA", "02"},   {"AENGEL", "E"},    {"BABAEGT", "01"}, {"BABAMESLEK", "19"},
      {"ANNEEGT", "01"}, {"ANNEMESLEK", "19"}, {"EV", "E"},        {"GM", "3"},       {"EVDEG", "01"},
      {"SOSGUV", "06"},  {"KARDES", "09"},     {"KIRA", "4"},      {"K1MED", "02"},   {"K2MED", "02"},
      {"K3MED", "02"},   {"K4MED", "02"},      {"K1IS", "HAYIR"},  {"K2IS", "HAYIR"}, {"K3IS", "HAYIR"},
      {"K4IS", "HAYIR"}, {"GELIR", "01"},      {"GEL3", "1"},      {"GEL4", "1"},     {"PARA1", "1"},
      {"PARA2", "1"},    {"PARA3", "1"},       {"PARA4", "1"},     {"PARA8", "1"},    {"PARA9", "1"},
      {"PARA10", "1"},   {"AYLIK", "01"}};
  return answers;
}

void set_best_answers(BRS& applicant) {
  for (const Answer& a : best_answers()) set_field_text(&applicant, BRS::layout().field(a.field), a.code);
}

}  // namespace burs
