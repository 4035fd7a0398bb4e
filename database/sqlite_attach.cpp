#include "database/sqlite_attach.h"

#include "database/connection_text.h"

namespace burs::database {

std::string ogr_attach_statement(const std::vector<std::vector<std::string>>& database_list,
                                 std::string_view connection) {
  std::string file;
  for (const auto& row : database_list) {
    if (row.size() < 3) continue;
    if (ascii_upper(row[1]) == "OGR") return {};
    if (row[1] == "main") file = row[2];
  }
  if (file.empty()) file = connection_attribute(connection, "DATABASE");
  if (file.empty()) return {};
  std::string quoted;
  for (const char c : file) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return "ATTACH DATABASE '" + quoted + "' AS OGR";
}

}  // namespace burs::database
