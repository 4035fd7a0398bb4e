// The export over the demo database (SQLite through its ODBC driver), as the
// batch tool and the desktop program run it: the look-up's plan on a table
// of 5,000 applicants, the rows it copies, and the table it opens itself.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "database/applicants.h"
#include "database/connection_setting.h"
#include "database/demo_data.h"
#include "database/odbc_applicant_table.h"
#include "database/registry.h"
#include "outputs/ascii_export.h"
#include "outputs_fixture.h"
#include "support/odbc_connection.h"
#include "support/recorder.h"
#include "support/result_record.h"
#include "support/temp_dir.h"

namespace burs::outputs {
namespace {

using burs::test::OdbcConnection;
using burs::test::OutputsTest;

class AsciiExportSqlite : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    const std::string driver = database::find_sqlite_odbc_driver();
    ASSERT_FALSE(driver.empty()) << "the SQLite ODBC driver (libsqliteodbc) is not installed";
    const std::string path = dir_ + "/" + database::kDemoDatabaseName;
    ASSERT_TRUE(database::write_demo_database(path, 5000));
    connection = database::demo_connection_text(driver, path);
    p = std::make_unique<Program>(database::make_odbc_applicant_table());
    // The setting through which the export opens the table itself.
    p->registry_file = dir_ + "/registry.reg";
    std::string value;
    ASSERT_TRUE(database::encode_connection(connection, value));
    ASSERT_TRUE(database::write_reg_file_value(p->registry_file, database::kConnectionKey,
                                               database::kConnectionValueName, value));
    ASSERT_TRUE(p->local_results()->create());
    ASSERT_TRUE(p->local_results()->open());
  }
  void TearDown() override { p.reset(); }

  std::string connection;
  std::unique_ptr<Program> p;
};

TEST_F(AsciiExportSqlite, LookUpIsServedByTheKeysIndex) {
  OdbcConnection db(connection);
  // As the applicant table attaches the file to itself.
  db.exec("ATTACH DATABASE '" + dir_ + "/" + std::string(database::kDemoDatabaseName) + "' AS OGR");
  std::vector<std::string> numbers;
  for (int i = 1; i <= 100; ++i) numbers.push_back(std::to_string(20200000000LL + i * 31));
  const auto plan = db.rows("EXPLAIN QUERY PLAN " + database::look_up_sql(), database::look_up_params(numbers));
  ASSERT_FALSE(plan.empty());
  for (const auto& step : plan) {
    ASSERT_FALSE(step.empty());
    EXPECT_EQ(step.back().find("SCAN"), std::string::npos) << "a full scan of the table per result: " << step.back();
    EXPECT_NE(step.back().find("INDEX"), std::string::npos) << step.back();
  }
}

TEST_F(AsciiExportSqlite, CopiesTheRowOfExactlyTheNumberAndClosesTheTableItOpened) {
  OdbcConnection db(connection);
  const char* insert = "INSERT INTO BURS (OGRNO, HDUR, BABAEGT, OGRADI) VALUES (?, '1', ?, ?)";
  db.exec(insert, {"12345678901", "05", "Kısa"});
  db.exec(insert, {"123456789012", "07", "Uzun"});  // one digit more, read after the exact one
  db.exec(insert, {"000000005551", "07", "Uzun"});
  db.exec(insert, {"00000000123 ", "05", "Boşluklu"});
  const auto demo = db.rows("SELECT OGRNO, OGRADI, BABAEGT FROM BURS WHERE OGRNO LIKE '2020%' ORDER BY OGRNO LIMIT 1");
  ASSERT_EQ(demo.size(), 1u);

  for (const auto& [number, total] : {std::pair<std::int64_t, int>{12345678901, 90}, {555, 80}, {123, 70}}) {
    ASSERT_TRUE(p->SONUC.add(test::result_record(number, "Eski", "Kaya", total, "FEN", "FİZİK")));
  }
  ASSERT_TRUE(p->SONUC.add(test::result_record(std::stoll(demo[0][0]), "Eski", "Kaya", 60, "FEN", "FİZİK")));

  ui::Recorder ui;
  auto window = ui.open_progress_window("ASCII DOSYASI", 0, 100, 3);
  AsciiExport report(*p, *window, ui);
  report.opened();
  EXPECT_TRUE(ui.messages().empty()) << ui.messages().at(0);
  EXPECT_TRUE(ui.stops().empty());
  EXPECT_EQ(report.found(), 3);

  const auto lines = OutputsTest::lines_of(OutputsTest::read_file("BILGI.TXT"));
  ASSERT_EQ(lines.size(), 5u);
  const struct {
    const char* first_name;
    std::string father_education;
  } want[] = {{"Kısa", "05"}, {"Eski", "03"}, {"Boşluklu", "05"}, {demo[0][1].c_str(), demo[0][2]}};
  const Field& name = ASC::layout().field("OGRADI");
  const Field& egt = ASC::layout().field("BABAEGT");
  for (std::size_t i = 0; i < 4; ++i) {
    std::string first = from_utf8(want[i].first_name);
    first.resize(name.size, ' ');
    EXPECT_EQ(lines[i + 1].substr(name.offset, name.size), first) << i;
    std::string father = want[i].father_education;
    father.resize(egt.size, ' ');
    EXPECT_EQ(lines[i + 1].substr(egt.offset, egt.size), father) << i;
  }

  // The export opened the table itself, and closed it: an evaluation later
  // in this run opens it again.
  EXPECT_FALSE(p->BURS().is_open());
  EXPECT_TRUE(p->BURS().open(connection));
}

}  // namespace
}  // namespace burs::outputs
