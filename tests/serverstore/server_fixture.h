#pragma once

// A result store of a test's own on each of the tests' servers: on
// PostgreSQL a database of its own (test::PgDatabase), on MariaDB a
// database named after the process and a counter; the schema's tables made
// in it, dropped at the end.

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "database/odbc_connection.h"
#include "serverstore/schema.h"
#include "support/odbc_connection.h"
#include "support/test_postgres.h"
#include "support/test_servers.h"

namespace burs::test {

inline serverstore::Dialect dialect_of(ServerKind kind) {
  return kind == ServerKind::PostgreSql ? serverstore::Dialect::PostgreSql : serverstore::Dialect::MariaDb;
}

class ServerStore {
 public:
  explicit ServerStore(ServerKind kind) : kind_(kind) {
    static std::atomic<int> counter{0};
    if (kind == ServerKind::PostgreSql) {
      pg_ = std::make_unique<PgDatabase>(false);
      connection_ = pg_->connection();
      schema_ = std::string(serverstore::kDefaultSchema);
    } else {
      connection_ = std::getenv("BURS_TEST_MARIADB_CONN");
      schema_ = "BURS_T" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
      OdbcConnection(connection_).exec("DROP DATABASE IF EXISTS " + schema_);
    }
    database::OdbcConnection c;
    if (Status s = c.connect(connection_); !s) throw std::runtime_error(s.text());
    if (Status s = serverstore::install_schema(c, dialect(), schema_); !s) throw std::runtime_error(s.text());
  }
  ~ServerStore() {
    if (kind_ == ServerKind::MariaDb) {
      try {
        OdbcConnection(connection_).exec("DROP DATABASE IF EXISTS " + schema_);
      } catch (const std::exception&) {
      }
    }
  }
  ServerStore(const ServerStore&) = delete;
  ServerStore& operator=(const ServerStore&) = delete;

  serverstore::Dialect dialect() const { return dialect_of(kind_); }
  const std::string& schema() const { return schema_; }
  const std::string& connection() const { return connection_; }
  // A new connection of the program's kind to the store's database.
  std::unique_ptr<database::OdbcConnection> connect() const {
    auto c = std::make_unique<database::OdbcConnection>();
    if (Status s = c->connect(connection_); !s) throw std::runtime_error(s.text());
    return c;
  }

 private:
  ServerKind kind_;
  std::unique_ptr<PgDatabase> pg_;
  std::string connection_;
  std::string schema_;
};

}  // namespace burs::test
