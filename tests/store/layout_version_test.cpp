// The result and ranking files of layout version 1, as the program wrote them
// before files had versions (tests/data/layout_v1, 36 evaluated demo
// applicants and their ranking): they open, list what they held and take new
// results. A file of a later version is refused, naming both versions.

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

const std::string kFixtures = std::string(BURS_TEST_DATA) + "/layout_v1";

// The numbers and totals the fixture's result file held, by number.
Listed expected_results() {
  Listed out;
  std::istringstream in(read_file(kFixtures + "/results.txt"));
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

class LayoutV1Test : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    for (const char* name : {"Sonuc.tps", "SSONUC.tps"}) {
      std::filesystem::copy_file(kFixtures + "/" + name, name);
      std::filesystem::permissions(name, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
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

TEST_F(LayoutV1Test, TheResultFileOpensListsAndTakesANewResult) {
  const Listed expected = expected_results();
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

TEST_F(LayoutV1Test, TheRankingFileListsTheResultsFromTheHighestTotalDown) {
  File<RAP> ranking{ranking_file_kind()};
  ranking.set_name("SSONUC.tps");
  ASSERT_TRUE(ranking.open_for_reading());
  Listed ranked;
  RAP r;
  ASSERT_TRUE(ranking.set(kRecordOrder, r));
  while (ranking.next(r)) ranked.emplace_back(r.OGRNO.number(), r.TOPLAM);
  EXPECT_TRUE(std::is_sorted(ranked.begin(), ranked.end(), [](auto& a, auto& b) { return a.second > b.second; }));
  std::sort(ranked.begin(), ranked.end());
  EXPECT_EQ(ranked, expected_results());
}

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
  set_layout_version_for_tests(0);
  {
    File<SON> earlier{result_file_kind()};
    earlier.set_name("Eski.tps");
    ASSERT_TRUE(earlier.create());
    ASSERT_TRUE(earlier.open());
    SON r;
    r.OGRNO.set_number(5);
    r.TOPLAM = 50;
    ASSERT_TRUE(earlier.add(r));
  }
  set_layout_version_for_tests(kLayoutVersion);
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

}  // namespace
}  // namespace burs::store
