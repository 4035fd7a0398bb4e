// A result damaged in its surname, its total or its key is refused by every
// job that reads it: the job names the record by its number, fails, and
// prints nothing of it; `verify` finds it too. The same file undamaged
// passes every job.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "cli/commands.h"
#include "support/temp_dir.h"

namespace burs::cli {
namespace {

using test::Outcome;
using test::run_batch_in;

std::string query(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  std::string out;
  char* msg = nullptr;
  const int rc = sqlite3_exec(
      db, sql.c_str(),
      [](void* to, int, char** values, char**) {
        if (values[0]) *static_cast<std::string*>(to) = values[0];
        return 0;
      },
      &out, &msg);
  EXPECT_EQ(rc, SQLITE_OK) << (msg ? msg : "") << " in " << sql;
  sqlite3_free(msg);
  sqlite3_close(db);
  return out;
}

TEST(DamagedRecord, IsRefusedByEveryJobThatReadsIt) {
  test::TempDir dir;
  ASSERT_EQ(run_batch_in(dir.path(), {"demo", "--applicants", "120"}).rc, kExitOk);
  ASSERT_EQ(run_batch_in(dir.path(), {"evaluate"}).rc, kExitOk);
  const std::string file = dir.file("Sonuc.tps");
  const std::string clean = dir.file("temiz.tps");
  std::filesystem::copy_file(file, clean);
  // The highest total: first in the ranking, in every listing and export.
  const std::string number = query(file, "SELECT OGRNO FROM records ORDER BY k_NOTKEY, seq LIMIT 1");
  const std::string surname = query(file, "SELECT OGRSOY FROM records WHERE OGRNO='" + number + "'");
  ASSERT_EQ(number.size(), 11u);
  ASSERT_GE(surname.size(), 2u);
  const std::string where = " WHERE OGRNO='" + number + "'";

  struct Damage {
    const char* name;
    std::string sql;
  };
  const std::vector<Damage> damages = {
      {"none", ""},
      {"surname", "UPDATE records SET OGRSOY='\"'||substr(OGRSOY,2)" + where},
      {"total", "UPDATE records SET TOPLAM=TOPLAM-1" + where},
      {"total key", "UPDATE records SET k_NOTKEY=(SELECT max(k_NOTKEY) FROM records)" + where},
  };
  const std::vector<std::vector<std::string>> jobs = {
      {"explain", number}, {"results"}, {"results", "--sort", "score"}, {"listing", "general"}, {"transfer"}, {"ascii"},
      {"check"},           {"verify"},
  };
  const std::string refused = "Öğrenci numarası " + number + " olan kayıt bozuk";
  for (const Damage& d : damages) {
    for (const auto& job : jobs) {
      SCOPED_TRACE(std::string(d.name) + " / " + job[0] + (job.size() > 1 ? " " + job[1] : ""));
      std::filesystem::copy_file(clean, file, std::filesystem::copy_options::overwrite_existing);
      if (!d.sql.empty()) query(file, d.sql);
      const Outcome o = run_batch_in(dir.path(), job);
      const std::string said = o.out + o.err;
      if (d.sql.empty()) {
        // The check reports the demo's planted findings with a failure status.
        if (job[0] != "check") {
          EXPECT_EQ(o.rc, kExitOk) << said;
        }
        EXPECT_EQ(said.find("kayıt bozuk"), std::string::npos) << said;
        continue;
      }
      EXPECT_NE(o.rc, kExitOk) << said;
      EXPECT_NE(said.find(refused), std::string::npos) << said;
      if (job[0] == "results") {
        EXPECT_EQ(o.out.find(number), std::string::npos) << "printed with wrong data";
      }
    }
  }
}

}  // namespace
}  // namespace burs::cli
