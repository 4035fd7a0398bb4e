// The result file's journal: each change through Results leaves one entry
// in its own transaction, the entries form a hash chain that another
// program's change breaks, and a file of layout version 1 starts its
// journal with the upgrade's entry.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "records/cp1254.h"
#include "store/result_file.h"
#include "support/temp_dir.h"

namespace burs::store {
namespace {

using test::TempDirTest;

SON result(long long no, int total, std::string_view name) {
  SON s;
  s.OGRNO.set_number(no);
  s.OGRADI = burs::from_utf8(name);
  s.TOPLAM = total;
  return s;
}

std::vector<JournalEntry> entries(Results& r, std::string_view number = {}) {
  std::vector<JournalEntry> out;
  EXPECT_TRUE(r.journal(number, [&](const JournalEntry& e) { out.push_back(e); }));
  return out;
}

void sql(const std::string& path, const std::string& statement) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* msg = nullptr;
  EXPECT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
  sqlite3_free(msg);
  sqlite3_close(db);
}

class JournalTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_TRUE(results.create());
    ASSERT_TRUE(results.open());
    ASSERT_TRUE(results.add_evaluated(result(100, 40, "AHMET")));
    ASSERT_TRUE(results.add_evaluated(result(200, 55, "AYŞE")));
  }
  ResultFile results;
};

TEST_F(JournalTest, EachChangeLeavesOneEntryWithItsValuesAndReason) {
  struct Case {
    const char* what;
    std::function<Status(Results&)> change;
    std::string_view kind;
    std::string number;
    std::string content_has;  // a part of the entry's content
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"EKLE", [](Results& r) { return r.add(result(300, 61, "ÇAĞRI")); }, kEntryAdd, "300", "OGRADI=ÇAĞRI", ""},
      {"DÜZELT",
       [](Results& r) {
         SON now = result(100, 47, "AHMET");
         return r.correct(now.OGRNO.view(), now, "itiraz üzerine");
       },
       kEntryCorrect, "100", "TOPLAM: 40 → 47", "itiraz üzerine"},
      {"SİL", [](Results& r) { return r.remove(result(200, 0, "").OGRNO.view(), "mükerrer başvuru"); }, kEntryRemove,
       "200", "OGRNO=00000000200; OGRADI=AYŞE; BASTAR=0; HDUR=0; TOPLAM=55", "mükerrer başvuru"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t before = entries(results).size();
    ASSERT_TRUE(c.change(results));
    const auto all = entries(results);
    ASSERT_EQ(all.size(), before + 1);
    const JournalEntry& e = all.back();
    EXPECT_EQ(e.kind, c.kind);
    EXPECT_EQ(e.number, c.number);
    EXPECT_NE(e.content.find(c.content_has), std::string::npos) << e.content;
    EXPECT_EQ(e.reason, c.reason);
    EXPECT_FALSE(e.user.empty());
    EXPECT_FALSE(e.host.empty());
    EXPECT_NE(e.program.find(' '), std::string::npos) << "name and version: " << e.program;
    EXPECT_EQ(e.time.size(), 25u) << "local time with offset: " << e.time;
  }
  // A correction names only what changed.
  EXPECT_EQ(entries(results, "100").back().content, "TOPLAM: 40 → 47");
  ChainState chain;
  ASSERT_TRUE(results.check_journal(chain));
  EXPECT_TRUE(chain.sound());
  EXPECT_EQ(chain.entries, 3);
}

TEST_F(JournalTest, AFailedChangeLeavesNoEntry) {
  EXPECT_TRUE(results.add(result(100, 1, "X")).is(Code::DuplicateKey));
  EXPECT_TRUE(results.correct(result(999, 1, "X").OGRNO.view(), result(999, 1, "X")).is(Code::RecordNotFound));
  EXPECT_TRUE(results.remove(result(999, 1, "X").OGRNO.view()).is(Code::RecordNotFound));
  EXPECT_TRUE(entries(results).empty());
}

TEST_F(JournalTest, TheRunLeavesOneEntryWithItsCounts) {
  results.run_started();
  ASSERT_TRUE(results.record_run(2, 1, 0));
  const auto all = entries(results);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].kind, kEntryRun);
  EXPECT_NE(all[0].content.find("kaydedilen 2; önceden kayıtlı 1; kaydedilemeyen 0"), std::string::npos)
      << all[0].content;
}

// Another program's change to an entry, its removal or an entry put in
// between: the first entry that no longer follows is named by the full
// check, and by the next open for writing where the change reaches the last
// entry that an earlier check proved (the open checks on from there); the
// results open all the same.
TEST_F(JournalTest, AnEntryChangedByAnotherProgramBreaksTheChainThere) {
  for (long long n : {100, 200}) {
    const SON now = result(n, 70, "AHMET");
    ASSERT_TRUE(results.correct(now.OGRNO.view(), now, "a"));
  }
  ASSERT_TRUE(results.remove(result(100, 0, "").OGRNO.view()));
  results.close();
  const std::string path = results.file_name();
  const std::filesystem::path pristine = "pristine.tps";
  std::filesystem::copy_file(path, pristine);
  struct Case {
    const char* what;
    const char* statement;
    long long first_bad;
    long long open_finds;
  };
  for (const Case& c : {Case{"changed", "UPDATE journal SET reason='b' WHERE seq=2", 2, 0},
                        Case{"removed", "DELETE FROM journal WHERE seq=2", 3, 3},
                        Case{"put in",
                             "UPDATE journal SET seq=seq+10 WHERE seq>=2;UPDATE journal SET seq=seq-9 WHERE seq>=12;"
                             "INSERT INTO journal SELECT 2,time,user,host,program,number,kind,content,reason,hash "
                             "FROM journal WHERE seq=1",
                             2, 3}}) {
    SCOPED_TRACE(c.what);
    std::filesystem::copy_file(pristine, path, std::filesystem::copy_options::overwrite_existing);
    sql(path, c.statement);
    ResultFile again;
    ASSERT_TRUE(again.open());
    EXPECT_EQ(again.chain_at_open().first_bad, c.open_finds) << again.chain_at_open().text();
    ChainState chain;
    ASSERT_TRUE(again.check_journal(chain));
    EXPECT_EQ(chain.first_bad, c.first_bad);
    SON r;
    EXPECT_TRUE(again.look_up(result(200, 0, "").OGRNO.view(), r)) << "the results still open";
  }
}

// A NUL inside a field is part of the entry: it is read back whole, and
// hashed whole, so that nothing after it can be changed or hidden unseen.
TEST_F(JournalTest, EveryByteOfAFieldIsReadAndHashed) {
  const std::string reason("itiraz\0gizli ek", 15);
  const SON now = result(100, 47, "AHMET");
  ASSERT_TRUE(results.correct(now.OGRNO.view(), now, reason));
  EXPECT_EQ(entries(results, "100").back().reason, reason);
  ChainState chain;
  ASSERT_TRUE(results.check_journal(chain));
  EXPECT_TRUE(chain.sound()) << chain.text();

  // Another program writes an entry whose hash covers only the text before
  // the NUL: the chain breaks there.
  JournalEntry e = entries(results).back();
  e.seq = 2;
  e.reason = "itiraz";
  const std::string hash = file_internals::entry_hash(e, entries(results).back().hash);
  results.close();
  sql(results.file_name(),
      "INSERT INTO journal SELECT 2,time,user,host,program,number,kind,content,"
      "'itiraz' || char(0) || 'sonradan eklendi','" +
          hash + "' FROM journal WHERE seq=1");
  ASSERT_TRUE(results.open_for_reading());
  ASSERT_TRUE(results.check_journal(chain));
  EXPECT_EQ(chain.first_bad, 2) << chain.text();
}

// The escapes of a text shown as a line: each character that would end,
// split or reorder the line, and each byte that is no UTF-8, one way back.
TEST(VisibleText, EscapesWhatBreaksOrReordersALineAndNothingElse) {
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"Çağrı Öztürk: 40 → 47", "Çağrı Öztürk: 40 → 47"},
      {std::string("a\0b", 3), "a\\u0000b"},
      {"a\tb\r\nc\x1b", "a\\u0009b\\u000d\\u000ac\\u001b"},
      {"\u2028\u2029\u0085\u200f\u061c", "\\u2028\\u2029\\u0085\\u200f\\u061c"},
      {"\u202a\u202e\u2066\u2069x", "\\u202a\\u202e\\u2066\\u2069x"},
      {"\xff\xc3(\xc0\xaf\xed\xa0\x80", "\\xff\\xc3(\\xc0\\xaf\\xed\\xa0\\x80"},
      {"C:\\u2028", "C:\\\\u2028"},
  };
  for (const Case& c : cases) EXPECT_EQ(visible_text(c.in), c.out) << c.in;
}

// What `journal --verify` and the windows say of a chain, and whether it is
// a break: the results of a file are never refused.
TEST(JournalStates, EachStateIsToldApart) {
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> make;
    bool sound;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"a new file", [](const std::string&) {}, true, "dosya yeni, henüz sonuç da değişiklik de yok"},
      {"results with an emptied journal", [](const std::string& path) { sql(path, "DELETE FROM journal"); }, false,
       "dosyada 2 sonuç var, ama günlükte hiç kayıt yok"},
      {"no journal table", [](const std::string& path) { sql(path, "DROP TABLE journal"); }, false,
       "dosyada değişiklik günlüğü yok"},
      {"an earlier layout",
       [](const std::string& path) {
         std::filesystem::copy_file(std::string(BURS_TEST_DATA) + "/layout_v1/Sonuc.tps", path,
                                    std::filesystem::copy_options::overwrite_existing);
       },
       true, "eski bir düzende ve henüz değişiklik günlüğü tutmuyor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    ResultFile r;
    r.set_name(dir.file("Sonuc.tps"));
    ASSERT_TRUE(r.create());
    if (std::string(c.what) != "a new file") {
      ASSERT_TRUE(r.open());
      ASSERT_TRUE(r.add(result(100, 40, "AHMET")));
      ASSERT_TRUE(r.add(result(200, 55, "AYŞE")));
      r.close();
    }
    c.make(r.file_name());
    ASSERT_TRUE(r.open_for_reading());
    ChainState chain;
    ASSERT_TRUE(r.check_journal(chain));
    EXPECT_EQ(chain.sound(), c.sound) << chain.text();
    EXPECT_NE(chain.text().find(c.says), std::string::npos) << chain.text();
    long long n = 0;
    EXPECT_TRUE(r.count(n));
    EXPECT_EQ(n > 0, std::string(c.what) != "a new file");
  }
}

// A file whose journal table is gone keeps its results readable and
// writable: a writer starts a new chain whose first entry says so, and the
// chain stays a break from then on.
TEST_F(JournalTest, AMissingJournalIsABreakAndANewChainBegins) {
  results.close();
  sql(results.file_name(), "DROP TABLE journal");
  ASSERT_TRUE(results.open_for_reading());
  EXPECT_TRUE(entries(results, "100").empty());
  results.close();

  ASSERT_TRUE(results.open());
  EXPECT_EQ(results.chain_at_open().lost, ChainState::Lost::Missing) << results.chain_at_open().text();
  const SON now = result(100, 47, "AHMET");
  ASSERT_TRUE(results.correct(now.OGRNO.view(), now, "itiraz"));
  ASSERT_TRUE(results.remove(result(200, 0, "").OGRNO.view(), "mükerrer"));
  const auto all = entries(results);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].kind, kEntryRestart);
  EXPECT_NE(all[0].content.find("Önceki değişiklik günlüğü bulunamadı (dosyada 2 sonuç vardı)"), std::string::npos);
  EXPECT_EQ(all[1].kind, kEntryCorrect);
  EXPECT_EQ(all[2].kind, kEntryRemove);
  ChainState chain;
  ASSERT_TRUE(results.check_journal(chain));
  EXPECT_EQ(chain.first_bad, 0);
  EXPECT_EQ(chain.lost, ChainState::Lost::Restarted);
  EXPECT_FALSE(chain.sound());
  EXPECT_NE(chain.text().find("önceki günlük bulunamadı"), std::string::npos) << chain.text();
}

// A renumbered result keeps its history: the new number finds the entries
// of the numbers it had before, each up to its renumbering, along a chain
// of them; the old number keeps every entry filed under it, and the
// renumbering's history stops at the renumbering.
TEST_F(JournalTest, ARenumberedResultKeepsItsHistoryUnderEveryNumber) {
  auto renumber = [&](long long from, long long to) {
    SON r;
    ASSERT_TRUE(results.look_up(result(from, 0, "").OGRNO.view(), r));
    r.OGRNO.set_number(to);
    ASSERT_TRUE(results.correct(result(from, 0, "").OGRNO.view(), r, "numara yanlış girilmiş"));
  };
  const SON raised = result(100, 47, "AHMET");
  ASSERT_TRUE(results.correct(raised.OGRNO.view(), raised, "itiraz"));
  renumber(100, 300);
  renumber(300, 500);
  renumber(200, 100);  // AYŞE takes the number 100 after AHMET left it

  auto kinds_and_numbers = [&](std::string_view number) {
    std::vector<std::string> out;
    for (const JournalEntry& e : entries(results, number)) out.push_back(e.kind + " " + e.number);
    return out;
  };
  const std::string correct(kEntryCorrect), renumbered(kEntryRenumber);
  EXPECT_EQ(kinds_and_numbers("500"), (std::vector<std::string>{correct + " 100", correct + " 100", renumbered + " 300",
                                                                correct + " 300", renumbered + " 500"}));
  EXPECT_EQ(kinds_and_numbers("300"),
            (std::vector<std::string>{correct + " 100", correct + " 100", renumbered + " 300", correct + " 300"}));
  EXPECT_EQ(kinds_and_numbers("100"),
            (std::vector<std::string>{correct + " 100", correct + " 100", correct + " 200", renumbered + " 100"}));
  EXPECT_EQ(entries(results, "500").back().content, "önceki numara 300");
  EXPECT_NE(entries(results, "500")[1].content.find("OGRNO: 00000000100 → 00000000300"), std::string::npos);
}

using JournalOfLayoutV1 = TempDirTest;

TEST_F(JournalOfLayoutV1, AWriterStartsTheJournalWithTheUpgrade) {
  std::filesystem::copy_file(std::string(BURS_TEST_DATA) + "/layout_v1/Sonuc.tps", "Sonuc.tps");
  std::filesystem::permissions("Sonuc.tps", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ResultFile r;
  ASSERT_TRUE(r.open());
  const auto all = entries(r);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].kind, kEntryUpgrade);
  EXPECT_EQ(all[0].content, "Kayıt düzeni sürüm 1 → sürüm " + std::to_string(kLayoutVersion));
  EXPECT_TRUE(r.chain_at_open().sound());
}

// The open for writing checks the chain on from the last entry that an
// earlier check proved (the last one a writer that had proven the chain
// appended), whose hash must follow from the entry before it: a change
// further back passes the open and is caught by the full check; a change of
// the proven entry itself (its hash in the point changed to match), of the
// point, or of an entry after it, is caught by the open.
TEST_F(JournalTest, AnOpenChecksTheChainFromTheProvenPointAndTheFullCheckAllOfIt) {
  for (long long n : {300, 400, 500}) ASSERT_TRUE(results.add(result(n, 61, "ÇAĞRI")));
  const long long last = 3;
  {
    ChainState before;
    ASSERT_TRUE(results.check_journal(before));
    ASSERT_EQ(before.entries, last);
    ASSERT_TRUE(before.sound()) << before.text();
  }
  results.close();
  struct Case {
    const char* what;
    std::string statement;
    long long open_finds;  // first_bad the open reports (0: sound)
    long long full_finds;  // first_bad the full check reports
  };
  const std::vector<Case> cases = {
      {"an entry before the point", "UPDATE journal SET content='x' WHERE seq=1", 0, 1},
      {"the proven entry", "UPDATE journal SET content='x' WHERE seq=3", last, last},
      {"the proven entry and its hash in the point",
       "UPDATE journal SET hash='00' WHERE seq=3;UPDATE burs_meta SET proven_hash='00'", last, last},
      {"the point moved to an earlier entry's hash",
       "UPDATE burs_meta SET proven_hash=(SELECT hash FROM journal "
       "WHERE seq=2)",
       last, 0},
      {"an entry put in after the point",
       "INSERT INTO journal SELECT 4, time, user, host, program, number, kind, content, reason, 'ff' FROM journal "
       "WHERE seq=3",
       4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::copy_file("Sonuc.tps", "Kopya.tps", std::filesystem::copy_options::overwrite_existing);
    sql("Kopya.tps", c.statement);
    ResultFile copy;
    copy.set_name("Kopya.tps");
    ASSERT_TRUE(copy.open());
    EXPECT_EQ(copy.chain_at_open().first_bad, c.open_finds) << copy.chain_at_open().text();
    ChainState full;
    ASSERT_TRUE(copy.check_journal(full));
    EXPECT_EQ(full.first_bad, c.full_finds) << full.text();
  }
}

}  // namespace
}  // namespace burs::store
