#pragma once

// A database of a test's own on the tests' PostgreSQL server (started by
// scripts/test-postgres.sh, which exports BURS_TEST_PG_CONN): created with
// schema ogr and the applicant table ogr.burs, dropped at the end. Each test
// gets its own, so tests run side by side. Header only, for every test
// program that links burs_database.
//
//   if (!test::PgDatabase::available()) GTEST_SKIP() << test::PgDatabase::skip_reason();
//   test::PgDatabase db;
//   db.insert({{"OGRNO", "00000000001"}, {"HDUR", "1"}});
//   table->open(db.connection());

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "database/applicant_schema.h"
#include "database/utf16.h"
#include "records/result_records.h"
#include "support/odbc_connection.h"

namespace burs::test {

class PgDatabase {
 public:
  using Row = std::vector<std::pair<std::string, std::optional<std::string>>>;

  static bool available() { return std::getenv("BURS_TEST_PG_CONN") != nullptr; }
  static const char* skip_reason() { return "BURS_TEST_PG_CONN is not set (scripts/test.sh starts the server)"; }
  static std::string base_connection() { return std::getenv("BURS_TEST_PG_CONN"); }

  // `with_table`: create ogr.burs as the applicant table's definition says.
  explicit PgDatabase(bool with_table = true) {
    static std::atomic<int> counter{0};
    name_ = "burs_t" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    {
      OdbcConnection base(base_connection());
      base.exec("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
      base.exec("CREATE DATABASE " + name_);
    }
    connection_ = with_database(base_connection(), name_);
    conn_ = std::make_unique<OdbcConnection>(connection_);
    conn_->exec("CREATE SCHEMA ogr");
    if (with_table) conn_->exec(database::create_table_sql(database::Dialect::PostgreSql));
  }

  ~PgDatabase() {
    conn_.reset();
    try {
      OdbcConnection base(base_connection());
      base.exec("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (const std::exception&) {
    }
  }

  PgDatabase(const PgDatabase&) = delete;
  PgDatabase& operator=(const PgDatabase&) = delete;

  // The ODBC connection string of this database.
  const std::string& connection() const { return connection_; }
  const std::string& name() const { return name_; }

  // Runs a statement; throws with the database's text when it fails.
  void exec(const std::string& sql, const OdbcConnection::Params& params = {}) {
    types_.clear();  // the statement may change a column's type
    conn_->exec(sql, params);
  }

  // Adds a row to `table`: the given columns (UTF-8 texts, nothing for
  // NULL), the others NULL. Values are bound, each cast to the column's type.
  void insert(const Row& row, const std::string& table = "ogr.burs") {
    std::string cols, marks;
    std::vector<std::optional<std::string>> values;
    for (const auto& [name, value] : row) {
      if (!cols.empty()) cols += ", ", marks += ", ";
      cols += name;
      marks += "CAST(? AS " + type_of(table, name) + ")";
      values.push_back(value);
    }
    conn_->exec("INSERT INTO " + table + " (" + cols + ") VALUES (" + marks + ")", values);
  }

  // A row with every column of the applicant table filled from its field
  // name, so that a test changes only what it looks at.
  static Row full_row(const std::string& ogrno) {
    Row row;
    for (const Field& f : BRS::layout().fields) {
      const std::string name = f.name;
      if (name == "OGRNO") {
        row.emplace_back(name, ogrno);
      } else if (f.kind == Kind::Date) {
        row.emplace_back(name, "2024-09-02");
      } else if (f.kind == Kind::U8) {
        row.emplace_back(name, "1");
      } else {
        row.emplace_back(name, name.substr(0, static_cast<std::size_t>(f.width)));
      }
    }
    return row;
  }

  static void set(Row& row, const std::string& name, std::optional<std::string> value) {
    for (auto& [n, v] : row) {
      if (n == name) {
        v = std::move(value);
        return;
      }
    }
    row.emplace_back(name, std::move(value));
  }

 private:
  // The server's type of a column, as the database reports it.
  std::string type_of(const std::string& table, const std::string& column) {
    const auto known = types_.find(table + "." + column);
    if (known != types_.end()) return known->second;
    const auto dot = table.find('.');
    const std::string schema = dot == std::string::npos ? "ogr" : table.substr(0, dot);
    const std::string bare = dot == std::string::npos ? table : table.substr(dot + 1);
    const std::string t = conn_->scalar(
        "SELECT format_type(a.atttypid, a.atttypmod) FROM pg_attribute a JOIN pg_class c ON a.attrelid = c.oid "
        "JOIN pg_namespace n ON c.relnamespace = n.oid WHERE n.nspname = lower(?) AND c.relname = lower(?) AND "
        "a.attname = lower(?)",
        {schema, bare, column});
    return types_[table + "." + column] = t.empty() ? "text" : t;
  }

  static std::string with_database(const std::string& conn, const std::string& db) {
    std::string out;
    std::size_t i = 0;
    while (i <= conn.size()) {
      std::size_t end = conn.find(';', i);
      if (end == std::string::npos) end = conn.size();
      std::string part = conn.substr(i, end - i);
      std::string key = part.substr(0, part.find('='));
      for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (!part.empty()) {
        if (!out.empty()) out += ';';
        out += key == "database" ? "Database=" + db : part;
      }
      i = end + 1;
    }
    return out;
  }

  std::string name_;
  std::string connection_;
  std::unique_ptr<OdbcConnection> conn_;
  std::map<std::string, std::string> types_;  // the columns' types, as found
};

}  // namespace burs::test
