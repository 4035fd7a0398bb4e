#include "evaluation/scoring_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "records/best_answers.h"
#include "records/cp1254.h"
#include "records/layout.h"
#include "state/program.h"
#include "support/recorder.h"

namespace burs::evaluation {
namespace {

BRS with(std::initializer_list<std::pair<const char*, const char*>> answers) {
  BRS b;
  for (const auto& [field, value] : answers) set_field_text(&b, BRS::layout().field(field), value);
  return b;
}

struct Case {
  const char* field;
  const char* answer;
  int points;
};

// One answer per row, every other field blank: the total is that criterion's points.
TEST(ScoringRules, PointsPerAnswer) {
  const std::vector<Case> cases = {
      // Yes/no answers: case counts.
      {"OZDUR", "E", 100},
      {"OZDUR", "e", 0},
      {"OZDUR", "H", 0},
      {"DENE", "E", 50},
      {"AENGEL", "E", 10},
      {"EV", "E", 10},
      {"GM", "3", 20},
      {"GM", "2", 0},
      // One-character codes.
      {"AYERLESIM", "3", 20},
      {"AYERLESIM", "2", 0},
      {"KALYER", "6", 0},
      {"KALYER", "7", 5},
      {"KALYER", "8", 0},
      {"BABADUR", "2", 50},
      {"BABADUR", "5", 50},
      {"BABADUR", "4", 20},
      {"ANNEDUR", "2", 40},
      {"ANNEDUR", "3", 30},
      {"ANNEDUR", "4", 0},
      // Two-character codes: a leading space or a missing zero never matches.
      {"ANNEBABA", "02", 30},
      {"ANNEBABA", "2", 0},
      {"BABAEGT", "01", 30},
      {"BABAEGT", "05", 5},
      {"ANNEEGT", "03", 15},
      {"ANNEEGT", " 3", 0},
      {"SOSGUV", "06", 50},
      {"SOSGUV", "04", 35},
      {"KARDES", "01", 0},
      {"KARDES", "02", 3},
      {"KARDES", "12", 20},
      {"KARDES", "13", 0},
      {"GELIR", "01", 100},
      {"GELIR", "09", 10},
      {"GELIR", "10", 0},
      {"GELIR", "1 ", 0},
      {"AYLIK", "01", 35},
      {"AYLIK", "07", 5},
      {"AYLIK", "08", 0},
      // NUL-terminated answers: compared up to the NUL, trailing spaces ignored.
      {"EVDEG", "01", 10},
      {"EVDEG", "07", 1},
      {"EVDEG", "01 ", 10},
      {"EVDEG", "1", 0},
      {"EVDEG", "08", 0},
      {"KIRA", "4", 6},
      {"KIRA", "04", 6},
      {"KIRA", "16", 6},
      {"KIRA", "17", 0},
      {"KIRA", " 4", 0},
      {"KIRA", "4  ", 6},
      {"KIRA", "2", 2},
      {"KIRA", "03", 4},
      {"KIRA", "1", 0},
      // Siblings 1 to 4 only.
      {"K1MED", "02", 5},
      {"K4MED", "02", 5},
      {"K5MED", "02", 0},
      {"K1IS", "HAYIR", 10},
      {"K4IS", "HAYIR", 10},
      {"K1IS", "hayir", 0},
      {"K2IS", "HAYIR.", 0},
      {"K5IS", "HAYIR", 0},
      {"K8IS", "HAYIR", 0},
      // Money and income sources.
      {"GEL3", "1", 10},
      {"GEL4", "1", 10},
      {"GEL1", "1", 0},
      {"PARA1", "1", 5},
      {"PARA2", "1", 5},
      {"PARA3", "1", 8},
      {"PARA4", "1", 10},
      {"PARA8", "1", 15},
      {"PARA9", "1", 20},
      {"PARA10", "1", 2},
      {"PARA5", "1", 0},
      {"PARA7", "1", 0},
      {"G7", "1", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(score(with({{c.field, c.answer}})).value(), c.points) << c.field << " = \"" << c.answer << "\"";
  }
}

TEST(ScoringRules, OccupationTables) {
  // Points by code as the office's tables give them; every other code 0.
  std::map<std::string, int> father, mother;
  for (const char* c : {"04", "16", "17"}) father[c] = mother[c] = 2;
  for (const char* c : {"05", "08"}) father[c] = mother[c] = 5;
  father["20"] = mother["20"] = 10;
  for (const char* c : {"09", "11", "12", "15", "26"}) father[c] = mother[c] = 15;
  for (const char* c : {"10", "18", "21", "23", "24"}) father[c] = mother[c] = 30;
  father["22"] = mother["22"] = 35;
  father["25"] = mother["25"] = 40;
  father["27"] = mother["27"] = 45;
  for (const char* c : {"19", "28"}) father[c] = mother[c] = 50;
  father["29"] = 30;
  father["30"] = 50;
  mother["29"] = 50;
  mother["30"] = 30;
  mother["31"] = 50;

  for (int n = 0; n <= 40; ++n) {
    char code[3] = {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10), 0};
    const int f = father.count(code) ? father[code] : 0;
    const int m = mother.count(code) ? mother[code] : 0;
    EXPECT_EQ(score(with({{"BABAMESLEK", code}})).value(), f) << "father " << code;
    EXPECT_EQ(score(with({{"ANNEMESLEK", code}})).value(), m) << "mother " << code;
  }
  EXPECT_EQ(score(with({{"BABAMESLEK", "  "}, {"ANNEMESLEK", "  "}})).value(), 0);
  EXPECT_EQ(score(with({{"BABAMESLEK", "4"}})).value(), 0);
  EXPECT_EQ(score(with({{"BABAMESLEK", "30"}, {"ANNEMESLEK", "30"}})).value(), 80);
  EXPECT_EQ(score(with({{"BABAMESLEK", "29"}, {"ANNEMESLEK", "29"}})).value(), 80);
  EXPECT_EQ(score(with({{"BABAMESLEK", "31"}, {"ANNEMESLEK", "31"}})).value(), 50);
}

TEST(ScoringRules, BestAnswersGive861) {
  BRS applicant;
  set_best_answers(applicant);
  const RunningTotal t = score(applicant);
  EXPECT_EQ(t.value(), 861);
  EXPECT_EQ(t.text(), "861     ");
  // No criterion offers more than the best answers take.
  int best = 0;
  for (const Criterion& c : criteria()) {
    auto codes = c.lookup == Lookup::Codes              ? c.codes
                 : c.lookup == Lookup::FatherOccupation ? father_occupation_points()
                                                        : mother_occupation_points();
    int m = 0;
    for (const auto& cp : codes) m = std::max<int>(m, cp.points);
    best += m;
  }
  EXPECT_EQ(best, 861);
  // The constant the forms check a typed score against is that highest total.
  EXPECT_EQ(kHighestScoringTotal, best);
}

TEST(ScoringRules, CriteriaInOrderWithTheirLabels) {
  ASSERT_EQ(criteria().size(), 37u);
  EXPECT_EQ(criteria()[0].label, "BRS:OZDUR");
  EXPECT_EQ(criteria()[9].label, "brs:BabaMESLEK");
  EXPECT_EQ(criteria()[10].label, "brs:anneegt");
  EXPECT_EQ(criteria()[11].label, "brs:ANNEMESLEK");
  EXPECT_EQ(criteria()[17].field, "KIRA");
  EXPECT_EQ(criteria()[33].field, "PARA8");
  EXPECT_EQ(criteria()[36].label, "BRS:AYLIK");
  for (const Criterion& c : criteria()) EXPECT_GE(BRS::layout().index_of(c.field), 0) << c.field;
}

TEST(ScoringRules, ShowsEveryCriterionThenTheTotal) {
  Globals glo;
  glo.I = 4;
  ui::Recorder rec;
  auto w = rec.open_progress_window("DEGERLENDIRME", 0, 100, 3);
  const RunningTotal t = score(with({{"OZDUR", "E"}, {"DENE", "E"}}), glo, *w);
  EXPECT_EQ(t.value(), 150);
  EXPECT_EQ(glo.I, 5);

  const auto z1 = rec.zone_texts("DEGERLENDIRME", 1);
  const auto z2 = rec.zone_texts("DEGERLENDIRME", 2);
  ASSERT_EQ(z1.size(), 38u);
  ASSERT_EQ(z2.size(), 38u);
  for (std::size_t i = 0; i < 37; ++i) EXPECT_EQ(z1[i], criteria()[i].label);
  EXPECT_EQ(z2[0], "100/100     ");
  EXPECT_EQ(z2[1], "50/150     ");
  EXPECT_EQ(z2[2], "0/150     ");
  EXPECT_EQ(z2[36], "0/150     ");
  EXPECT_EQ(z1[37], "TOPLAM");
  EXPECT_EQ(z2[37], "5");
  EXPECT_EQ(rec.zone_texts("DEGERLENDIRME", 3), std::vector<std::string>{"150     "});
  EXPECT_EQ(rec.of(ui::Event::Type::Redraw).size(), 38u);
}

TEST(ScoringRules, BlankApplicantScoresZeroEverywhere) {
  Globals glo;
  ui::Recorder rec;
  auto w = rec.open_progress_window("W", 0, 100, 3);
  EXPECT_EQ(score(BRS{}, glo, *w).text(), "0       ");
  const auto z2 = rec.zone_texts("W", 2);
  for (std::size_t i = 0; i < 37; ++i) EXPECT_EQ(z2[i], "0/0       ");
  EXPECT_EQ(z2[37], "1");
}

TEST(Retyped, TrimmedOrOtherCaseByTheTurkishRules) {
  const auto& list = criteria();
  const auto at = [&](std::string_view field) -> const Criterion& {
    for (const auto& c : list)
      if (c.field == field) return c;
    throw std::logic_error("no criterion");
  };
  struct Case {
    const char* field;
    std::string answer;  // UTF-8
    std::string_view meant;
  } cases[] = {
      {"OZDUR", "e", "E"},   {"OZDUR", "E", ""},         {"OZDUR", "E ", ""},  // trailing blank: no difference
      {"OZDUR", " E", "E"},  {"K1IS", "hayır", "HAYIR"}, {"K1IS", "Hayır", "HAYIR"},
      {"K1IS", "hayir", ""},  // a dotted i is not the I of HAYIR
      {"PARA1", " 1", "1"},  {"KALYER", "4", ""},        {"BABAMESLEK", " 19", "19"},
      {"OZDUR", "X", ""},    {"OZDUR", "  ", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(read_only_when_retyped(at(c.field), from_utf8(c.answer)), c.meant) << c.field << " " << c.answer;
}

}  // namespace
}  // namespace burs::evaluation
