#pragma once

// One connection to a database through ODBC, and its statements: the
// handles owned and freed with the objects, the driver's diagnostics turned
// into the program's Turkish error texts, texts bound to a statement's "?",
// rows fetched into bound columns, and transactions. The ODBC headers stay
// in the source: a handle is a void*, a length an SQLLEN (long).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/connection_text.h"
#include "records/status.h"

namespace burs::database {

// What a fetch gave.
enum class Fetched { Row, End, Failed };

// How a bound column takes its value: UTF-16 text, the driver's narrow
// text, or a timestamp (SQL_TIMESTAMP_STRUCT).
enum class BindAs { WideText, NarrowText, Timestamp };

class OdbcStatement;

class OdbcConnection {
 public:
  OdbcConnection() = default;
  ~OdbcConnection() { disconnect(); }
  OdbcConnection(const OdbcConnection&) = delete;
  OdbcConnection& operator=(const OdbcConnection&) = delete;

  // Connects with the connection text (UTF-8, up to a NUL if it holds one).
  // No copy of the text is left in memory. On failure "Veritabanına
  // bağlanılamadı: " and the driver's diagnostics, and no handle is kept.
  Status connect(std::string_view text);
  // Closing a connection that is not open does nothing.
  void disconnect();
  bool is_open() const { return dbc_ != nullptr; }

  // The texts never shown in a diagnostic of this connection, for as long
  // as `secrets` is given (nullptr: none). Not owned.
  void hide_in_diagnostics(const ConnectionSecrets* secrets) { secrets_ = secrets; }

  // The database's and the driver's names (SQL_DBMS_NAME, SQL_DRIVER_NAME);
  // empty when the driver gives none.
  std::string dbms_name() const;
  std::string driver_name() const;

  // Autocommit on or off; begin turns it off, and commit and rollback end
  // the transaction and turn it on again.
  Status set_autocommit(bool on);
  Status begin() { return set_autocommit(false); }
  Status commit() { return end_transaction(true); }
  Status rollback() { return end_transaction(false); }

  // The connection's diagnostic records on one line (as statements'
  // are): advice added where the driver's text is known to need it, the
  // hidden texts taken out.
  std::string diagnostics() const;

  // The connection handle (SQLHDBC).
  void* handle() const { return dbc_; }

 private:
  friend class OdbcStatement;
  std::string diagnostics(short type, void* handle) const;
  std::string info(unsigned short what) const;
  Status end_transaction(bool commit);
  void release();

  void* env_ = nullptr;
  void* dbc_ = nullptr;
  bool connected_ = false;
  const ConnectionSecrets* secrets_ = nullptr;
};

// One statement of a connection, which must outlive it. Each failure's text
// is the caller's `what` followed by the driver's diagnostics.
class OdbcStatement {
 public:
  explicit OdbcStatement(const OdbcConnection& connection) : connection_(&connection) {}
  ~OdbcStatement() { free(); }
  OdbcStatement(const OdbcStatement&) = delete;
  OdbcStatement& operator=(const OdbcStatement&) = delete;

  // A new statement handle, any former one freed.
  Status allocate();
  // Lets the statement go; its bindings with it.
  void free();
  bool is_allocated() const { return stmt_ != nullptr; }

  // Runs a statement straight; one that changes no row is no failure.
  Status execute_direct(std::string_view sql, std::string_view what);
  Status prepare(std::string_view sql, std::string_view what);
  // Binds texts (UTF-16) to the "?" in their order, NULL where a value holds
  // none; the statement keeps them until the next bind. `national` sends
  // them as national character texts, otherwise as the database's ordinary
  // character type.
  Status bind_texts(const std::vector<std::optional<std::u16string>>& values, bool national, std::string_view what);
  // Runs the prepared statement with the values bound.
  Status execute(std::string_view what);
  // The rows the last run changed (SQLRowCount); -1 when the driver cannot
  // say.
  long long rows_changed() const;
  // Lets the rows of the last run go, read or not; the statement and its
  // bindings stay.
  void close_cursor();

  // The result's columns; -1 when the driver cannot say.
  int column_count() const;
  // Binds column `column` (from 1) to `size` bytes at `at`, with its length
  // or NULL indicator (an SQLLEN) at `indicator`.
  Status bind_column(int column, BindAs as, void* at, long size, long* indicator, std::string_view what);
  // The next row into the bound columns.
  Fetched fetch();
  // Every row left, each column as text (at most `max_units` UTF-16 code
  // units), nothing for NULL.
  std::vector<std::vector<std::optional<std::string>>> text_rows(std::size_t max_units);
  // The next row, each column as UTF-8 text read whole however long it is
  // (nothing for NULL), into `row`; Failed when the fetch or the read of a
  // column fails, so that a lost connection never reads as the end.
  Fetched fetch_texts(std::vector<std::optional<std::string>>& row);

  std::string diagnostics() const;
  // The statement handle (SQLHSTMT), for the catalog functions.
  void* handle() const { return stmt_; }

 private:
  Status failed(std::string_view what) const;

  const OdbcConnection* connection_;
  void* stmt_ = nullptr;
  std::vector<std::u16string> params_;
  std::vector<long> param_lens_;
};

}  // namespace burs::database
