#pragma once

// An SQLite database has no schema OGR: the ODBC table attaches the file to
// itself under that name, so that the statements written for OGR.BURS run
// as they stand.

#include <string>
#include <string_view>
#include <vector>

namespace burs::database {

// The statement that lists the connection's databases (name in the second
// column, file in the third).
inline constexpr std::string_view kDatabaseListSql = "PRAGMA database_list";

// The statement that attaches the database's file as OGR, from the rows of
// kDatabaseListSql (the main database's file) or else the connection text's
// DATABASE; empty when OGR is there already or no file is known.
std::string ogr_attach_statement(const std::vector<std::vector<std::string>>& database_list,
                                 std::string_view connection);

}  // namespace burs::database
