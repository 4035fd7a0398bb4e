/*
 * Searches diagnostic text for known substrings and picks fixed Turkish advice, keeping no state.
 */
#include "database/driver_hints.h"

namespace burs::database {

std::string driver_hint(std::string_view diagnostics) {
  // Either substring is enough, matched case-sensitively; text naming only psqlodbcw.so does not
  // match.
  if (diagnostics.find("Received an unsupported type from Postgres") != std::string_view::npos ||
      diagnostics.find("psqlodbca.so") != std::string_view::npos) {
    return "(PostgreSQL'in ANSI sürücüsü psqlodbca.so bu tabloyu okuyamaz: bağlantı metninde Unicode sürücüsünü, "
           "psqlodbcw.so'yu adlandırın.)";
  }
  return "";
}

}  // namespace burs::database
