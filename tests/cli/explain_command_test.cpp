#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "cli/commands.h"
#include "records/cp1254.h"
#include "support/result_file.h"

namespace burs::cli {
namespace {

using test::Outcome;

class ExplainCommandTest : public burs::test::ResultFileTest {
 protected:
  void SetUp() override {
    ResultFileTest::SetUp();
    // Points 100 + 20 + 15 (the fixture's father's education) + 10, stored
    // as 300 by hand.
    SON r = test::result_record(12, "Ayşe", "Çelik", 300, "FEN FAKÜLTESİ", "FİZİK");
    r.OZDUR = "E";
    r.AYERLESIM = "3";
    r.GELIR = "10";
    r.GEL3 = "1";
    r.K1IS = from_utf8("İŞ\tÇİ");  // a tab would split the line's columns
    r.KIRA = "17 ";
    ASSERT_TRUE(p.SONUC.add_evaluated(r));
    p.SONUC.close();  // the tool opens the file itself
  }

  Outcome run(std::vector<std::string> words) {
    words.insert(words.begin(), {"--dir", dir_, "explain"});
    return test::run_batch(std::move(words));
  }
};

const std::string kReceipt =
    "1\tBedensel Engel\tE\t\t100\t100\n"
    "2\tSürekli Hastalık ve Nedeni\t\t\t0\t100\n"
    "3\tYerleşim Yeri\t3\tKöy\t20\t120\n"
    "4\tKaldığı Yer\t\t\t0\t120\n"
    "5\tBaba Durumu\t\t\t0\t120\n"
    "6\tAnne Durumu\t\t\t0\t120\n"
    "7\tAnne Baba Durumu\t\t\t0\t120\n"
    "8\tAile Engel\t\t\t0\t120\n"
    "9\tBaba Eğitim\t03\t\t15\t135\n"
    "10\tBaba Meslek\t\t\t0\t135\n"
    "11\tAnne Eğitim\t\t\t0\t135\n"
    "12\tAnne Meslek\t\t\t0\t135\n"
    "13\tEv Kira mı?\t\t\t0\t135\n"
    "14\tEv Türü\t\t\t0\t135\n"
    "15\tKira Miktarı\t\t\t0\t135\n"
    "16\tSosyal Güvence\t\t\t0\t135\n"
    "17\tKardeş\t\t\t0\t135\n"
    "18\tA.R.Bakmakla Yükümlü Kişi\t17\t\t0\t135\n"
    "19\t1. Kardeş Medeni Durumu\t\t\t0\t135\n"
    "20\t2.Kardeş Medeni Durumu\t\t\t0\t135\n"
    "21\t3.Kardeş Medeni Durumu\t\t\t0\t135\n"
    "22\t4.Kardeş Medeni Durumu\t\t\t0\t135\n"
    "23\t1.Kardeş İşi\tİŞ Çİ\t\t0\t135\n"
    "24\t2.Kardeş İşi\t\t\t0\t135\n"
    "25\t3.Kardeş İşi\t\t\t0\t135\n"
    "26\t4.Kardeş İşi\t\t\t0\t135\n"
    "27\tGelir\t10\t1051 ve üzeri\t0\t135\n"
    "28\tKardeşler Gelir\t1\t\t10\t145\n"
    "29\tAkrabalar Gelir\t\t\t0\t145\n"
    "30\tPara Baba\t\t\t0\t145\n"
    "31\tPara Anne\t\t\t0\t145\n"
    "32\tPara Kardeşler\t\t\t0\t145\n"
    "33\tPara Akrabalar\t\t\t0\t145\n"
    "34\tPara Çalışarak Biriktirdim\t\t\t0\t145\n"
    "35\tPara Halen Çalışıyorum\t\t\t0\t145\n"
    "36\tPara Diğer\t\t\t0\t145\n"
    "37\tAylık\t\t\t0\t145\n"
    "TOPLAM\t145\t300\n";

TEST_F(ExplainCommandTest, PrintsEveryCriterionThenBothTotals) {
  for (const char* number : {"12", "00000000012"}) {
    const Outcome r = run({number});
    EXPECT_EQ(r.rc, kExitOk) << r.err;
    EXPECT_EQ(r.out, kReceipt);
    EXPECT_EQ(r.err, "");
  }
}

// The receipt ends with the result's history, oldest first: one line per
// journal entry of its number, none of another's.
TEST_F(ExplainCommandTest, EndsWithTheHistoryOfTheNumber) {
  ASSERT_EQ(test::run_batch({"--dir", dir_, "correct", "12", "TOPLAM=310", "--reason", "komisyon kararı"}).rc, kExitOk);
  ASSERT_EQ(test::run_batch({"--dir", dir_, "correct", "12", "OGRSOY=Çakır"}).rc, kExitOk);
  ASSERT_EQ(test::run_batch({"--dir", dir_, "add", "OGRNO=13"}).rc, kExitOk);
  const Outcome r = run({"12"});
  ASSERT_EQ(r.rc, kExitOk) << r.err;
  ASSERT_EQ(r.out.substr(0, kReceipt.size() - 4), kReceipt.substr(0, kReceipt.size() - 4));
  std::vector<std::vector<std::string>> history;
  std::istringstream in(r.out.substr(r.out.find("TOPLAM\t145\t310\n") + 15));
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cols;
    std::istringstream l(line);
    for (std::string col; std::getline(l, col, '\t');) cols.push_back(col);
    history.push_back(cols);
  }
  ASSERT_EQ(history.size(), 2u) << r.out;
  EXPECT_EQ(history[0][0], "GEÇMİŞ");
  EXPECT_EQ(history[0][2], "DÜZELT");
  EXPECT_EQ(history[0][4], "TOPLAM: 300 → 310");
  EXPECT_EQ(history[0][5], "komisyon kararı");
  EXPECT_EQ(history[1][4], "OGRSOY: Çelik → Çakır");
}

TEST_F(ExplainCommandTest, ANumberNotStoredAndUsageErrors) {
  const Outcome missing = run({"13"});
  EXPECT_EQ(missing.rc, kExitStopped);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "00000000013 numaralı öğrencinin sonucu kayıtlı değil\n");

  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"12a"}, {"123456789012"}, {"-5"}, {"12", "13"}, {"12", "--pdf"}, {"12", "--pdf="}, {"--out", "x"}}) {
    const Outcome r = run(args);
    EXPECT_EQ(r.rc, kExitUsage) << (args.empty() ? "" : args.back());
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Kullanım: burs-batch"), std::string::npos) << r.err;
  }
}

// A number with blanks around it is read as the table's numbers are: the
// receipt is that of the number.
TEST_F(ExplainCommandTest, ANumberWithBlanksAroundItIsTheNumber) {
  const Outcome plain = run({"12"});
  const Outcome padded = run({" 12 "});
  EXPECT_EQ(padded.rc, kExitOk) << padded.err;
  EXPECT_EQ(padded.out, plain.out);
}

// --pdf writes the page too, named from where the tool was started; the
// lines are the same. A second run replaces the file.
TEST_F(ExplainCommandTest, WritesThePdfBesideTheLines) {
  ASSERT_EQ(std::system("command -v pdftotext >/dev/null 2>&1"), 0) << "pdftotext (poppler-utils) is needed";
  std::filesystem::create_directory("started");
  std::filesystem::current_path("started");
  for (int run_number = 1; run_number <= 2; ++run_number) {
    const Outcome r = run({"12", "--pdf", "fis.pdf"});
    EXPECT_EQ(r.rc, kExitOk) << r.err;
    EXPECT_EQ(r.out, kReceipt);
    EXPECT_EQ(r.err, "");
  }
  struct stat st {};
  ASSERT_EQ(::stat("fis.pdf", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::string text;
  if (std::FILE* f = ::popen("pdftotext -layout -enc UTF-8 fis.pdf -", "r")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    ::pclose(f);
  }
  for (const char* word : {"ÖĞRENCİ SOSYAL DURUM", "00000000012", "Bedensel Engel", "Yerleşim Yeri", "1051 ve üzeri",
                           "Kayıtlı Toplam", "300", "Hesaplanan Toplam", "145"}) {
    EXPECT_NE(text.find(word), std::string::npos) << word << " in:\n" << text;
  }

  const Outcome nowhere = run({"12", "--pdf", "yok/fis.pdf"});
  EXPECT_EQ(nowhere.rc, kExitStopped);
  EXPECT_EQ(nowhere.out, kReceipt);
  EXPECT_NE(nowhere.err.find("yok/fis.pdf"), std::string::npos) << nowhere.err;
}

}  // namespace
}  // namespace burs::cli
