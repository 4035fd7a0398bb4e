// Code columns that the applicant table holds as numbers lose their leading
// zeros: the evaluation, the export and the check name them in one stop
// prompt, with the same text, before any of them uses a row. Values changed
// to fit the record are counted at the end of each.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "cli/commands.h"
#include "database/applicant_schema.h"
#include "database/demo_data.h"
#include "support/odbc_connection.h"

namespace burs::cli {
namespace {

using test::Outcome;

// The line of `err` that names the columns; empty when there is none.
std::string column_prompt(const std::string& err) {
  const auto at = err.find("Başvuru tablosunun şu sütunu metin değil: ");
  if (at == std::string::npos) return {};
  return err.substr(at, err.find('\n', at) - at);
}

TEST(NonTextColumns, EvaluationExportAndCheckNameThemAlike) {
  const std::string driver = database::find_sqlite_odbc_driver();
  if (driver.empty()) GTEST_SKIP() << "SQLite ODBC driver not installed";
  const test::TempDir tmp;
  const std::string& dir = tmp.path();
  for (const std::vector<std::string>& cmd :
       std::vector<std::vector<std::string>>{{"demo", "--applicants", "40"}, {"evaluate"}, {"ascii"}}) {
    const Outcome r = test::run_batch_in(dir, cmd);
    ASSERT_EQ(r.rc, kExitOk) << cmd[0] << ": " << r.err;
  }
  const std::string earlier = test::read_file(dir + "/BILGI.TXT");
  {
    // The table made anew with BABAEGT an INTEGER column, its rows kept.
    test::OdbcConnection db(database::demo_connection_text(driver, dir + "/" + database::kDemoDatabaseName));
    std::string create = database::create_table_sql(database::Dialect::Sqlite);
    const std::string column =
        "BABAEGT " + database::column_type(database::Dialect::Sqlite, BRS::layout().index_of("BABAEGT"));
    ASSERT_NE(create.find(column), std::string::npos);
    create.replace(create.find(column), column.size(), "BABAEGT INTEGER");
    db.exec("ALTER TABLE BURS RENAME TO ESKI");
    db.exec(create);
    db.exec("INSERT INTO BURS SELECT * FROM ESKI");
    db.exec("DROP TABLE ESKI");
  }

  // Ended at the prompt: nothing is used, the status says so.
  std::string prompt;
  for (const char* cmd : {"evaluate", "ascii", "check"}) {
    SCOPED_TRACE(cmd);
    const Outcome r = test::run_batch_in(dir, {cmd});
    EXPECT_NE(r.rc, kExitOk) << r.err;
    const std::string said = column_prompt(r.err);
    EXPECT_NE(said.find("BABAEGT ("), std::string::npos) << r.err;
    if (prompt.empty()) prompt = said;
    EXPECT_EQ(said, prompt);
    EXPECT_EQ(r.out.find("BABAEGT"), std::string::npos) << "no finding: the check read no row";
  }
  EXPECT_EQ(test::read_file(dir + "/BILGI.TXT"), earlier);

  // Going on runs the job as the table gives its rows.
  const Outcome ascii = test::run_batch_in(dir, {"--go-on", "ascii"});
  EXPECT_EQ(ascii.rc, kExitOk) << ascii.err;
  EXPECT_EQ(column_prompt(ascii.err), prompt);
  EXPECT_NE(test::read_file(dir + "/BILGI.TXT"), earlier);
  const Outcome check = test::run_batch_in(dir, {"--go-on", "check"});
  EXPECT_EQ(column_prompt(check.err), prompt);
  EXPECT_NE(check.out.find("BABAEGT"), std::string::npos) << "the codes without their zeros differ: " << check.out;
}

// Dates that are none and BLOBs in the rows of active applicants: each job
// says once, per column, how many of the rows it read were changed.
TEST(ValueChanges, EvaluationExportAndCheckCountTheRowsTheyRead) {
  const std::string driver = database::find_sqlite_odbc_driver();
  if (driver.empty()) GTEST_SKIP() << "SQLite ODBC driver not installed";
  const test::TempDir tmp;
  const std::string& dir = tmp.path();
  ASSERT_EQ(test::run_batch_in(dir, {"demo", "--applicants", "40"}).rc, kExitOk);
  {
    test::OdbcConnection db(database::demo_connection_text(driver, dir + "/" + database::kDemoDatabaseName));
    const std::string active = "(SELECT OGRNO FROM BURS WHERE HDUR = 1 ORDER BY OGRNO LIMIT ";
    db.exec("UPDATE BURS SET BASTAR = 'garbage' WHERE OGRNO IN " + active + "3)");
    db.exec("UPDATE BURS SET ISAD = X'000102' WHERE OGRNO IN " + active + "2)");
  }
  for (const char* cmd : {"evaluate", "ascii", "check"}) {
    SCOPED_TRACE(cmd);
    const Outcome r = test::run_batch_in(dir, {cmd});
    EXPECT_NE(r.rc, kExitUsage) << r.err;
    const std::string heading = "Başvuru tablosundan okunan bazı değerler kayda sığmadığı için değiştirildi:";
    const auto at = r.err.find(heading);
    ASSERT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(heading, at + 1), std::string::npos) << "said once: " << r.err;
    EXPECT_NE(r.err.find("  BASTAR: 3 satırda tarih olmayan değer 0 alındı\n", at), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("  ISAD: 2 satırda ikili değer (BLOB) onaltılık yazısıyla alındı\n", at), std::string::npos)
        << r.err;
  }
}

}  // namespace
}  // namespace burs::cli
