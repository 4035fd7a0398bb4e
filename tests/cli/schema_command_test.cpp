// `schema` prints the applicant table's definition for the database it is
// kept in; the Oracle one checked for the form Oracle takes, as far as that
// can be done without an Oracle server.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_fixture.h"
#include "cli/commands.h"
#include "records/result_records.h"

namespace burs::cli {
namespace {

using test::Outcome;

bool all_of(std::string_view s, bool (*ok)(char)) {
  for (char c : s)
    if (!ok(c)) return false;
  return true;
}
bool upper_or_digit(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool name_char(char c) { return upper_or_digit(c) || (c >= 'a' && c <= 'z') || c == '_'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

// A type as written: WORD or WORD(DIGITS); its word and its number (-1 for none).
bool split_type(std::string_view t, std::string& word, int& size) {
  const auto open = t.find('(');
  word = std::string(t.substr(0, open));
  size = -1;
  if (word.empty() || !all_of(word, upper_or_digit)) return false;
  if (open == std::string_view::npos) return true;
  if (t.back() != ')') return false;
  const std::string_view n = t.substr(open + 1, t.size() - open - 2);
  if (n.empty() || n.size() > 6 || !all_of(n, digit)) return false;
  size = std::stoi(std::string(n));
  return true;
}

// The column lines of a definition: "  NAME TYPE[ NOT NULL],".
std::vector<std::pair<std::string, std::string>> columns_of(const std::string& sql) {
  std::vector<std::pair<std::string, std::string>> cols;
  std::istringstream in(sql);
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("  ") || !line.ends_with(",")) continue;
    std::string_view rest = std::string_view(line).substr(2, line.size() - 3);
    if (rest.ends_with(" NOT NULL")) rest.remove_suffix(std::string_view(" NOT NULL").size());
    const auto space = rest.find(' ');
    if (space == std::string_view::npos) continue;
    const std::string_view name = rest.substr(0, space), type = rest.substr(space + 1);
    std::string word;
    int size = 0;
    if (name.empty() || !all_of(name, name_char) || !split_type(type, word, size)) continue;
    cols.emplace_back(name, type);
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
  // CHAR, VARCHAR2 and NUMBER's precision within Oracle's limits.
  const std::map<std::string, int> most = {{"CHAR", 2000}, {"VARCHAR2", 4000}, {"NUMBER", 38}, {"DATE", -1}};
  const auto cols = columns_of(o.out);
  ASSERT_FALSE(cols.empty());
  for (const auto& [col, col_type] : cols) {
    SCOPED_TRACE(col + " " + col_type);
    // An unquoted Oracle name: a capital letter, then at most 29 of capitals,
    // digits, _, $ and #.
    EXPECT_TRUE(!col.empty() && col.size() <= 30 && col[0] >= 'A' && col[0] <= 'Z' &&
                all_of(col, [](char c) { return upper_or_digit(c) || c == '_' || c == '$' || c == '#'; }));
    EXPECT_EQ(reserved.count(col), 0u);
    std::string word;
    int size = 0;
    ASSERT_TRUE(split_type(col_type, word, size));
    ASSERT_EQ(most.count(word), 1u) << "not one of Oracle's types";
    if (word == "DATE") {
      EXPECT_EQ(size, -1);
    } else {
      EXPECT_GE(size, 1);
      EXPECT_LE(size, most.at(word));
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
