#pragma once

// The result store on a database server: its tables, their statements for
// each server, and the result sets a server holds. One schema holds every
// result set (one per year or term), each a row of SETS chosen by its name;
// the results, the journal and the two lock rows of a set are rows of
// shared tables keyed by the set's number, so that no name the user gives
// ever becomes a part of a statement. Each field of the result record is a
// column as the result file stores it (texts in UTF-8 without trailing
// blanks, numbers as integers), beside its three keys as the file makes
// them, kept in binary columns that the server compares byte for byte, the
// record's checksum and a row version that each change counts up.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/odbc_connection.h"
#include "records/status.h"

namespace burs::serverstore {

enum class Dialect { PostgreSql, MariaDb, Oracle };

// The schema the tables are made in unless another is named, and the two
// roles: the clerks' (read and write) and the committee's (read only).
inline constexpr std::string_view kDefaultSchema = "BURS_SONUC";
inline constexpr std::string_view kClerksRole = "BURS_MEMUR";
inline constexpr std::string_view kCommitteeRole = "BURS_KURUL";

struct SchemaOptions {
  // An identifier: an ASCII letter, then letters, digits and '_', at most
  // 30 in all (Oracle's limit), written in capitals.
  std::string schema = std::string(kDefaultSchema);
  // With the statements that make the roles and give them their rights
  // (a database administrator's), or the tables alone.
  bool roles = true;
};

// The statements that make the schema, each a statement of its own without
// its ending ';' (as a program sends them; `schema_script` gives them as a
// file to run). An invalid schema name gives none.
std::vector<std::string> schema_statements(Dialect dialect, const SchemaOptions& options = {});
// The same as one text for the administrator: each statement ended by ';'
// on its own lines, headed by comments that say what the roles may do.
std::string schema_script(Dialect dialect, const SchemaOptions& options = {});

// Runs the statements of the tables (without the roles) over `connection`.
// A schema that is there already is an error of the server's.
Status install_schema(database::OdbcConnection& connection, Dialect dialect, std::string_view schema = kDefaultSchema);

// Whether `schema` is a schema name the statements take.
bool valid_schema_name(std::string_view schema);
// Whether `name` is a result set's name: 1 to 40 characters, each a letter
// (the Turkish ones too), a digit, '-' or '_'. The message says what is
// wrong with it, in Turkish; empty when it is valid.
std::string result_set_name_problem(std::string_view name);

// The server a connection reaches, by its database's name (SQL_DBMS_NAME);
// none for another.
std::optional<Dialect> dialect_of(std::string_view dbms_name);

// Makes the result set `name` (its row and its two lock rows) in one
// transaction; refused when the name is not valid or is taken.
Status create_result_set(database::OdbcConnection& connection, Dialect dialect, std::string_view name,
                         std::string_view schema = kDefaultSchema);
// The names of every result set of the schema, in the Turkish order.
Status list_result_sets(database::OdbcConnection& connection, Dialect dialect, std::vector<std::string>& names,
                        std::string_view schema = kDefaultSchema);

// The set's number (SET_ID) of the result set `name`; RecordNotFound, with
// the name said, when there is none.
Status find_result_set(database::OdbcConnection& connection, Dialect dialect, std::string_view name, long long& id,
                       std::string_view schema = kDefaultSchema);

}  // namespace burs::serverstore
