#pragma once

// The real database servers of the tests, as a table for parameterised
// tests: the PostgreSQL server of scripts/test-postgres.sh (a database of each
// test's own, schema ogr) and the MariaDB server of scripts/test-mariadb.sh
// (the database OGR, shared: its table is made anew for each test, and the
// tests that use it take turns through a lock in the server's folder). Each
// gives the applicant table OGR.BURS as the applicant table's definition
// says. Header only, for every test program that links burs_database.
//
//   class T : public ::testing::TestWithParam<test::ServerKind> { ... };
//   auto db = test::ServerDatabase::make(GetParam());  // after the skip
//   INSTANTIATE_TEST_SUITE_P(Servers, T, test::kServers, test::server_name);

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database/applicant_schema.h"
#include "support/odbc_connection.h"
#include "support/test_postgres.h"

namespace burs::test {

enum class ServerKind { PostgreSql, MariaDb };

inline const auto kServers = ::testing::Values(ServerKind::PostgreSql, ServerKind::MariaDb);

inline std::string server_name(const ::testing::TestParamInfo<ServerKind>& info) {
  return info.param == ServerKind::PostgreSql ? "PostgreSql" : "MariaDb";
}

class ServerDatabase {
 public:
  using Row = PgDatabase::Row;

  static bool available(ServerKind kind) {
    return kind == ServerKind::PostgreSql ? PgDatabase::available() : std::getenv("BURS_TEST_MARIADB_CONN") != nullptr;
  }
  static std::string skip_reason(ServerKind kind) {
    return kind == ServerKind::PostgreSql ? PgDatabase::skip_reason()
                                          : "BURS_TEST_MARIADB_CONN is not set (scripts/test.sh starts the server)";
  }
  static std::unique_ptr<ServerDatabase> make(ServerKind kind);

  virtual ~ServerDatabase() = default;
  ServerKind kind() const { return kind_; }
  // The ODBC connection string, the table reached as OGR.BURS and as BURS.
  virtual const std::string& connection() const = 0;
  // Runs a statement, "?" bound to the texts of `params`; throws with the
  // database's text when it fails.
  virtual void exec(const std::string& sql, const OdbcConnection::Params& params = {}) = 0;
  // Adds a row to OGR.BURS: the given columns (UTF-8 texts, nothing for
  // NULL), the others NULL.
  virtual void insert(const Row& row) = 0;
  // Gives a column of OGR.BURS another type (the table empty or its values
  // convertible).
  virtual void set_type(const std::string& column, const std::string& type) = 0;

 protected:
  explicit ServerDatabase(ServerKind kind) : kind_(kind) {}

 private:
  ServerKind kind_;
};

class PgServerDatabase : public ServerDatabase {
 public:
  PgServerDatabase() : ServerDatabase(ServerKind::PostgreSql) {}
  const std::string& connection() const override { return db_.connection(); }
  void exec(const std::string& sql, const OdbcConnection::Params& params = {}) override { db_.exec(sql, params); }
  void insert(const Row& row) override { db_.insert(row); }
  void set_type(const std::string& column, const std::string& type) override {
    db_.exec("ALTER TABLE ogr.burs ALTER COLUMN " + column + " TYPE " + type + " USING " + column + "::" + type);
  }
  PgDatabase& pg() { return db_; }

 private:
  PgDatabase db_;
};

class MariaServerDatabase : public ServerDatabase {
 public:
  MariaServerDatabase() : ServerDatabase(ServerKind::MariaDb), connection_(std::getenv("BURS_TEST_MARIADB_CONN")) {
    const char* dir = std::getenv("BURS_MARIADB_DIR");
    const std::string lock = std::string(dir ? dir : "/tmp") + "/ogr-burs.lock";
    lock_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_ < 0 || ::flock(lock_, LOCK_EX) != 0) throw std::runtime_error("test database: cannot lock " + lock);
    conn_ = std::make_unique<OdbcConnection>(connection_);
    conn_->exec("DROP TABLE IF EXISTS OGR.BURS");
    conn_->exec(database::create_table_sql(database::Dialect::MariaDb));
  }
  ~MariaServerDatabase() override {
    try {
      conn_->exec("DROP TABLE IF EXISTS OGR.BURS");
    } catch (const std::exception&) {
    }
    conn_.reset();
    if (lock_ >= 0) ::close(lock_);
  }
  const std::string& connection() const override { return connection_; }
  void exec(const std::string& sql, const OdbcConnection::Params& params = {}) override { conn_->exec(sql, params); }
  void insert(const Row& row) override {
    std::string cols, marks;
    std::vector<std::optional<std::string>> values;
    for (const auto& [name, value] : row) {
      if (!cols.empty()) cols += ", ", marks += ", ";
      cols += name;
      marks += "?";
      values.push_back(value);
    }
    conn_->exec("INSERT INTO OGR.BURS (" + cols + ") VALUES (" + marks + ")", values);
  }
  void set_type(const std::string& column, const std::string& type) override {
    conn_->exec("ALTER TABLE OGR.BURS MODIFY COLUMN " + column + " " + type);
  }

 private:
  std::string connection_;
  int lock_ = -1;
  std::unique_ptr<OdbcConnection> conn_;
};

inline std::unique_ptr<ServerDatabase> ServerDatabase::make(ServerKind kind) {
  if (kind == ServerKind::PostgreSql) return std::make_unique<PgServerDatabase>();
  return std::make_unique<MariaServerDatabase>();
}

}  // namespace burs::test
