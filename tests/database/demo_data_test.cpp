#include "database/demo_data.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <filesystem>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "database/odbc_applicant_table.h"
#include "records/best_answers.h"
#include "records/calendar.h"
#include "records/cp1254.h"
#include "support/temp_dir.h"

namespace burs::database {
namespace {

using test::TempDir;

// Rows of a query on the file, read with SQLite itself.
std::vector<std::string> rows(const std::string& path, const std::string& sql, const char* param = nullptr) {
  sqlite3* db = nullptr;
  sqlite3_stmt* st = nullptr;
  std::vector<std::string> out;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
  if (param) sqlite3_bind_text(st, 1, param, -1, SQLITE_TRANSIENT);
  while (sqlite3_step(st) == SQLITE_ROW) {
    std::string row;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      const auto* t = sqlite3_column_text(st, i);
      row += (t ? reinterpret_cast<const char*>(t) : "<NULL>") + std::string("|");
    }
    out.push_back(row);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

std::string iso_date(DayNumber n) {
  const CivilDate d = civil_date(n);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

TEST(DemoDatabase, ReadsBackThroughOdbcWithTheEvaluationsStatement) {
  TempDir dir;
  const std::string path = dir.file(kDemoDatabaseName);
  ASSERT_TRUE(write_demo_database(path, 200));
  const std::string driver = find_sqlite_odbc_driver();
  ASSERT_FALSE(driver.empty()) << "the SQLite ODBC driver (libsqliteodbc) is not installed";

  auto table = make_odbc_applicant_table();
  ASSERT_TRUE(table->open(demo_connection_text(driver, path)));
  ASSERT_TRUE(table->select("SELECT * FROM OGR.BURS WHERE HDUR = 1"));
  const std::vector<std::string> active =
      rows(path, "SELECT OGRNO, OGRADI, BASTAR FROM BURS WHERE HDUR = 1 ORDER BY rowid");
  BRS rec;
  std::size_t n = 0;
  Status st;
  while ((st = table->next(rec))) {
    ASSERT_LT(n, active.size());
    EXPECT_EQ(active[n], rec.OGRNO.str() + "|" + to_utf8(rec.OGRADI.value()) + "|" + iso_date(rec.BASTAR) + "|");
    EXPECT_EQ(rec.HDUR, 1);
    if (n == 0) {
      // The first applicant holds the best answers.
      EXPECT_EQ(rec.OZDUR.value(), "E");
      EXPECT_EQ(rec.BABAMESLEK.value(), "19");
      EXPECT_EQ(rec.K4IS.value(), "HAYIR");
    }
    ++n;
  }
  EXPECT_TRUE(st.is(Code::NoRecord)) << st.text();
  EXPECT_EQ(n, active.size());
  EXPECT_GT(n, 150u);
  EXPECT_LT(n, 200u) << "some applications are not active";
}

TEST(DemoDatabase, HoldsEveryCodeBlanksAndCodesOutsideTheTables) {
  TempDir dir;
  const std::string path = dir.file(kDemoDatabaseName);
  ASSERT_TRUE(write_demo_database(path, kDemoApplicants));
  EXPECT_EQ(rows(path, "SELECT OGRNO FROM BURS").size(), static_cast<std::size_t>(kDemoApplicants));
  const std::vector<std::string> two_digit = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11",
                                              "12", "13", "14", "15", "16", "17", "18", "19", "20", "21", "22",
                                              "23", "24", "25", "26", "27", "28", "29", "30", "31"};
  auto first = [&](std::size_t n) { return std::vector<std::string>(two_digit.begin(), two_digit.begin() + n); };
  const struct {
    const char* field;
    std::vector<std::string> codes;
  } cases[] = {
      {"OZDUR", {"E", "", "X"}},
      {"DENE", {"E"}},
      {"AENGEL", {"E"}},
      {"EV", {"E"}},
      {"AYERLESIM", {"1", "2", "3", "4"}},
      {"KALYER", {"1", "2", "3", "4", "5", "6", "7", "8", "0"}},
      {"BABADUR", {"1", "2", "3", "4", "5"}},
      {"ANNEDUR", {"1", "2", "3"}},
      {"ANNEBABA", {"01", "02", "1"}},
      {"BABAEGT", first(5)},
      {"ANNEEGT", first(5)},
      {"BABAMESLEK", first(31)},
      {"ANNEMESLEK", first(31)},
      {"GM", {"3"}},
      {"EVDEG", first(7)},
      {"SOSGUV", first(6)},
      {"KARDES", first(13)},
      {"KIRA", {"1", "2", "3", "4", "9", "10", "16", "01", "04", "09", "17", "99"}},
      {"K1MED", {"02"}},
      {"K4MED", {"02"}},
      {"K1IS", {"HAYIR", "Çalışmıyor", "HAYIR."}},
      {"K4IS", {"HAYIR"}},
      {"GELIR", {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "00", "1"}},
      {"GEL3", {"1"}},
      {"GEL4", {"1"}},
      {"PARA1", {"1"}},
      {"PARA2", {"1"}},
      {"PARA3", {"1"}},
      {"PARA4", {"1"}},
      {"PARA8", {"1"}},
      {"PARA9", {"1"}},
      {"PARA10", {"1"}},
      {"AYLIK", first(8)},
  };
  for (const auto& c : cases) {
    for (const std::string& code : c.codes) {
      EXPECT_FALSE(rows(path, std::string("SELECT 1 FROM BURS WHERE ") + c.field + " = ?", code.c_str()).empty())
          << c.field << " never holds '" << code << "'";
    }
    EXPECT_FALSE(rows(path, std::string("SELECT 1 FROM BURS WHERE ") + c.field + " IS NULL").empty()) << c.field;
  }
  for (const char* state : {"0", "2"}) EXPECT_FALSE(rows(path, "SELECT 1 FROM BURS WHERE HDUR = ?", state).empty());
  EXPECT_FALSE(rows(path, "SELECT 1 FROM BURS WHERE HDUR IS NULL").empty());
  for (const char* letter : {"ç", "ğ", "ı", "İ", "ö", "ş", "ü"}) {
    const std::string like = std::string("%") + letter + "%";
    EXPECT_FALSE(rows(path, "SELECT 1 FROM BURS WHERE OGRADI || OGRSOY LIKE ?", like.c_str()).empty()) << letter;
  }
  EXPECT_GE(rows(path, "SELECT DISTINCT BIRADI, BOLADI FROM BURS").size(), 20u);
  EXPECT_FALSE(rows(path, "SELECT 1 FROM BURS WHERE CGUN1 || CGUN2 || CGUN3 || CGUN4 || CGUN5 <> ''").empty())
      << "part-time students";
}

// The look-alikes of a code (a case or a blank away from it) are planted
// now and then, each kind somewhere, and are no ordinary answer.
TEST(DemoDatabase, PlantsAFewLookAlikeAnswers) {
  TempDir dir;
  const std::string path = dir.file(kDemoDatabaseName);
  ASSERT_TRUE(write_demo_database(path, kDemoApplicants));
  const struct {
    const char* field;
    const char* answer;
  } planted[] = {{"OZDUR", "e"}, {"DENE", "e"},   {"AENGEL", "e"},   {"EV", "e"},
                 {"KIRA", " 4"}, {"KIRA", " 12"}, {"K1IS", "hayır"}, {"K2IS", "hayır"}};
  std::size_t total = 0;
  for (const auto& p : planted) {
    const std::size_t n = rows(path, std::string("SELECT 1 FROM BURS WHERE ") + p.field + " = ?", p.answer).size();
    EXPECT_GT(n, 0u) << p.field << " '" << p.answer << "'";
    total += n;
  }
  EXPECT_LE(total, static_cast<std::size_t>(kDemoApplicants / 50));
  // Nor does any other answer of the criteria hold a blank before it or a
  // small letter the codes do not have.
  for (const Answer& a : best_answers()) {
    if (std::string_view(a.field).substr(2) == "IS") continue;  // siblings' jobs are words
    const std::string sql =
        std::string("SELECT 1 FROM BURS WHERE (") + a.field + " LIKE ' %' OR " + a.field + " GLOB '*[a-z]*')";
    EXPECT_LE(rows(path, sql).size(), static_cast<std::size_t>(kDemoApplicants / 50)) << a.field;
  }
}

// Each row by student number: its column values, NULL as nothing.
using Table = std::map<std::string, std::map<std::string, std::optional<std::string>>>;

Table table_of(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_stmt* st = nullptr;
  Table out;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT * FROM BURS", -1, &st, nullptr), SQLITE_OK);
  while (sqlite3_step(st) == SQLITE_ROW) {
    std::map<std::string, std::optional<std::string>> row;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      const auto* t = sqlite3_column_text(st, i);
      row[sqlite3_column_name(st, i)] = t ? std::optional<std::string>(reinterpret_cast<const char*>(t)) : std::nullopt;
    }
    out[*row["OGRNO"]] = std::move(row);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

// The changes since an evaluation: each row before and after compared, each
// change of one of the four sorts only, as many of each as it says, a few in
// a thousand of each, and the same on the same database.
TEST(DemoDatabase, ChangesAFewApplicantsOfEachSortInPlace) {
  TempDir dir;
  const std::string path = dir.file(kDemoDatabaseName);
  ASSERT_TRUE(write_demo_database(path, kDemoApplicants));
  const Table before = table_of(path);
  DemoChanges done;
  ASSERT_TRUE(change_demo_database(path, done));
  const Table after = table_of(path);

  std::set<std::string> scoring;
  for (const Answer& a : best_answers()) scoring.insert(a.field);
  int deleted = 0, added = 0, withdrawn = 0, answers = 0;
  for (const auto& [number, row] : before) {
    const auto it = after.find(number);
    if (it == after.end()) {
      ++deleted;
      continue;
    }
    std::set<std::string> changed;
    for (const auto& [field, value] : row) {
      if (it->second.at(field) != value) changed.insert(field);
    }
    if (changed.empty()) continue;
    EXPECT_EQ(row.at("HDUR"), "1") << number << " was not active";
    if (changed.contains("HDUR")) {
      EXPECT_EQ(it->second.at("HDUR"), "0") << number;
      changed.erase("HNED");
      EXPECT_EQ(changed, std::set<std::string>{"HDUR"}) << number;
      ++withdrawn;
      continue;
    }
    EXPECT_LE(changed.size(), 2u) << number;
    for (const std::string& field : changed) EXPECT_TRUE(scoring.contains(field)) << number << " " << field;
    ++answers;
  }
  const std::string last = before.rbegin()->first;
  for (const auto& [number, row] : after) {
    if (before.contains(number)) continue;
    ++added;
    EXPECT_GT(number, last);
    EXPECT_EQ(number.size(), 11u);
    EXPECT_EQ(row.at("HDUR"), "1") << number;
  }
  EXPECT_EQ(deleted, done.deleted);
  EXPECT_EQ(added, done.added);
  EXPECT_EQ(withdrawn, done.withdrawn);
  EXPECT_EQ(answers, done.answers);
  for (const int n : {deleted, added, withdrawn, answers}) {
    EXPECT_GT(n, 0);
    EXPECT_LE(n, kDemoApplicants / 100);
  }

  const std::string other = dir.file("b.db");
  ASSERT_TRUE(write_demo_database(other, kDemoApplicants));
  ASSERT_TRUE(change_demo_database(other, done));
  EXPECT_EQ(table_of(other), after);
}

TEST(DemoDatabase, TheSameCountGivesTheSameApplicants) {
  TempDir dir;
  ASSERT_TRUE(write_demo_database(dir.file("a.db"), 80));
  ASSERT_TRUE(write_demo_database(dir.file("b.db"), 80));
  const auto a = rows(dir.file("a.db"), "SELECT * FROM BURS ORDER BY OGRNO");
  EXPECT_EQ(a.size(), 80u);
  EXPECT_EQ(a, rows(dir.file("b.db"), "SELECT * FROM BURS ORDER BY OGRNO"));
  // Written again over itself, a demo database is replaced.
  ASSERT_TRUE(write_demo_database(dir.file("a.db"), 5));
  EXPECT_EQ(rows(dir.file("a.db"), "SELECT * FROM BURS ORDER BY OGRNO").size(), 5u);
  // Its applicants' data is for its owner's eyes only.
  namespace fs = std::filesystem;
  EXPECT_EQ(fs::status(dir.file("a.db")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST(DemoDatabase, LeavesAFileThatIsNotOneUntouched) {
  TempDir dir;
  const std::string path = dir.file(kDemoDatabaseName);
  test::write_file(path, "bir not");
  EXPECT_TRUE(write_demo_database(path, 3).is(Code::NotOurs));
  DemoChanges done;
  EXPECT_TRUE(change_demo_database(path, done).is(Code::NotOurs));
  EXPECT_EQ(test::read_file(path), "bir not");

  const std::string missing = dir.file("yok.db");
  EXPECT_TRUE(change_demo_database(missing, done).is(Code::FileNotFound));
  EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
}  // namespace burs::database
