// The export's look-up against a real database through ODBC: the unqualified
// table name, the bound prefix with its wildcards escaped, and the exact
// number.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "database/odbc_applicant_table.h"
#include "outputs/ascii_export.h"
#include "outputs_fixture.h"
#include "support/odbc_connection.h"
#include "support/recorder.h"
#include "support/test_postgres.h"

namespace burs::outputs {
namespace {

class AsciiExportPg : public test::TempDirTest {
 protected:
  void SetUp() override {
    if (!test::PgDatabase::available()) GTEST_SKIP() << test::PgDatabase::skip_reason();
    TempDirTest::SetUp();
    db = std::make_unique<test::PgDatabase>();
    p = std::make_unique<Program>(database::make_odbc_applicant_table());
    ASSERT_TRUE(p->SONUC.create());
    ASSERT_TRUE(p->SONUC.open());
  }
  void TearDown() override {
    if (!p) return;
    p.reset();
    db.reset();
    TempDirTest::TearDown();
  }
  void add(std::string_view number, std::int32_t total) {
    SON s;
    s.OGRNO = number;
    s.TOPLAM = total;
    s.BABAEGT = "03";
    ASSERT_TRUE(p->SONUC.add(s));
  }

  std::unique_ptr<test::PgDatabase> db;
  std::unique_ptr<Program> p;
};

TEST_F(AsciiExportPg, LooksEachResultUpByItsExactNumber) {
  auto row = test::PgDatabase::full_row("00000000123");
  test::PgDatabase::set(row, "BABAEGT", "05");
  db->insert(row);
  db->insert(test::PgDatabase::full_row("12345678901"));
  db->insert(test::PgDatabase::full_row("00000001123"));
  add("00000000123", 90);
  add("123", 80);          // finds 12345678901 by its prefix only
  add("0000000_123", 70);  // '_' is no wildcard: finds nothing
  ASSERT_TRUE(p->BURS().open(db->connection()));

  ui::Recorder ui;
  auto window = ui.open_progress_window("ASCII DOSYASI", 0, 100, 3);
  AsciiExport report(*p, *window, ui);
  report.opened();
  EXPECT_TRUE(ui.messages().empty()) << ui.messages().at(0);
  EXPECT_EQ(report.written(), 3);
  EXPECT_EQ(report.found(), 1);
  const auto lines = burs::test::OutputsTest::lines_of(burs::test::OutputsTest::read_file("BILGI.TXT"));
  ASSERT_EQ(lines.size(), 4u);
  const Field& egt = ASC::layout().field("BABAEGT");
  EXPECT_EQ(lines[1].substr(egt.offset, 2), "05");
  EXPECT_EQ(lines[1].substr(ASC::layout().field("HDUR").offset, 1), "1");
  EXPECT_EQ(lines[2].substr(egt.offset, 2), "03");
  EXPECT_EQ(lines[3].substr(egt.offset, 2), "03");

  // The bound values are never wildcards: the look-up finds only its own text.
  db->insert(test::PgDatabase::full_row("0000000_123"));
  BRS b;
  ASSERT_TRUE(p->BURS().prepare(kApplicantQuery));
  for (const char* number : {"0000000_123", "00000000123"}) {
    ASSERT_TRUE(p->BURS().execute(applicant_lookup_params(number)));
    ASSERT_TRUE(p->BURS().next(b));
    EXPECT_EQ(b.OGRNO.view(), number);
    EXPECT_TRUE(p->BURS().next(b).is(Code::NoRecord));
  }
}

// The column as a database's owner may have declared it: the rows that the
// number begins with are the same, blanks at its end or not.
TEST_F(AsciiExportPg, CopiesTheRowOfExactlyTheNumberWhateverTheColumnsType) {
  add("12345678901", 90);
  add("00000000555", 80);
  add("00000000123", 70);
  for (const char* type : {"varchar(12)", "char(12)", "text"}) {
    SCOPED_TRACE(type);
    db->exec("DELETE FROM ogr.burs");
    db->exec(std::string("ALTER TABLE ogr.burs ALTER COLUMN ogrno TYPE ") + type);
    for (const auto& [number, egt] : std::vector<std::pair<std::string, std::string>>{
             {"12345678901", "05"}, {"123456789012", "07"}, {"000000005551", "07"}, {"00000000123 ", "05"}}) {
      auto row = test::PgDatabase::full_row(number);
      test::PgDatabase::set(row, "BABAEGT", egt);
      db->insert(row);
    }
    ASSERT_TRUE(p->BURS().open(db->connection()));
    ui::Recorder ui;
    auto window = ui.open_progress_window("ASCII DOSYASI", 0, 100, 3);
    AsciiExport report(*p, *window, ui);
    report.opened();
    p->BURS().close();
    EXPECT_TRUE(ui.messages().empty()) << ui.messages().at(0);
    EXPECT_EQ(report.found(), 2);
    const auto lines = burs::test::OutputsTest::lines_of(burs::test::OutputsTest::read_file("BILGI.TXT"));
    ASSERT_EQ(lines.size(), 4u);
    const Field& egt = ASC::layout().field("BABAEGT");
    EXPECT_EQ(lines[1].substr(egt.offset, 2), "05");
    EXPECT_EQ(lines[2].substr(egt.offset, 2), "03");
    EXPECT_EQ(lines[3].substr(egt.offset, 2), "05");
  }
}

// On a table of 5,000 applicants the look-up goes through the key's index
// whatever the column's type; a scan of the whole table per result makes the
// export grow with the square of the results.
TEST_F(AsciiExportPg, LookUpIsServedByTheKeysIndex) {
  db->exec("INSERT INTO ogr.burs (ogrno, hdur) SELECT lpad(i::text, 11, '0'), 1 FROM generate_series(1, 5000) AS s(i)");
  burs::test::OdbcConnection conn(db->connection());
  // Every parameter the pattern of a number: a value without a wildcard
  // would let a prefix match pass for an equality.
  const std::vector<std::string> params(burs::test::parameter_count(kApplicantQuery), "00000000123%");
  for (const char* type : {"varchar(11)", "char(11)", "text"}) {
    db->exec(std::string("ALTER TABLE ogr.burs ALTER COLUMN ogrno TYPE ") + type);
    db->exec("ANALYZE ogr.burs");
    std::string plan;
    for (const auto& row : conn.rows("EXPLAIN " + std::string(kApplicantQuery), params)) plan += row.at(0) + "\n";
    EXPECT_EQ(plan.find("Seq Scan"), std::string::npos) << type << ":\n" << plan;
    EXPECT_NE(plan.find("Index"), std::string::npos) << type << ":\n" << plan;
  }
}

}  // namespace
}  // namespace burs::outputs
