// The export's look-up against a real database through ODBC: the unqualified
// table name, the bound prefix with its wildcards escaped, and the exact
// number.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "database/odbc_applicant_table.h"
#include "outputs/ascii_export.h"
#include "outputs_fixture.h"
#include "support/test_postgres.h"
#include "ui/recorder.h"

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
  const auto lines = burs::testing::OutputsTest::lines_of(burs::testing::OutputsTest::read_file("BILGI.TXT"));
  ASSERT_EQ(lines.size(), 4u);
  const Field& egt = ASC::layout().field("BABAEGT");
  EXPECT_EQ(lines[1].substr(egt.offset, 2), "05");
  EXPECT_EQ(lines[1].substr(ASC::layout().field("HDUR").offset, 1), "1");
  EXPECT_EQ(lines[2].substr(egt.offset, 2), "03");
  EXPECT_EQ(lines[3].substr(egt.offset, 2), "03");

  // The escaped wildcard matches only itself.
  BRS b;
  ASSERT_TRUE(p->BURS().select(kApplicantQuery, applicant_prefix_pattern("0000000_123")));
  EXPECT_TRUE(p->BURS().next(b).is(Code::NoRecord));
  ASSERT_TRUE(p->BURS().select(kApplicantQuery, applicant_prefix_pattern("0000000")));
  int rows = 0;
  while (p->BURS().next(b)) ++rows;
  EXPECT_EQ(rows, 2);
}

}  // namespace
}  // namespace burs::outputs
