#include "audit/audit.h"

#include <gtest/gtest.h>

#include <atomic>

#include <cstdio>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "evaluation/scoring_rules.h"
#include "records/cp1254.h"
#include "records/identity_number.h"
#include "store/results.h"
#include "support/fake_applicants.h"
#include "support/temp_dir.h"

namespace burs::audit {

// A finding as a failed comparison shows it.
void PrintTo(const Finding& f, std::ostream* os) {
  *os << "{" << kind_name(f.kind) << " | " << f.number << " | " << f.name << " | " << f.what << " | " << f.stored
      << " | " << f.current << "}";
}

namespace {

TEST(IdentityNumber, TheTwoCheckDigits) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"10000000146", true},  {"12345678950", true},
      {"19876543238", true},  {"12345678901", false},  // tenth digit wrong
      {"12345678951", false},                          // eleventh digit wrong
      {"02345678950", false},                          // first digit 0
      {"1234567895", false},  {"123456789500", false},
      {"1234567895a", false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(burs::valid_identity_number(c.text), c.valid) << c.text;
  EXPECT_EQ(identity_number_from(100000001), "10000000146");
  EXPECT_EQ(identity_number_from(123456789), "12345678950");
  EXPECT_EQ(identity_number_from(198765432), "19876543238");
}

class CheckTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    results.set_name(dir_ + "/Sonuc.tps");
    ASSERT_TRUE(results.create());
    ASSERT_TRUE(results.open());
  }
  void TearDown() override {
    results.close();
    TempDirTest::TearDown();
  }

  static BRS applicant(std::string_view number, std::string_view tc, std::string_view name) {
    BRS b;
    b.OGRNO = number;
    b.OGRADI = from_utf8(name);
    b.OGRSOY = "YILMAZ";
    b.TCKIMLIKNO = tc;
    b.HDUR = 1;
    b.OZDUR = "E";   // 100
    b.KALYER = "4";  // 5
    b.GELIR = "03";  // 60
    return b;
  }
  // In the table and stored as the evaluation stores it.
  void both(const BRS& b) {
    table.rows.push_back(b);
    stored(b);
  }
  // Stored by the evaluation; a changed total then goes through DÜZELT, as
  // the search screen makes it.
  void stored(const BRS& b, int change_total = 0) {
    SON r;
    copy_applicant_to_result(b, r);
    r.TOPLAM = evaluation::score(b).value();
    ASSERT_TRUE(results.add_evaluated(r));
    if (change_total == 0) return;
    r.TOPLAM += change_total;
    ASSERT_TRUE(results.correct(r.OGRNO.view(), r, "itiraz"));
  }

  test::FakeApplicants table;
  store::Results results;
};

TEST_F(CheckTest, OneCaseOfEachKindAndNothingElse) {
  both(applicant("00000001001", "10000000146", "SAĞLAM"));              // sound: valid number, "E", "4"
  both(applicant("00000001002", "12345678901", "GEÇERSİZ"));            // identity not valid
  both(applicant("00000001003", "23456789138", "İKİZ"));                // identity under two numbers,
  table.rows.push_back(applicant("00000001004", "23456789138", "EŞ"));  // the other not stored yet
  BRS typed = applicant("00000001005", "34567891238", "YAZIM");
  typed.DENE = "e";
  typed.K1IS = from_utf8("hayır");
  typed.KIRA = " 1";
  typed.OZDUR = "X";     // none of the values: counted only
  typed.K2IS = "hayir";  // the same
  both(typed);
  BRS changed = applicant("00000001006", "45678912316", "DEĞİŞEN");
  stored(changed);
  changed.GELIR = "01";
  changed.DENE = "E";
  table.rows.push_back(changed);
  BRS withdrawn = applicant("00000001007", "56789123416", "ÇEKİLEN");
  stored(withdrawn);
  withdrawn.HDUR = 0;
  table.rows.push_back(withdrawn);
  stored(applicant("00000001008", "67891234594", "SİLİNEN"));  // no longer in the table
  BRS by_hand = applicant("00000001009", "78912345694", "ELLE");
  table.rows.push_back(by_hand);
  stored(by_hand, 25);
  BRS inactive = applicant("00000001010", "12345678901", "BEKLEYEN");  // not active, not stored: none
  inactive.HDUR = 0;
  table.rows.push_back(inactive);
  ASSERT_TRUE(table.open("DSN=x"));

  Report r;
  ASSERT_TRUE(run_check(table, results, r));

  const std::vector<Finding> expected = {
      {Kind::Identity, "00000001002", "GEÇERSİZ YILMAZ", "Kimlik numarası geçerli değil", "12345678901", ""},
      {Kind::Identity, "00000001003", "İKİZ YILMAZ", "Kimlik numarası başka öğrenci numarasında da var: 00000001004",
       "23456789138", ""},
      {Kind::Identity, "00000001004", "EŞ YILMAZ", "Kimlik numarası başka öğrenci numarasında da var: 00000001003",
       "23456789138", ""},
      {Kind::Unreadable, "00000001005", "YAZIM YILMAZ", "DENE: \"e\" okunmuyor, \"E\" puan alır", "\"e\"", "\"E\""},
      {Kind::Unreadable, "00000001005", "YAZIM YILMAZ", "K1IS: \"hayır\" okunmuyor, \"HAYIR\" puan alır", "\"hayır\"",
       "\"HAYIR\""},
      {Kind::Unreadable, "00000001005", "YAZIM YILMAZ", "KIRA: \" 1\" okunmuyor, \"1\" puan alır", "\" 1\"", "\"1\""},
      {Kind::Changed, "00000001004", "EŞ YILMAZ", "Etkin başvuru değerlendirilmemiş: sonucu kayıtlı değil", "", "165"},
      {Kind::Changed, "00000001006", "DEĞİŞEN YILMAZ", "Yanıtlar değişmiş: DENE, GELIR", "165", "255"},
      {Kind::Changed, "00000001007", "ÇEKİLEN YILMAZ", "Başvuru artık etkin değil", "165", "165"},
      {Kind::Changed, "00000001008", "SİLİNEN YILMAZ", "Başvuru tabloda yok", "165", ""},
      {Kind::Total, "00000001009", "ELLE YILMAZ", "Kayıtlı toplam, kayıtlı yanıtların toplamı değil", "190", "165"},
  };
  // The hand-changed total carries the journal's entry for it, with the
  // reason; its time and user are this run's.
  ASSERT_EQ(r.findings.size(), expected.size());
  std::string& by_journal = r.findings.back().what;
  EXPECT_EQ(by_journal.rfind(expected.back().what + " (DÜZELT ", 0), 0u) << by_journal;
  EXPECT_NE(by_journal.find("Gerekçe: itiraz)"), std::string::npos) << by_journal;
  by_journal = expected.back().what;
  EXPECT_EQ(r.findings, expected);
  ASSERT_EQ(r.unrecognised.size(), 2u);
  EXPECT_EQ(evaluation::criteria()[r.unrecognised[0].criterion].field, "OZDUR");
  EXPECT_EQ(r.unrecognised[0].count, 1);
  EXPECT_EQ(evaluation::criteria()[r.unrecognised[1].criterion].field, "K2IS");
  EXPECT_EQ(r.unrecognised[1].count, 1);
  EXPECT_EQ(r.counts(), (std::array<std::int64_t, kKindCount>{0, 3, 3, 4, 1}));
  EXPECT_EQ(r.applicants, 9);
  EXPECT_EQ(r.results, 8);
  // Read-only: one select of the whole table, no look-up, results unchanged.
  EXPECT_EQ(table.selects, std::vector<std::string>{std::string(kSelectAll)});
  EXPECT_TRUE(table.prepares.empty());
  long long n = 0;
  ASSERT_TRUE(results.count(n));
  EXPECT_EQ(n, 8);
}

// One identity number under three numbers: each finding names whose
// identity number was judged (the table's active row, or else the stored
// result), and answers that fill their whole field are compared whole.
TEST_F(CheckTest, AnIdentityUnderThreeNumbersNamesTheRecordJudged) {
  const std::string_view tc = "23456789138";
  BRS renamed = applicant("00000002001", tc, "ESKİ");
  renamed.K1IS = "ABCDEFGHIJKLMNO";  // 15 bytes: the whole field
  renamed.K2IS = "ABCDEFGHIJKLMNO";
  stored(renamed);
  renamed.OGRADI = from_utf8("YENİ");
  renamed.K2IS = "ABCDEFGHIJKLMNP";
  table.rows.push_back(renamed);
  stored(applicant("00000002002", tc, "SİLİNEN"));  // no longer in the table
  BRS withdrawn = applicant("00000002003", tc, "ÇEKİLEN");
  stored(withdrawn);
  withdrawn.OGRADI = from_utf8("BAŞKA");
  withdrawn.HDUR = 0;
  table.rows.push_back(withdrawn);
  ASSERT_TRUE(table.open("DSN=x"));

  Report r;
  ASSERT_TRUE(run_check(table, results, r));
  const std::string_view twice = "Kimlik numarası başka öğrenci numarasında da var: ";
  const std::vector<Finding> expected = {
      {Kind::Identity, "00000002001", "YENİ YILMAZ", std::string(twice) + "00000002002, 00000002003", std::string(tc),
       ""},
      {Kind::Identity, "00000002002", "SİLİNEN YILMAZ", std::string(twice) + "00000002001, 00000002003",
       std::string(tc), ""},
      {Kind::Identity, "00000002003", "ÇEKİLEN YILMAZ", std::string(twice) + "00000002001, 00000002002",
       std::string(tc), ""},
      {Kind::Changed, "00000002001", "ESKİ YILMAZ", "Yanıtlar değişmiş: K2IS", "165", "165"},
      {Kind::Changed, "00000002002", "SİLİNEN YILMAZ", "Başvuru tabloda yok", "165", ""},
      {Kind::Changed, "00000002003", "ÇEKİLEN YILMAZ", "Başvuru artık etkin değil", "165", "165"},
  };
  EXPECT_EQ(r.findings, expected);
}

// Of two rows under one number the active one is compared with the stored
// result, whether it comes first or last; applicants not yet stored are
// judged, each by its own answers, name and identity number, after the whole
// table has been read.
TEST_F(CheckTest, TheActiveOfTwoRowsAndEachApplicantNotYetStored) {
  BRS active_last = applicant("00000002001", "10000000146", "SONRA");
  BRS withdrawn = active_last;
  withdrawn.HDUR = 0;
  withdrawn.GELIR = "01";
  table.rows.push_back(withdrawn);
  both(active_last);
  BRS active_first = applicant("00000002002", "12345678950", "ÖNCE");
  both(active_first);
  withdrawn = active_first;
  withdrawn.HDUR = 0;
  withdrawn.GELIR = "01";
  table.rows.push_back(withdrawn);
  BRS blank = applicant("00000002003", "", "BOŞ");
  blank.DENE = "e";
  table.rows.push_back(blank);
  BRS rent = applicant("00000002004", "19876543238", "KİRA");
  rent.KIRA = " 1";
  table.rows.push_back(rent);
  ASSERT_TRUE(table.open("DSN=x"));

  Report r;
  ASSERT_TRUE(run_check(table, results, r));

  const std::string not_stored = "Etkin başvuru değerlendirilmemiş: sonucu kayıtlı değil";
  const std::vector<Finding> expected = {
      {Kind::Identity, "00000002003", "BOŞ YILMAZ", "Kimlik numarası boş", "", ""},
      {Kind::Unreadable, "00000002003", "BOŞ YILMAZ", "DENE: \"e\" okunmuyor, \"E\" puan alır", "\"e\"", "\"E\""},
      {Kind::Unreadable, "00000002004", "KİRA YILMAZ", "KIRA: \" 1\" okunmuyor, \"1\" puan alır", "\" 1\"", "\"1\""},
      {Kind::Changed, "00000002003", "BOŞ YILMAZ", not_stored, "", "165"},
      {Kind::Changed, "00000002004", "KİRA YILMAZ", not_stored, "", "165"},
  };
  EXPECT_EQ(r.findings, expected);
  EXPECT_EQ(r.applicants, 6);
  EXPECT_EQ(r.results, 2);
}

TEST_F(CheckTest, AFailedReadEndsTheCheckWithItsStatus) {
  table.rows.push_back(applicant("00000001001", "10000000146", "A"));
  table.read_failure = Status::error(Code::Io, "bağlantı koptu");
  ASSERT_TRUE(table.open("DSN=x"));
  Report r;
  const Status s = run_check(table, results, r);
  EXPECT_TRUE(s.is(Code::Io));
  EXPECT_EQ(s.text(), "bağlantı koptu");
}

// More rows than one handoff between the thread that reads the table and
// the one that judges its rows: every row is judged once, whatever batch it
// came in, and an active row whose number the evaluation would not store is
// named once and judged nowhere else.
TEST_F(CheckTest, EveryRowOfALongTableJudgedOnce) {
  int active = 0;
  for (int i = 0; i < 1000; ++i) {
    char number[12];
    std::snprintf(number, sizeof number, "%011d", 3000 + i);
    BRS b = applicant(number, identity_number_from(200000000 + i), "ÇOK");
    if (i % 7 == 3) b.HDUR = 0;
    active += b.HDUR == 1;
    table.rows.push_back(b);
    if (i % 300 == 5) table.rows.push_back(applicant("ABC", "10000000146", "YANLIŞ"));
  }
  ASSERT_TRUE(table.open("DSN=x"));
  Report r;
  ASSERT_TRUE(run_check(table, results, r));
  EXPECT_EQ(r.applicants, 1004);
  EXPECT_EQ(r.counts(), (std::array<std::int64_t, kKindCount>{4, 0, 0, active, 0}));
  for (std::size_t k = 5; k < r.findings.size(); ++k) EXPECT_LT(r.findings[k - 1].number, r.findings[k].number);
}

// Active rows the evaluation leaves out, each named as the table holds its
// number (inactive ones are nobody's concern), and every number that stands
// on more than one active row, with the stored total and each row's.
TEST_F(CheckTest, StudentNumbersTheEvaluationLeavesOutOrReadsOnce) {
  const std::string too_long = "123456789012";
  struct Case {
    std::string as_read;  // the table's number column
    std::string name;
    bool active;
  } cases[] = {
      {too_long, "UZUN", true}, {"", "BOŞ", true},    {"12A45", "HARF", true},
      {"-5", "EKSİ", true},     {"+5", "ARTI", true}, {"99X", "ÇEKİLMİŞ", false},
  };
  for (const Case& c : cases) {
    BRS b = applicant(c.as_read.size() > 11 ? c.as_read.substr(0, 11) : c.as_read, "10000000146", c.name);
    b.HDUR = c.active ? 1 : 0;
    table.rows.push_back(b);
    table.numbers.push_back(c.as_read);
  }
  // Twice active, stored once; three times active, never stored; one active
  // and one withdrawn row is no finding.
  BRS twice = applicant("00000004001", "12345678950", "İKİ");
  both(twice);
  twice.GELIR = "01";
  table.rows.push_back(twice);
  BRS thrice = applicant("00000004002", "19876543238", "ÜÇ");
  table.rows.push_back(thrice);
  table.rows.push_back(thrice);
  thrice.DENE = "E";
  table.rows.push_back(thrice);
  BRS once = applicant("00000004003", "23456789138", "BİR");
  both(once);
  once.HDUR = 0;
  table.rows.push_back(once);
  ASSERT_TRUE(table.open("DSN=x"));

  Report r;
  ASSERT_TRUE(run_check(table, results, r));
  const std::string invalid = "Öğrenci numarası geçersiz, değerlendirilmedi";
  const std::vector<Finding> expected = {
      {Kind::Number, "", "BOŞ YILMAZ", invalid, "", "\"\""},
      {Kind::Number, "+5", "ARTI YILMAZ", invalid, "", "\"+5\""},
      {Kind::Number, "-5", "EKSİ YILMAZ", invalid, "", "\"-5\""},
      {Kind::Number, "00000004001", "İKİ YILMAZ",
       "Öğrenci numarası 2 etkin başvuruda var: yalnız birinin yanıtları değerlendirilir", "165", "165, 205"},
      {Kind::Number, "00000004002", "ÜÇ YILMAZ",
       "Öğrenci numarası 3 etkin başvuruda var: yalnız birinin yanıtları değerlendirilir", "", "165, 165, 215"},
      {Kind::Number, "123456789012", "UZUN YILMAZ", invalid, "", "\"123456789012\""},
      {Kind::Number, "12A45", "HARF YILMAZ", invalid, "", "\"12A45\""},
      {Kind::Changed, "00000004002", "ÜÇ YILMAZ", "Etkin başvuru değerlendirilmemiş: sonucu kayıtlı değil", "", "165"},
  };
  EXPECT_EQ(r.findings, expected);
}

// A number on more active rows than 16 bits count is said with its real
// count, stored or not.
TEST_F(CheckTest, ANumberOnTensOfThousandsOfActiveRowsIsCountedWhole) {
  constexpr int kRows = 65537;
  BRS stored_many = applicant("00000005001", "12345678950", "ÇOK");
  both(stored_many);
  for (int i = 1; i < kRows; ++i) table.rows.push_back(stored_many);
  const BRS unstored_many = applicant("00000005002", "19876543238", "HİÇ");
  for (int i = 0; i < kRows; ++i) table.rows.push_back(unstored_many);
  ASSERT_TRUE(table.open("DSN=x"));

  Report r;
  ASSERT_TRUE(run_check(table, results, r));
  const std::string said =
      "Öğrenci numarası " + std::to_string(kRows) + " etkin başvuruda var: yalnız birinin yanıtları değerlendirilir";
  std::vector<std::string> numbers;
  for (const Finding& f : r.findings) {
    if (f.kind == Kind::Number) {
      EXPECT_EQ(f.what, said) << f.number;
      numbers.push_back(f.number);
    }
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"00000005001", "00000005002"}));
}

// The identity number the table holds now is the one judged, and a change
// of it since the evaluation is a change of the application.
TEST_F(CheckTest, TheTablesIdentityNumberIsJudgedAndItsChangeFound) {
  BRS mended = applicant("00000005001", "12345678901", "DÜZELEN");  // stored not valid, valid now
  stored(mended);
  mended.TCKIMLIKNO = "10000000146";
  table.rows.push_back(mended);
  BRS spoiled = applicant("00000005002", "12345678950", "BOZULAN");  // stored valid, not valid now
  stored(spoiled);
  spoiled.TCKIMLIKNO = "12345678951";
  table.rows.push_back(spoiled);
  BRS taken = applicant("00000005003", "19876543238", "ALAN");  // now the identity number of another
  stored(taken);
  taken.TCKIMLIKNO = "23456789138";
  table.rows.push_back(taken);
  both(applicant("00000005004", "23456789138", "SAHİBİ"));
  ASSERT_TRUE(table.open("DSN=x"));

  Report r;
  ASSERT_TRUE(run_check(table, results, r));
  const std::vector<Finding> expected = {
      {Kind::Identity, "00000005002", "BOZULAN YILMAZ", "Kimlik numarası geçerli değil", "12345678951", ""},
      {Kind::Identity, "00000005003", "ALAN YILMAZ", "Kimlik numarası başka öğrenci numarasında da var: 00000005004",
       "23456789138", ""},
      {Kind::Identity, "00000005004", "SAHİBİ YILMAZ", "Kimlik numarası başka öğrenci numarasında da var: 00000005003",
       "23456789138", ""},
      {Kind::Changed, "00000005001", "DÜZELEN YILMAZ", "Kimlik numarası değişmiş", "12345678901", "10000000146"},
      {Kind::Changed, "00000005002", "BOZULAN YILMAZ", "Kimlik numarası değişmiş", "12345678950", "12345678951"},
      {Kind::Changed, "00000005003", "ALAN YILMAZ", "Kimlik numarası değişmiş", "19876543238", "23456789138"},
  };
  EXPECT_EQ(r.findings, expected);
}

// The note beside a hand-changed total is the entry that changed the field
// TOPLAM, not a later one whose values merely read like such a change.
TEST_F(CheckTest, TheNoteOfAHandTotalIsTheEntryThatChangedTheField) {
  BRS by_hand = applicant("00000006001", "10000000146", "ELLE");
  table.rows.push_back(by_hand);
  stored(by_hand, 25);
  SON r;
  ASSERT_TRUE(results.look_up("00000006001", r));
  r.OGRSOY = "TOPLAM: 120 - 999";
  ASSERT_TRUE(results.correct(r.OGRNO.view(), r, "soyadı"));
  r.OGRSOY = "X; TOPLAM: 1";
  ASSERT_TRUE(results.correct(r.OGRNO.view(), r, "yine soyadı"));
  ASSERT_TRUE(table.open("DSN=x"));

  Report report;
  ASSERT_TRUE(run_check(table, results, report));
  ASSERT_FALSE(report.findings.empty());
  const std::string& what = report.findings.back().what;
  EXPECT_NE(what.find("TOPLAM: 165 → 190"), std::string::npos) << what;
  EXPECT_NE(what.find("Gerekçe: itiraz)"), std::string::npos) << what;
  EXPECT_EQ(what.find("soyadı"), std::string::npos) << what;
}

// The note beside a hand-changed total shows the entry's reason as the
// journal does: a tab or a line separator typed into it cannot split or
// reorder the finding's line.
TEST_F(CheckTest, TheNoteOfAHandTotalShowsTheReasonsBreaksAsEscapes) {
  BRS by_hand = applicant("00000006002", "10000000146", "ELLE");
  table.rows.push_back(by_hand);
  stored(by_hand);
  SON r;
  ASSERT_TRUE(results.look_up("00000006002", r));
  r.TOPLAM = r.TOPLAM + 10;
  ASSERT_TRUE(results.correct(r.OGRNO.view(), r, "itiraz\tkabul\u2028edildi\u202e"));
  ASSERT_TRUE(table.open("DSN=x"));

  Report report;
  ASSERT_TRUE(run_check(table, results, report));
  ASSERT_FALSE(report.findings.empty());
  const std::string& what = report.findings.back().what;
  EXPECT_NE(what.find("Gerekçe: itiraz\\u0009kabul\\u2028edildi\\u202e"), std::string::npos) << what;
  for (const char* raw : {"\t", "\u2028", "\u202e"}) EXPECT_EQ(what.find(raw), std::string::npos) << what;
}

// The rows that arrive before the stored results are known wait, packed,
// and are judged once they are; the rows after them are judged at once.
// Either way each finding is the same, named and valued from the row's
// own fields: the table read whole before the results, and the results
// read whole before the table's first row.
TEST_F(CheckTest, ARowIsJudgedTheSameBeforeOrAfterTheResultsAreKnown) {
  const std::string_view tc = "23456789138";
  BRS renamed = applicant("00000007001", tc, "ESKİ");
  stored(renamed);
  renamed.OGRADI = from_utf8("YENİ");
  renamed.GELIR = "01";
  table.rows.push_back(renamed);
  BRS withdrawn = applicant("00000007002", tc, "ÇEKİLEN");
  stored(withdrawn);
  withdrawn.OGRADI = from_utf8("BAŞKA");
  withdrawn.HDUR = 0;
  table.rows.push_back(withdrawn);
  BRS spoiled = applicant("00000007003", "12345678950", "BOZUK");
  stored(spoiled);
  spoiled.TCKIMLIKNO = "12345678951";
  table.rows.push_back(spoiled);
  BRS first = applicant("00000007004", "10000000146", "BİRİNCİ");
  both(first);
  BRS second = applicant("00000007004", "10000000146", "İKİNCİ");
  second.GELIR = "01";
  table.rows.push_back(second);
  BRS waiting = applicant("00000007005", "19876543238", "BEKLEYEN");
  waiting.KIRA = " 1";
  waiting.OZDUR = "X";
  table.rows.push_back(waiting);
  BRS again = waiting;
  again.GELIR = "01";
  table.rows.push_back(again);
  stored(applicant("00000007006", "34567891238", "SİLİNEN"));
  const auto total = [](const BRS& b) { return std::to_string(evaluation::score(b).value()); };
  const std::string kept = total(first);  // every stored one's: applicant() scored as it stands
  const std::string twice = "Kimlik numarası başka öğrenci numarasında da var: ";
  const std::string rows = " etkin başvuruda var: yalnız birinin yanıtları değerlendirilir";
  const std::vector<Finding> expected = {
      {Kind::Number, "00000007004", "BİRİNCİ YILMAZ", "Öğrenci numarası 2" + rows, kept,
       total(first) + ", " + total(second)},
      {Kind::Number, "00000007005", "BEKLEYEN YILMAZ", "Öğrenci numarası 2" + rows, "",
       total(waiting) + ", " + total(again)},
      {Kind::Identity, "00000007001", "YENİ YILMAZ", twice + "00000007002", std::string(tc), ""},
      {Kind::Identity, "00000007002", "ÇEKİLEN YILMAZ", twice + "00000007001", std::string(tc), ""},
      {Kind::Identity, "00000007003", "BOZUK YILMAZ", "Kimlik numarası geçerli değil", "12345678951", ""},
      {Kind::Unreadable, "00000007005", "BEKLEYEN YILMAZ", "KIRA: \" 1\" okunmuyor, \"1\" puan alır", "\" 1\"",
       "\"1\""},
      {Kind::Changed, "00000007001", "ESKİ YILMAZ", "Yanıtlar değişmiş: GELIR", kept, total(renamed)},
      {Kind::Changed, "00000007002", "ÇEKİLEN YILMAZ", "Başvuru artık etkin değil", kept, total(withdrawn)},
      {Kind::Changed, "00000007003", "BOZUK YILMAZ", "Kimlik numarası değişmiş", "12345678950", "12345678951"},
      {Kind::Changed, "00000007005", "BEKLEYEN YILMAZ", "Etkin başvuru değerlendirilmemiş: sonucu kayıtlı değil", "",
       total(waiting)},
      {Kind::Changed, "00000007006", "SİLİNEN YILMAZ", "Başvuru tabloda yok", kept, ""},
  };
  ASSERT_TRUE(table.open("DSN=x"));
  for (const bool table_first : {true, false}) {
    SCOPED_TRACE(table_first ? "the table read first" : "the results read first");
    std::atomic<bool> table_read = false;
    Progress progress;
    table.reads = 0;
    table.before_read = [&](int reads) {
      if (reads == static_cast<int>(table.rows.size())) table_read = true;
      while (!table_first && reads == 0 && progress.results.load() < 5) std::this_thread::yield();
    };
    const auto open_results = [&] {
      while (table_first && !table_read) std::this_thread::yield();
      return true;
    };
    Report r;
    ASSERT_TRUE(run_check(table, results, r, open_results, &progress));
    EXPECT_EQ(r.findings, expected);
    ASSERT_EQ(r.unrecognised.size(), 1u);
    EXPECT_EQ(evaluation::criteria()[r.unrecognised[0].criterion].field, "OZDUR");
    EXPECT_EQ(r.unrecognised[0].count, 1);
    EXPECT_EQ(r.applicants, 7);
    EXPECT_EQ(r.results, 5);
  }
}

// A result file that does not open ends the check with NotOpen, and nothing
// is reported.
TEST_F(CheckTest, AResultFileThatDoesNotOpenEndsTheCheck) {
  for (int i = 0; i < 300; ++i) table.rows.push_back(applicant("00000001001", "10000000146", "A"));
  ASSERT_TRUE(table.open("DSN=x"));
  Report r;
  const Status s = run_check(table, results, r, [] { return false; });
  EXPECT_TRUE(s.is(Code::NotOpen));
  EXPECT_TRUE(r.findings.empty());
}

// Asked to stop (a stop signal), the check ends at its next row and result,
// with NotOpen and nothing reported, long before the table's end.
TEST_F(CheckTest, AStopEndsTheCheckAtItsNextRow) {
  for (int i = 0; i < 5000; ++i) {
    char number[12];
    std::snprintf(number, sizeof number, "%011d", 3000 + i);
    both(applicant(number, identity_number_from(200000000 + i), "ÇOK"));
  }
  ASSERT_TRUE(table.open("DSN=x"));
  Report r;
  Progress progress;
  std::atomic<int> asked = 0;
  progress.stopped = [&] { return ++asked > 100; };
  const Status s = run_check(table, results, r, {}, &progress);
  EXPECT_TRUE(s.is(Code::NotOpen));
  EXPECT_TRUE(r.findings.empty());
  EXPECT_LT(progress.applicants.load(), 5000);
  EXPECT_LT(progress.results.load(), 5000);
}

}  // namespace
}  // namespace burs::audit
