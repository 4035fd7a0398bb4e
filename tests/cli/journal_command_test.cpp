// add, correct and delete from the batch tool, each through the journal, and
// `journal` printing it and checking its chain.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "cli/commands.h"
#include "support/result_file.h"

namespace burs::cli {
namespace {

using test::Outcome;

// The columns of each line of `journal`.
std::vector<std::vector<std::string>> lines_of(const std::string& out) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cols;
    std::istringstream l(line);
    for (std::string col; std::getline(l, col, '\t');) cols.push_back(col);
    if (line.back() == '\t') cols.emplace_back();
    lines.push_back(cols);
  }
  return lines;
}

class JournalCommandTest : public burs::test::ResultFileTest {
 protected:
  void SetUp() override {
    ResultFileTest::SetUp();
    SON r = test::result_record(10, "Ayşe", "Çelik", 95, "FEN FAKÜLTESİ", "FİZİK");
    ASSERT_TRUE(p.SONUC.add_evaluated(r));
    p.SONUC.close();  // the tool opens the file itself
  }
  Outcome run(std::vector<std::string> words) {
    words.insert(words.begin(), {"--dir", dir_});
    return test::run_batch(std::move(words));
  }
};

TEST_F(JournalCommandTest, EachChangeIsOneLineWithItsValuesAndReason) {
  struct Case {
    std::vector<std::string> words;
    const char* kind;
    const char* number;
    const char* content;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {{"add", "OGRNO=20", "TOPLAM=7", "OGRADI=Işık", "OGRSOY=Öztürk"},
       "EKLE",
       "20",
       "OGRNO=00000000020; OGRADI=Işık; OGRSOY=Öztürk; BASTAR=0; HDUR=0; TOPLAM=7",
       ""},
      {{"correct", "10", "TOPLAM=120", "OGRSOY=Çakır", "--reason", "itiraz kabul edildi"},
       "DÜZELT",
       "10",
       "OGRSOY: Çelik → Çakır; TOPLAM: 95 → 120",
       "itiraz kabul edildi"},
      {{"delete", "20", "--reason=yanlış kayıt"}, "SİL", "20", nullptr, "yanlış kayıt"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.words[0]);
    const Outcome changed = run(c.words);
    ASSERT_EQ(changed.rc, kExitOk) << changed.err;
    const Outcome j = run({"journal", c.number});
    ASSERT_EQ(j.rc, kExitOk) << j.err;
    const auto lines = lines_of(j.out);
    ASSERT_FALSE(lines.empty());
    const auto& cols = lines.back();
    ASSERT_EQ(cols.size(), 10u) << j.out;
    // The program, with this build's version.
    EXPECT_TRUE(cols[4].ends_with(" " BURS_EXPECTED_VERSION)) << cols[4];
    EXPECT_EQ(cols[5], c.number);
    EXPECT_EQ(cols[6], c.kind);
    if (c.content) {
      EXPECT_EQ(cols[7], c.content);
    }
    EXPECT_EQ(cols[8], c.reason);
    EXPECT_EQ(lines_of(run({"journal"}).out).size(), i + 1) << "one entry per change";
  }
  // The deleted record kept whole.
  EXPECT_NE(lines_of(run({"journal", "20"}).out).back()[7].find("OGRADI=Işık; OGRSOY=Öztürk"), std::string::npos);
}

TEST_F(JournalCommandTest, TheFormsRulesAndMessages) {
  struct Case {
    std::vector<std::string> words;
    int rc;
    const char* err;
  };
  for (const Case& c : {
           Case{{"add", "OGRNO=10"}, kExitStopped, "Bu anahtarla kayıt zaten var"},
           Case{{"correct", "99", "TOPLAM=1"}, kExitStopped, "Kayıt bulunamadı"},
           Case{{"delete", "99"}, kExitStopped, "Kayıt bulunamadı"},
           Case{{"correct", "10", "TOPLAM=12345"}, kExitUsage, "TOPLAM en çok 4 rakamdır"},
           Case{{"correct", "10", "BIRADI=X"}, kExitUsage, "Bilinmeyen alan: BIRADI"},
           Case{{"add", "OGRADI=ABCDEFGHIJKLMNOPQRSTU"}, kExitUsage, "OGRADI en çok 20 harftir"},
           Case{{"correct", "10", "TOPLAM"}, kExitUsage, "ALAN=DEĞER"},
       }) {
    SCOPED_TRACE(c.words[0] + " " + c.words[1]);
    const Outcome o = run(c.words);
    EXPECT_EQ(o.rc, c.rc);
    EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
  }
  EXPECT_EQ(run({"journal"}).out, "") << "nothing refused reaches the journal";
}

TEST_F(JournalCommandTest, AnEntryChangedOnTheFileIsReportedAndTheResultsStillOpen) {
  ASSERT_EQ(run({"correct", "10", "TOPLAM=1"}).rc, kExitOk);
  ASSERT_EQ(run({"correct", "10", "TOPLAM=2"}).rc, kExitOk);
  const Outcome sound = run({"journal", "--verify"});
  EXPECT_EQ(sound.rc, kExitOk);
  EXPECT_NE(sound.err.find("sağlam (2 kayıt)"), std::string::npos) << sound.err;

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ + "/Sonuc.tps").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "UPDATE journal SET content='TOPLAM: 95 → 9' WHERE seq=1", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  const Outcome broken = run({"journal", "--verify"});
  EXPECT_EQ(broken.rc, kExitStopped);
  EXPECT_NE(broken.err.find("1 numaralı kayıt"), std::string::npos) << broken.err;
  // The next open for writing checks on from the last entry proven (the
  // second): the change goes on, and the full check still names the break.
  const Outcome next = run({"correct", "10", "TOPLAM=3"});
  EXPECT_EQ(next.rc, kExitOk);
  EXPECT_NE(run({"results"}).out.find("0003"), std::string::npos);
  const Outcome again = run({"journal", "--verify"});
  EXPECT_EQ(again.rc, kExitStopped);
  EXPECT_NE(again.err.find("Değişiklik günlüğü bozuk: 1 numaralı kayıt"), std::string::npos) << again.err;
}

// Characters that would end, split or reorder a line of the output are
// written as escapes: each entry stays one line of ten columns that reads
// as it was stored.
TEST_F(JournalCommandTest, WhatWouldBreakOrReorderALineIsWrittenAsAnEscape) {
  const std::string reason = "a\tb\nc\u2028d\u2029e\u0085f\u202eg\u2066h\x7fi\\j";
  ASSERT_EQ(run({"correct", "10", "TOPLAM=1", "--reason", reason}).rc, kExitOk);
  const Outcome j = run({"journal", "10"});
  ASSERT_EQ(j.rc, kExitOk) << j.err;
  const auto lines = lines_of(j.out);
  ASSERT_EQ(lines.size(), 1u) << j.out;
  ASSERT_EQ(lines[0].size(), 10u);
  EXPECT_EQ(lines[0][8], "a\\u0009b\\u000ac\\u2028d\\u2029e\\u0085f\\u202eg\\u2066h\\u007fi\\\\j");
}

// `journal --verify` tells a file whose results lost their journal (a
// break: exit 1) from a new, empty file and from a file of an earlier
// layout that keeps no journal yet (both exit 0).
TEST(JournalVerify, TellsAnEmptiedOrMissingJournalFromOneNotYetKept) {
  struct Case {
    const char* what;
    const char* statement;  // on a file with one result and its entry
    int rc;
    const char* says;
  };
  for (const Case& c : {
           Case{"emptied", "DELETE FROM journal", kExitStopped, "dosyada 1 sonuç var, ama günlükte hiç kayıt yok"},
           Case{"missing", "DROP TABLE journal", kExitStopped, "dosyada değişiklik günlüğü yok"},
           Case{"new", "DELETE FROM records;DELETE FROM journal", kExitOk, "dosya yeni"},
           Case{"earlier layout", nullptr, kExitOk, "henüz değişiklik günlüğü tutmuyor"},
       }) {
    SCOPED_TRACE(c.what);
    burs::test::TempDir dir;
    const std::string file = dir.file("Sonuc.tps");
    if (c.statement) {
      ASSERT_EQ(test::run_batch({"--dir", dir.path(), "add", "OGRNO=10"}).rc, kExitOk);
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(db, c.statement, nullptr, nullptr, nullptr), SQLITE_OK);
      sqlite3_close(db);
    } else {
      std::filesystem::copy_file(std::string(BURS_TEST_DATA) + "/layout_v1/Sonuc.tps", file);
    }
    const Outcome o = test::run_batch({"--dir", dir.path(), "journal", "--verify"});
    EXPECT_EQ(o.rc, c.rc) << o.err;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
  }
}

}  // namespace
}  // namespace burs::cli
