// The result and ranking files of every layout version the program has
// written (tests/data/layout_vN, 36 evaluated demo applicants and their
// ranking; version 1 as the program wrote them before files had versions,
// versions 2 and 3 from the same applicants, some of whose unit and
// department texts differ only in case, version 4, which added each
// record's checksum, the version-3 files brought up to date by a writer):
// they open, list what they held (every record checked as it is read) and
// take new results. A file of a later version is refused, naming both
// versions.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "records/list_records.h"
#include "records/result_records.h"
#include "store/indexed_file.h"
#include "store/results.h"
#include "support/temp_dir.h"

namespace burs::store {
namespace {

using test::read_file;
using test::TempDirTest;
using Listed = std::vector<std::pair<long long, long long>>;  // number, total

std::string fixtures(int version) { return std::string(BURS_TEST_DATA) + "/layout_v" + std::to_string(version); }
const std::string kFixtures = fixtures(1);

// The numbers and totals a fixture's result file held, by number.
Listed expected_results(const std::string& folder = kFixtures) {
  Listed out;
  std::istringstream in(read_file(folder + "/results.txt"));
  long long no = 0, total = 0;
  while (in >> no >> total) out.emplace_back(no, total);
  return out;
}

int user_version(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr);
  const int v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
  sqlite3_finalize(st);
  sqlite3_close(db);
  return v;
}

void set_user_version(const std::string& path, int v) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, ("PRAGMA user_version=" + std::to_string(v)).c_str(), nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

// The fixture's two files of `version` copied into the current folder, the
// result file as `result_name`.
void copy_fixture(int version, const std::string& result_name = "Sonuc.tps") {
  for (const std::string name : {"Sonuc.tps", "SSONUC.tps"}) {
    const std::string to = name == "Sonuc.tps" ? result_name : name;
    std::filesystem::copy_file(fixtures(version) + "/" + name, to, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(to, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
}

class LayoutV1Test : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    copy_fixture(1);
  }

  static Listed by_number(File<SON>& f) {
    Listed out;
    SON r;
    EXPECT_TRUE(f.set(NOKEY, r));
    Status s;
    while ((s = f.next(r))) out.emplace_back(r.OGRNO.number(), r.TOPLAM);
    EXPECT_TRUE(s.is(Code::NoRecord)) << s.text();
    return out;
  }
};

class EveryLayoutTest : public TempDirTest, public testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    copy_fixture(GetParam());
  }
};

TEST_P(EveryLayoutTest, TheResultFileOpensListsAndTakesANewResult) {
  const Listed expected = expected_results(fixtures(GetParam()));
  ASSERT_EQ(expected.size(), 36u);
  auto listed = [](Results& r) {
    Listed out;
    const Status s = r.for_each(NOKEY, SON(), [&](const SON& each) {
      out.emplace_back(each.OGRNO.number(), each.TOPLAM);
      return true;
    });
    EXPECT_TRUE(s.is(Code::NoRecord)) << s.text();
    return out;
  };
  {
    Results reader;
    ASSERT_TRUE(reader.open_for_reading());
    EXPECT_EQ(listed(reader), expected);
  }
  Results writer;
  ASSERT_TRUE(writer.open());
  EXPECT_EQ(listed(writer), expected);
  SON added;
  added.OGRNO.set_number(20990000001);
  added.OGRADI = "YENİ";
  added.TOPLAM = 990;
  ASSERT_TRUE(writer.add(added));
  ASSERT_TRUE(writer.commit());
  writer.close();
  EXPECT_EQ(user_version("Sonuc.tps"), kLayoutVersion);

  Listed now = expected;
  now.emplace_back(20990000001, 990);
  Results again;
  ASSERT_TRUE(again.open_for_reading());
  EXPECT_EQ(listed(again), now);
  SON top;
  top.TOPLAM = 9999;
  long long first = 0;
  (void)again.for_each(NOTKEY, top, [&](const SON& each) {
    first = each.OGRNO.number();
    return false;
  });
  EXPECT_EQ(first, 20990000001) << "the highest total first";
}

TEST_P(EveryLayoutTest, TheRankingFileListsTheResultsFromTheHighestTotalDown) {
  File<RAP> ranking{ranking_file_kind()};
  ranking.set_name("SSONUC.tps");
  ASSERT_TRUE(ranking.open_for_reading());
  Listed ranked;
  RAP r;
  ASSERT_TRUE(ranking.set(kRecordOrder, r));
  while (ranking.next(r)) ranked.emplace_back(r.OGRNO.number(), r.TOPLAM);
  EXPECT_TRUE(std::is_sorted(ranked.begin(), ranked.end(), [](auto& a, auto& b) { return a.second > b.second; }));
  std::sort(ranked.begin(), ranked.end());
  EXPECT_EQ(ranked, expected_results(fixtures(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EveryLayoutTest, testing::Values(1, 2, 3, 4));

TEST_F(LayoutV1Test, AFileOfALaterVersionIsRefusedNamingBothVersions) {
  struct Case {
    const char* name;
    const FileKind& kind;
  };
  for (const Case& c : {Case{"Sonuc.tps", result_file_kind()}, Case{"SSONUC.tps", ranking_file_kind()}}) {
    SCOPED_TRACE(c.name);
    set_user_version(c.name, kLayoutVersion + 1);
    const std::string before = read_file(c.name);
    IndexedFile f(c.kind);
    f.set_name(c.name);
    for (const Status& s : {f.open(), f.open_for_reading(), f.create()}) {
      EXPECT_TRUE(s.is(Code::NotOurs)) << s.text();
      EXPECT_NE(s.text().find("sürüm " + std::to_string(kLayoutVersion + 1)), std::string::npos) << s.text();
      EXPECT_NE(s.text().find("sürüm " + std::to_string(kLayoutVersion)), std::string::npos) << s.text();
    }
    EXPECT_FALSE(f.is_open());
    EXPECT_EQ(read_file(c.name), before) << "left as it was";
  }
}

// An earlier version (keys of the earlier form) is read as it is and brought
// up to date by the first writer, in one step that leaves the version the
// program's own.
TEST_F(LayoutV1Test, AnEarlierVersionIsReadAsItIsAndUpdatedByAWriter) {
  {
    File<SON> earlier{result_file_kind(), Environment{.layout_version = 0}};
    earlier.set_name("Eski.tps");
    ASSERT_TRUE(earlier.create());
    ASSERT_TRUE(earlier.open());
    SON r;
    r.OGRNO.set_number(5);
    r.TOPLAM = 50;
    ASSERT_TRUE(earlier.add(r));
  }
  ASSERT_EQ(user_version("Eski.tps"), 0);
  {
    File<SON> reader{result_file_kind()};
    reader.set_name("Eski.tps");
    ASSERT_TRUE(reader.open_for_reading());
    EXPECT_EQ(by_number(reader), (Listed{{5, 50}}));
  }
  EXPECT_EQ(user_version("Eski.tps"), 0) << "a reader changes nothing";
  File<SON> writer{result_file_kind()};
  writer.set_name("Eski.tps");
  ASSERT_TRUE(writer.open());
  EXPECT_EQ(by_number(writer), (Listed{{5, 50}}));
  writer.close();
  EXPECT_EQ(user_version("Eski.tps"), kLayoutVersion);
}

// The version-2 fixture's unit and department texts differ only in case
// ("Tıp Fakültesi", "TIP FAKÜLTESİ", "tıp fakültesi"; "Zootekni",
// "ZOOTEKNİ"), and its unit key interleaves them by total. A reader lists
// one run per exact text and leaves the file as it was; the first writer
// rebuilds the keys in one step with the upgrade's journal entry, and the
// key then gives the order in which today's program wrote the same results.
TEST_F(TempDirTest, AVersion2FileIsListedOneRunPerExactUnitTextAndUpgradedByAWriter) {
  copy_fixture(2);
  copy_fixture(3, "Bugun.tps");
  using Units = std::vector<std::pair<std::string, long long>>;  // unit and department, number
  const auto entry = [](const SON& r) {
    return std::pair(std::string(r.BIRADI.view()) + "|" + std::string(r.BOLADI.view()), r.OGRNO.number());
  };
  // A pass over the results on the unit key, as the listings by unit read.
  const auto pass = [&](const std::string& name) {
    Results results;
    results.set_name(name);
    EXPECT_TRUE(results.open_for_reading());
    Units out;
    SON from;
    from.TOPLAM = 2000;
    const Status s =
        results.for_each(KODKEY, from, FieldSet(SON::layout(), {"OGRNO", "BIRADI", "BOLADI"}), [&](const SON& r) {
          out.push_back(entry(r));
          return true;
        });
    EXPECT_TRUE(s.is(Code::NoRecord)) << s.text();
    return out;
  };
  // The unit key's own order, record by record.
  const auto walk = [&](const std::string& name) {
    File<SON> f{result_file_kind()};
    f.set_name(name);
    EXPECT_TRUE(f.open_for_reading());
    Units out;
    SON r;
    r.TOPLAM = 2000;
    EXPECT_TRUE(f.set(KODKEY, r));
    while (f.next(r)) out.push_back(entry(r));
    return out;
  };
  const auto runs = [](const Units& units) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < units.size(); ++i) n += i == 0 || units[i].first != units[i - 1].first;
    return n;
  };
  const auto texts = [](const Units& units) {
    std::vector<std::string> all;
    for (const auto& u : units) all.push_back(u.first);
    std::sort(all.begin(), all.end());
    return static_cast<std::size_t>(std::unique(all.begin(), all.end()) - all.begin());
  };

  const Units today = walk("Bugun.tps");
  ASSERT_EQ(today.size(), 36u);
  EXPECT_EQ(runs(today), texts(today)) << "today's program: one run per exact text";
  const Units own = walk("Sonuc.tps");
  ASSERT_GT(runs(own), texts(own)) << "the fixture's own keys interleave texts that differ only in case";

  EXPECT_EQ(pass("Sonuc.tps"), today);
  EXPECT_EQ(user_version("Sonuc.tps"), 2) << "a reader changes nothing";

  {
    Results writer;
    ASSERT_TRUE(writer.open());
    std::vector<JournalEntry> entries;
    ASSERT_TRUE(writer.journal("", [&](const JournalEntry& e) { entries.push_back(e); }));
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().kind, kEntryUpgrade);
    EXPECT_EQ(entries.back().content, "Kayıt düzeni sürüm 2 → sürüm " + std::to_string(kLayoutVersion));
    EXPECT_TRUE(writer.chain_at_open().sound());
    ChainState chain;
    ASSERT_TRUE(writer.check_journal(chain));
    EXPECT_TRUE(chain.sound());
  }
  EXPECT_EQ(user_version("Sonuc.tps"), kLayoutVersion);
  EXPECT_EQ(walk("Sonuc.tps"), today);
  EXPECT_EQ(pass("Sonuc.tps"), today);
}

}  // namespace
}  // namespace burs::store
