// `schema` prints the applicant table's definition for the database it is
// kept in; the Oracle one checked for the form Oracle takes, as far as that
// can be done without an Oracle server.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "cli/commands.h"
#include "records/result_records.h"

namespace burs::cli {
namespace {

using test::Outcome;

// The column lines of a definition: "  NAME TYPE[ NOT NULL],".
std::vector<std::pair<std::string, std::string>> columns_of(const std::string& sql) {
  std::vector<std::pair<std::string, std::string>> cols;
  std::istringstream in(sql);
  const std::regex column(R"(  ([A-Za-z0-9_]+) ([A-Z0-9]+(\([0-9]+\))?)( NOT NULL)?,)");
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_match(line, m, column)) cols.emplace_back(m[1], m[2]);
  }
  return cols;
}

TEST(SchemaCommand, EachDatabaseGetsTheWholeTableUnderItsName) {
  struct Case {
    const char* database;
    const char* create;
    const char* text_type;  // the type of a NUL-terminated text
  };
  for (const Case& c : {Case{"oracle", "CREATE TABLE OGR.BURS (\n", "VARCHAR2("},
                        Case{"postgresql", "CREATE TABLE ogr.burs (\n", "VARCHAR("},
                        Case{"mariadb", "CREATE TABLE OGR.BURS (\n", "VARCHAR("}}) {
    SCOPED_TRACE(c.database);
    const Outcome o = test::run_batch({"schema", c.database});
    ASSERT_EQ(o.rc, kExitOk) << o.err;
    EXPECT_NE(o.out.find(c.create), std::string::npos) << o.out;
    EXPECT_NE(o.out.find(c.text_type), std::string::npos);
    EXPECT_TRUE(o.out.ends_with(");\n")) << "one statement, ended";
    const auto cols = columns_of(o.out);
    ASSERT_EQ(cols.size(), BRS::layout().fields.size()) << o.out;
    for (std::size_t i = 0; i < cols.size(); ++i) EXPECT_EQ(cols[i].first, BRS::layout().fields[i].name);
    EXPECT_NE(o.out.find("PRIMARY KEY (OGRNO)"), std::string::npos);
  }
}

// Without an Oracle server: every name an Oracle identifier that is no
// reserved word, every type one of Oracle's within its limits, and the
// statement a CREATE TABLE that an SQL parser takes (SQLite, which accepts
// Oracle's type names, with a schema OGR attached).
TEST(SchemaCommand, TheOracleDefinitionHasOraclesForm) {
  const Outcome o = test::run_batch({"schema", "oracle"});
  ASSERT_EQ(o.rc, kExitOk) << o.err;
  // Oracle's reserved words (those it refuses as unquoted names).
  const std::set<std::string> reserved = {
      "ACCESS",    "ADD",        "ALL",       "ALTER",    "AND",        "ANY",      "AS",       "ASC",        "AUDIT",
      "BETWEEN",   "BY",         "CHAR",      "CHECK",    "CLUSTER",    "COLUMN",   "COMMENT",  "COMPRESS",   "CONNECT",
      "CREATE",    "CURRENT",    "DATE",      "DECIMAL",  "DEFAULT",    "DELETE",   "DESC",     "DISTINCT",   "DROP",
      "ELSE",      "EXCLUSIVE",  "EXISTS",    "FILE",     "FLOAT",      "FOR",      "FROM",     "GRANT",      "GROUP",
      "HAVING",    "IDENTIFIED", "IMMEDIATE", "IN",       "INCREMENT",  "INDEX",    "INITIAL",  "INSERT",     "INTEGER",
      "INTERSECT", "INTO",       "IS",        "LEVEL",    "LIKE",       "LOCK",     "LONG",     "MAXEXTENTS", "MINUS",
      "MLSLABEL",  "MODE",       "MODIFY",    "NOAUDIT",  "NOCOMPRESS", "NOT",      "NOWAIT",   "NULL",       "NUMBER",
      "OF",        "OFFLINE",    "ON",        "ONLINE",   "OPTION",     "OR",       "ORDER",    "PCTFREE",    "PRIOR",
      "PUBLIC",    "RAW",        "RENAME",    "RESOURCE", "REVOKE",     "ROW",      "ROWID",    "ROWNUM",     "ROWS",
      "SELECT",    "SESSION",    "SET",       "SHARE",    "SIZE",       "SMALLINT", "START",    "SUCCESSFUL", "SYNONYM",
      "SYSDATE",   "TABLE",      "THEN",      "TO",       "TRIGGER",    "UID",      "UNION",    "UNIQUE",     "UPDATE",
      "USER",      "VALIDATE",   "VALUES",    "VARCHAR",  "VARCHAR2",   "VIEW",     "WHENEVER", "WHERE",      "WITH"};
  const std::regex name(R"([A-Z][A-Z0-9_$#]{0,29})");
  const std::regex type(R"((CHAR\(([0-9]+)\))|(VARCHAR2\(([0-9]+)\))|(NUMBER\(([0-9]+)\))|DATE)");
  const auto cols = columns_of(o.out);
  ASSERT_FALSE(cols.empty());
  for (const auto& [col, col_type] : cols) {
    SCOPED_TRACE(col + " " + col_type);
    EXPECT_TRUE(std::regex_match(col, name));
    EXPECT_EQ(reserved.count(col), 0u);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(col_type, m, type));
    // CHAR, VARCHAR2 and NUMBER's precision within Oracle's limits.
    const int most[] = {0, 0, 2000, 0, 4000, 0, 38};
    for (int g : {2, 4, 6}) {
      if (m[g].matched) {
        EXPECT_LE(std::stoi(m[g]), most[g]);
      }
    }
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  char* error = nullptr;
  const std::string sql = "ATTACH ':memory:' AS OGR; " + o.out.substr(o.out.find("CREATE TABLE"));
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

TEST(SchemaCommand, AMissingOrUnknownDatabaseIsAUsageError) {
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"schema"}, {"schema", "sqlserver"}, {"schema", "oracle", "postgresql"}, {"schema", "--for", "oracle"}}) {
    const Outcome o = test::run_batch(words);
    EXPECT_EQ(o.rc, kExitUsage) << words.back();
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find("schema oracle|postgresql|mariadb"), std::string::npos) << o.err;
  }
}

}  // namespace
}  // namespace burs::cli
