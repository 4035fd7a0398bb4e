// A result file whose journal the program wrote with today's layout of an
// entry's hash (tests/data/journal_v1: an evaluation's commit and run, an
// EKLE, two DÜZELT, one of them a new number, and a SİL; journal.txt is
// `burs-batch journal` of it). Every office's file holds entries hashed so:
// the file must open with its chain sound, each entry's stored hash that of
// its content, for as long as the program reads such files.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "store/journal.h"
#include "store/results.h"
#include "support/temp_dir.h"

namespace burs::store {
namespace {

using test::read_file;
using test::TempDirTest;

const std::string kFixture = std::string(BURS_TEST_DATA) + "/journal_v1";

// The lines of journal.txt, each split at its tabs.
std::vector<std::vector<std::string>> listed_entries() {
  std::vector<std::vector<std::string>> out;
  std::istringstream in(read_file(kFixture + "/journal.txt"));
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
      fields.push_back(line.substr(from, tab - from));
    fields.push_back(line.substr(from));
    out.push_back(std::move(fields));
  }
  return out;
}

std::vector<JournalEntry> entries(Results& r) {
  std::vector<JournalEntry> out;
  EXPECT_TRUE(r.journal("", [&](const JournalEntry& e) { out.push_back(e); }));
  return out;
}

class JournalFixtureTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    std::filesystem::copy_file(kFixture + "/Sonuc.tps", "Sonuc.tps");
    std::filesystem::permissions("Sonuc.tps", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
};

TEST_F(JournalFixtureTest, AReaderFindsEveryEntryAsListedAndItsHashThatOfItsContent) {
  const auto listed = listed_entries();
  ASSERT_EQ(listed.size(), 7u);
  const std::string before = read_file("Sonuc.tps");
  {
    Results reader;
    ASSERT_TRUE(reader.open_for_reading());
    const std::vector<JournalEntry> stored = entries(reader);
    ASSERT_EQ(stored.size(), listed.size());
    std::vector<std::string> kinds;
    std::string previous;
    for (std::size_t i = 0; i < stored.size(); ++i) {
      const JournalEntry& e = stored[i];
      SCOPED_TRACE(e.seq);
      kinds.push_back(e.kind);
      const std::vector<std::string> shown = {std::to_string(e.seq), visible_text(e.time),    visible_text(e.user),
                                              visible_text(e.host),  visible_text(e.program), visible_text(e.number),
                                              visible_text(e.kind),  visible_text(e.content), visible_text(e.reason),
                                              visible_text(e.hash)};
      EXPECT_EQ(shown, listed[i]);
      EXPECT_EQ(file_internals::entry_hash(e, previous), e.hash) << "the hash of its content and the one before";
      previous = e.hash;
    }
    EXPECT_EQ(kinds,
              (std::vector<std::string>{std::string(kEntryRunPart), std::string(kEntryRun), std::string(kEntryAdd),
                                        std::string(kEntryCorrect), std::string(kEntryCorrect),
                                        std::string(kEntryRenumber), std::string(kEntryRemove)}));
    ChainState chain;
    ASSERT_TRUE(reader.check_journal(chain));
    EXPECT_TRUE(chain.sound()) << chain.text();
    EXPECT_EQ(chain.entries, 7);
    EXPECT_EQ(chain.text(), "Değişiklik günlüğü sağlam (7 kayıt).");
  }
  EXPECT_EQ(read_file("Sonuc.tps"), before) << "a reader changes nothing";
}

// A writer checks the chain at its open on from the file's proven entry, or
// as a whole where the file keeps no proven entry; either finds it sound,
// and the entry it appends follows the fixture's last.
TEST_F(JournalFixtureTest, AWriterFindsTheChainSoundAndGoesOnFromIt) {
  for (const bool proven : {true, false}) {
    SCOPED_TRACE(proven ? "from the proven entry" : "the whole chain");
    std::filesystem::copy_file(kFixture + "/Sonuc.tps", "Sonuc.tps", std::filesystem::copy_options::overwrite_existing);
    if (!proven) {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open("Sonuc.tps", &db), SQLITE_OK);
      EXPECT_EQ(sqlite3_exec(db, "UPDATE burs_meta SET proven_seq=NULL, proven_hash=NULL", nullptr, nullptr, nullptr),
                SQLITE_OK);
      sqlite3_close(db);
    }
    Results writer;
    ASSERT_TRUE(writer.open());
    EXPECT_TRUE(writer.chain_at_open().sound()) << writer.chain_at_open().text();
    EXPECT_EQ(writer.chain_at_open().entries, 7);
    SON added;
    added.OGRNO.set_number(20990000001);
    added.TOPLAM = 300;
    ASSERT_TRUE(writer.add(added));
    ChainState chain;
    ASSERT_TRUE(writer.check_journal(chain));
    EXPECT_TRUE(chain.sound()) << chain.text();
    EXPECT_EQ(chain.entries, 8);
    const std::vector<JournalEntry> all = entries(writer);
    ASSERT_EQ(all.size(), 8u);
    EXPECT_EQ(all[7].kind, kEntryAdd);
    EXPECT_EQ(all[7].hash, file_internals::entry_hash(all[7], listed_entries()[6][9]));
    writer.close();

    Results again;
    ASSERT_TRUE(again.open());
    EXPECT_TRUE(again.chain_at_open().sound()) << again.chain_at_open().text();
    EXPECT_EQ(again.chain_at_open().entries, 8);
  }
}

}  // namespace
}  // namespace burs::store
