#include "database/driver_hints.h"

#include <gtest/gtest.h>

#include <string>

#include "database/odbc_applicant_table.h"
#include "support/test_postgres.h"

namespace burs::database {
namespace {

TEST(DriverHints, PostgresAnsiDriverIsToldToNameTheUnicodeOne) {
  struct Case {
    const char* diagnostics;
    bool hint;
  };
  for (const Case& c : {
           Case{"[HY000] Received an unsupported type from Postgres.", true},
           Case{"[01000] [unixODBC][Driver Manager]Can't open lib '/usr/lib/x86_64-linux-gnu/odbc/psqlodbca.so'", true},
           Case{"[08001] could not connect to server: Connection refused", false},
           Case{"[IM002] [unixODBC][Driver Manager]Data source name not found", false},
       }) {
    SCOPED_TRACE(c.diagnostics);
    const std::string hint = driver_hint(c.diagnostics);
    if (c.hint) {
      EXPECT_NE(hint.find("psqlodbcw.so"), std::string::npos) << hint;
    } else {
      EXPECT_EQ(hint, "");
    }
  }
}

// The tests' PostgreSQL server read through the ANSI driver: the failure
// names the Unicode driver.
TEST(DriverHints, ReadingThroughTheAnsiDriverSaysWhichDriverToName) {
  if (!test::PgDatabase::available()) GTEST_SKIP() << test::PgDatabase::skip_reason();
  const std::string unicode = test::PgDatabase::base_connection();
  if (unicode.find("psqlodbcw.so") == std::string::npos) GTEST_SKIP() << "the tests' connection names no psqlodbcw.so";
  test::PgDatabase db;
  db.insert(test::PgDatabase::full_row("00000000001"));
  std::string ansi = db.connection();
  ansi.replace(ansi.find("psqlodbcw.so"), std::string("psqlodbcw.so").size(), "psqlodbca.so");
  auto table = make_odbc_applicant_table();
  Status s = table->open(ansi);
  BRS rec;
  if (s) s = table->select("SELECT * FROM OGR.BURS");
  if (s) s = table->next(rec);
  ASSERT_FALSE(s) << "the ANSI driver read the table";
  EXPECT_NE(s.text().find("psqlodbcw.so"), std::string::npos) << s.text();
}

}  // namespace
}  // namespace burs::database
