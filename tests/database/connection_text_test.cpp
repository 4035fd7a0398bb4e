#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/connection_text.h"
#include "database/sqlite_attach.h"

namespace burs::database {
namespace {

// The SQLite file attached as OGR: the main database's file, else the
// connection text's DATABASE; nothing when OGR is there or no file is known;
// a quote in the name doubled.
TEST(SqliteAttach, StatementFromTheDatabaseListOrTheConnectionText) {
  using Rows = std::vector<std::vector<std::string>>;
  struct Case {
    Rows rows;
    std::string connection;
    std::string statement;
  };
  const std::vector<Case> cases = {
      {{{"0", "main", "/v/ogr.db"}}, "Database=/x/other.db", "ATTACH DATABASE '/v/ogr.db' AS OGR"},
      {{{"0", "main", "/v/ogr.db"}, {"2", "ogr", "/v/ogr.db"}}, "", ""},
      {{}, "Driver=x;Database={/v/O'Neil.db};PWD=gizli", "ATTACH DATABASE '/v/O''Neil.db' AS OGR"},
      {{{"0", "main", ""}}, "Driver=x", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ogr_attach_statement(c.rows, c.connection), c.statement) << c.connection;
}

// An error text never shows the connection text or its password, the
// longer one taken out first.
TEST(ConnectionSecrets, RedactsTheTextAndItsPassword) {
  ConnectionSecrets secrets;
  const std::string conn = "DSN=burs;UID=ogr;PWD={Gizli;1}";
  secrets.remember(conn);
  std::string text = "bağlanamadı: " + conn + " / Gizli;1 / Gizli;1";
  secrets.redact(text);
  EXPECT_EQ(text, "bağlanamadı: *** / *** / ***");
  secrets.forget();
  std::string after = "Gizli;1";
  secrets.redact(after);
  EXPECT_EQ(after, "Gizli;1");
}

}  // namespace
}  // namespace burs::database
