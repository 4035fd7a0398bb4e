#include "evaluation/score_receipt.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "evaluation/scoring_rules.h"
#include "records/best_answers.h"
#include "records/cp1254.h"
#include "records/layout.h"
#include "support/result_file.h"

namespace burs::evaluation {
namespace {

using Answers = std::vector<std::pair<const char*, const char*>>;

// A result record holding the answers (UTF-8) and the stored total.
SON result_with(const Answers& answers, std::int32_t stored_total = 0) {
  SON s;
  for (const auto& [field, value] : answers) set_field_text(&s, SON::layout().field(field), from_utf8(value));
  s.TOPLAM = stored_total;
  return s;
}

// The scoring's own edge cases, read line by line off the receipt: the
// points of the criteria named (by their number, 1 to 37), 0 for the others,
// and the running total after every line.
TEST(ScoreReceipt, TheScoringsEdgeCasesLineByLine) {
  struct Case {
    const char* what;
    Answers answers;
    std::map<int, int> points;
  };
  const std::vector<Case> cases = {
      {"all blank", {}, {}},
      {"disability and chronic illness", {{"OZDUR", "E"}, {"DENE", "E"}}, {{1, 100}, {2, 50}}},
      {"father 29, mother 29", {{"BABAMESLEK", "29"}, {"ANNEMESLEK", "29"}}, {{10, 30}, {12, 50}}},
      {"father 30, mother 30", {{"BABAMESLEK", "30"}, {"ANNEMESLEK", "30"}}, {{10, 50}, {12, 30}}},
      {"father 31, mother 31", {{"BABAMESLEK", "31"}, {"ANNEMESLEK", "31"}}, {{12, 50}}},
      {"codes that miss", {{"GELIR", "1 "}, {"KIRA", " 4"}, {"OZDUR", "e"}, {"K5IS", "HAYIR"}}, {}},
      {"rent and persons supported", {{"EVDEG", "01"}, {"KIRA", "4"}, {"GELIR", "09"}}, {{15, 10}, {18, 6}, {27, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Receipt r = score_receipt(result_with(c.answers));
    ASSERT_EQ(r.lines.size(), 37u);
    int running = 0;
    for (const ReceiptLine& line : r.lines) {
      const auto it = c.points.find(line.number);
      const int points = it == c.points.end() ? 0 : it->second;
      running += points;
      EXPECT_EQ(line.points, points) << "line " << line.number;
      EXPECT_EQ(line.total, running) << "line " << line.number;
    }
    EXPECT_EQ(r.total, running);
  }
}

// An answer that scored nothing only for its blanks or case says so on its
// line; one that scores, or that no retyping would make a code, does not.
TEST(ScoreReceipt, SaysWhyALookAlikeAnswerScoredNothing) {
  const Receipt r = score_receipt(result_with(
      {{"OZDUR", "e"}, {"DENE", "E"}, {"KIRA", " 4"}, {"K1IS", "hayır"}, {"K2IS", "hayir"}, {"GELIR", "1 "}}));
  const std::map<int, std::string> expected = {
      {1, "\"e\" okunmaz; \"E\" puan alır"},
      {18, "\" 4\" okunmaz; \"4\" puan alır"},
      {23, "\"hayır\" okunmaz; \"HAYIR\" puan alır"},
  };
  for (const ReceiptLine& line : r.lines) {
    if (line.number == 27) continue;  // GELIR has words of its own for its codes
    const auto it = expected.find(line.number);
    EXPECT_EQ(line.text, it == expected.end() ? "" : it->second) << "line " << line.number;
  }
  EXPECT_EQ(r.lines[1].points, 50);
  EXPECT_EQ(r.lines[26].text, "");
}

// The receipt of a stored result gives what the evaluation gave the
// applicant: each criterion's codes and a few that miss, copied into the
// result record as the evaluation copies them.
TEST(ScoreReceipt, AgreesWithTheEvaluationsScoreForEveryCode) {
  std::vector<Answers> applicants;
  for (const Criterion& c : criteria()) {
    auto codes = c.lookup == Lookup::Codes              ? c.codes
                 : c.lookup == Lookup::FatherOccupation ? father_occupation_points()
                                                        : mother_occupation_points();
    for (const CodePoints& cp : codes) applicants.push_back({{c.field.data(), cp.code.data()}});
  }
  for (const char* miss : {" 1", "E ", "x", "31"}) applicants.push_back({{"BABAMESLEK", miss}, {"KIRA", miss}});
  for (const Answers& answers : applicants) {
    BRS b;
    for (const auto& [field, value] : answers) set_field_text(&b, BRS::layout().field(field), value);
    SON s;
    copy_applicant_to_result(b, s);
    const Receipt r = score_receipt(s);
    EXPECT_EQ(r.total, score(b).value()) << answers[0].first << " = \"" << answers[0].second << "\"";
  }
  BRS best;
  set_best_answers(best);
  SON s;
  copy_applicant_to_result(best, s);
  EXPECT_EQ(score_receipt(s).total, 861);
}

TEST(ScoreReceipt, NamesAnswersAndTheirWords) {
  const Receipt r = score_receipt(result_with({
      {"OZDUR", "E"},
      {"AYERLESIM", "3"},
      {"KALYER", "6"},
      {"BABADUR", "3"},
      {"ANNEDUR", "2"},
      {"ANNEBABA", "02"},
      {"BABAEGT", "03"},
      {"KIRA", "4  "},
      {"K2IS", "İŞÇİ"},
      {"GELIR", "10"},
  }));
  struct Line {
    int number;
    const char* name;
    const char* answer;
    const char* text;
    int points;
  };
  const std::vector<Line> expected = {
      {1, "Bedensel Engel", "E", "", 100},
      {2, "Sürekli Hastalık ve Nedeni", "", "", 0},
      {3, "Yerleşim Yeri", "3", "Köy", 20},
      {4, "Kaldığı Yer", "6", "Aile Yanı", 0},
      {5, "Baba Durumu", "3", "Baba Şehit", 30},
      {6, "Anne Durumu", "2", "Anne Ölü", 40},
      {7, "Anne Baba Durumu", "02", "Anne ve baba ayrı yaşıyor", 30},
      {9, "Baba Eğitim", "03", "", 15},
      {10, "Baba Meslek", "", "", 0},
      {18, "A.R.Bakmakla Yükümlü Kişi", "4", "", 6},
      {19, "1. Kardeş Medeni Durumu", "", "", 0},
      {24, "2.Kardeş İşi", "İŞÇİ", "", 0},
      {27, "Gelir", "10", "1051 ve üzeri", 0},
      {37, "Aylık", "", "", 0},
  };
  ASSERT_EQ(r.lines.size(), 37u);
  for (const Line& e : expected) {
    const ReceiptLine& l = r.lines[static_cast<std::size_t>(e.number - 1)];
    EXPECT_EQ(l.number, e.number);
    EXPECT_EQ(l.name, e.name) << e.number;
    EXPECT_EQ(l.answer, e.answer) << e.number;
    EXPECT_EQ(l.text, e.text) << e.number;
    EXPECT_EQ(l.points, e.points) << e.number;
  }
  EXPECT_EQ(r.total, 241);
  for (const ReceiptLine& l : r.lines) EXPECT_FALSE(l.name.empty()) << l.number;

  // A code matches a table entry only as the whole field.
  EXPECT_EQ(score_receipt(result_with({{"GELIR", "1 "}})).lines[26].text, "");
  EXPECT_EQ(score_receipt(result_with({{"GELIR", "1 "}})).lines[26].answer, "1");
  EXPECT_EQ(score_receipt(result_with({{"AYERLESIM", "4"}})).lines[2].text, "");
}

TEST(ScoreReceipt, AStoredTotalChangedByHandShowsBothTotals) {
  struct Case {
    std::int32_t stored;
    const char* difference;
  };
  const std::vector<Case> cases = {
      {230,
       "Kayıtlı toplam, yanıtlardan yeniden hesaplanan toplamdan 130 puan fazla: toplam elle girilmiş ya da "
       "değiştirilmiş."},
      {40,
       "Kayıtlı toplam, yanıtlardan yeniden hesaplanan toplamdan 60 puan eksik: toplam elle girilmiş ya da "
       "değiştirilmiş."},
  };
  for (const Case& c : cases) {
    SON s = result_with(
        {{"OZDUR", "E"}, {"OGRADI", "Ayşe"}, {"OGRSOY", "Çelik"}, {"BIRADI", "FEN FAKÜLTESİ"}, {"BOLADI", "FİZİK"}},
        c.stored);
    s.OGRNO.set_number(12);
    const Receipt r = score_receipt(s);
    EXPECT_TRUE(r.total_differs());
    EXPECT_EQ(r.stored_total, c.stored);
    EXPECT_EQ(r.total, 100);
    EXPECT_EQ(total_difference_text(r), c.difference);
    std::string heading;
    for (const HeadingLine& h : receipt_heading(r)) heading += h.caption + ": " + h.value + "\n";
    EXPECT_EQ(heading,
              "Öğrenci No: 00000000012\nAdı Soyadı: Ayşe Çelik\nBirimi: FEN FAKÜLTESİ\nBölümü: FİZİK\n"
              "Kayıtlı Toplam: " +
                  std::to_string(c.stored) + "\nHesaplanan Toplam: 100\n");
  }
  const Receipt same = score_receipt(result_with({{"OZDUR", "E"}}, 100));
  EXPECT_FALSE(same.total_differs());
  EXPECT_EQ(total_difference_text(same), "");
  EXPECT_EQ(receipt_heading(same).back().caption, "Toplam");
  EXPECT_EQ(receipt_heading(same).back().value, "100");
}

class LookUpReceiptTest : public burs::test::ResultFileTest {};

TEST_F(LookUpReceiptTest, FindsAStoredResultAndNamesAMissingNumber) {
  add(12, "Ayşe", "Çelik", 77, "FEN FAKÜLTESİ", "FİZİK");

  Receipt r;
  ASSERT_TRUE(look_up_receipt(p.SONUC, "00000000012", r));
  EXPECT_EQ(r.number, "00000000012");
  EXPECT_EQ(r.first_name, "Ayşe");
  EXPECT_EQ(r.department, "FİZİK");
  EXPECT_EQ(r.stored_total, 77);
  EXPECT_EQ(r.total, 15);  // the fixture's father's education "03"

  const Status missing = look_up_receipt(p.SONUC, "00000000013", r);
  EXPECT_TRUE(missing.is(Code::RecordNotFound));
  EXPECT_EQ(missing.text(), "00000000013 numaralı öğrencinin sonucu kayıtlı değil");
  EXPECT_EQ(r.number, "00000000012");
}

// The receipt of a renumbered result ends with its history from before the
// new number, its texts escaped where they would break or reorder a line.
TEST_F(LookUpReceiptTest, ARenumberedResultShowsItsHistoryFromBefore) {
  SON r = add(12, "Ayşe", "Çelik", 77, "FEN FAKÜLTESİ", "FİZİK");
  r.TOPLAM = 80;
  ASSERT_TRUE(p.SONUC.correct(r.OGRNO.view(), r, "itiraz\u202edüzeltildi"));
  SON renumbered = r;
  renumbered.OGRNO.set_number(21);
  ASSERT_TRUE(p.SONUC.correct(r.OGRNO.view(), renumbered, "numara yanlış girilmiş"));

  Receipt got;
  ASSERT_TRUE(look_up_receipt(p.SONUC, "00000000021", got));
  std::vector<std::string> history;
  for (const HistoryLine& h : got.history) history.push_back(h.kind + " | " + h.content + " | " + h.reason);
  ASSERT_EQ(history.size(), 4u);
  EXPECT_EQ(history[0].substr(0, 7), "EKLE | ");
  EXPECT_EQ(std::vector<std::string>(history.begin() + 1, history.end()),
            (std::vector<std::string>{
                "DÜZELT | TOPLAM: 77 → 80 | itiraz\\u202edüzeltildi",
                "DÜZELT | OGRNO: 00000000012 → 00000000021 | numara yanlış girilmiş",
                "NUMARA DEĞİŞİMİ | önceki numara 12 | numara yanlış girilmiş",
            }));
}

}  // namespace
}  // namespace burs::evaluation
