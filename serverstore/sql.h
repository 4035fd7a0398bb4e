#pragma once

// What the statements of the server store share: the forms that differ
// between the servers (a number or binary value bound, a binary column read
// as hex digits, a limit), binary values as hex digits, and one statement
// run with its values bound and its rows read.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/odbc_connection.h"
#include "records/status.h"
#include "serverstore/schema.h"

namespace burs::serverstore::sql {

// SCHEMA.NAME
std::string table(std::string_view schema, std::string_view name);
// A "?" for a whole number given as its digits.
std::string_view number(Dialect d);
// A "?" for a binary value given as its hex digits.
std::string_view binary(Dialect d);
// A binary column read as hex digits.
std::string binary_as_hex(Dialect d, std::string_view column);
// " LIMIT n" or the server's form of it, after the ORDER BY.
std::string limit(Dialect d, long long n);

std::string to_hex(std::string_view bytes);
// False when `hex` is not an even number of hex digits (either case).
bool from_hex(std::string_view hex, std::string& bytes);

using Row = std::vector<std::optional<std::string>>;

// One statement over a connection: prepared, run with its values (UTF-8
// texts, nothing for NULL) and its rows read one by one. Every failure says
// `what` (Turkish) and the driver's words.
class Query {
 public:
  explicit Query(const database::OdbcConnection& c) : st_(c) {}
  Status prepare(std::string_view text, std::string_view what);
  Status run(const std::vector<std::optional<std::string>>& values);
  // prepare and run at once.
  Status run(std::string_view text, const std::vector<std::optional<std::string>>& values, std::string_view what);
  // The next row: Ok with a row, NoRecord after the last, Io when the read
  // failed (a connection gone never looks like the end).
  Status next(Row& row);
  void close() { st_.close_cursor(); }
  // The rows the last run changed (Io when the driver cannot say).
  Status rows_changed(long long& n) const;

 private:
  database::OdbcStatement st_;
  std::string what_;
};

// A statement's failure (or any other) as the store says it.
Status failure(std::string_view what, std::string_view detail = {});

}  // namespace burs::serverstore::sql
