#include <string>
#include <vector>

#include "cli/commands.h"
#include "database/applicant_schema.h"
#include "records/result_records.h"

namespace burs::cli {

// The applicant table's definition for the database it is kept in, for its
// administrator to create the table (or compare it with one there is).
int cmd_schema(Context& c, const std::vector<std::string>& args) {
  const auto words = c.read(args, {}, 1);
  if (!words) return kExitUsage;
  if (words->words.empty()) return usage_error(c, "Veritabanı adı eksik: oracle, postgresql ya da mariadb");
  struct Kind {
    const char* name;
    database::Dialect dialect;
    const char* where;
  };
  static constexpr Kind kKinds[] = {
      {"oracle", database::Dialect::Oracle, "OGR şemasında; program OGR.BURS diye okur"},
      {"postgresql", database::Dialect::PostgreSql, "ogr şemasında; program OGR.BURS diye okur"},
      {"mariadb", database::Dialect::MariaDb, "OGR veritabanında, tablo adı büyük harfle"},
  };
  const std::string& name = words->words[0];
  for (const Kind& k : kKinds) {
    if (name != k.name) continue;
    std::fprintf(c.out, "-- Başvuru tablosu, %zu sütun (%s)\n%s;\n", BRS::layout().fields.size(), k.where,
                 database::create_table_sql(k.dialect).c_str());
    return kExitOk;
  }
  return usage_error(c, "Bilinmeyen veritabanı: " + name + " (oracle, postgresql ya da mariadb)");
}

}  // namespace burs::cli
