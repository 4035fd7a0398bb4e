#include <cstdlib>
#include <string>

#include "cli/commands.h"
#include "database/connection_setting.h"
#include "database/demo_data.h"
#include "database/registry.h"

namespace burs::cli {
namespace {

bool parse_count(const std::string& s, int& n) {
  if (s.empty() || s.size() > 7 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  n = std::stoi(s);
  return n >= 1 && n <= database::kDemoApplicantsMax;
}

}  // namespace

int cmd_demo(Context& c, const std::vector<std::string>& args) {
  const auto words = c.read(args, {{"--applicants", "bir sayı"}});
  if (!words) return kExitUsage;
  int count = database::kDemoApplicants;
  if (words->has("--applicants") && !parse_count(words->value("--applicants"), count)) {
    std::fprintf(c.err, "--applicants 1 ile %d arası bir sayı ister\n", database::kDemoApplicantsMax);
    return c.usage();
  }

  const std::string driver = database::find_sqlite_odbc_driver();
  if (driver.empty()) {
    std::fputs("SQLite ODBC sürücüsü (libsqlite3odbc.so) bulunamadı; libsqliteodbc paketini kurun.\n", c.err);
    return kExitStopped;
  }
  const std::string db_path = c.dir + database::kDemoDatabaseName;

  // The setting is checked before anything is written, so that a directory
  // whose path cannot be stored leaves nothing behind.
  const database::RegistryValue existing =
      database::find_registry_value(c.program.registry_file, database::kConnectionKey, database::kConnectionValueName);
  const bool has_setting = !existing.text.empty();
  std::string value;
  if (!has_setting) {
    const Status st = database::encode_connection(database::demo_connection_text(driver, db_path), value);
    if (!st) {
      std::fprintf(
          c.err, "Örnek veritabanının bağlantı ayarı saklanamaz: %s\nYolunda boşluk olmayan bir dizin seçin (--dir).\n",
          st.text().c_str());
      return kExitStopped;
    }
  }

  Status st = database::write_demo_database(db_path, count);
  if (!st) {
    std::fprintf(c.err, "%s\n", st.text().c_str());
    return kExitStopped;
  }
  std::fprintf(c.out, "Örnek başvuru veritabanı yazıldı: %s (%d başvuru)\n", db_path.c_str(), count);

  if (has_setting) {
    std::fprintf(c.out, "Bağlantı ayarı zaten var: %s; değiştirilmedi.\n", existing.file.c_str());
    return kExitOk;
  }
  const std::string reg_file =
      c.program.registry_file.empty() ? database::user_registry_file() : c.program.registry_file;
  st = database::write_reg_file_value(reg_file, database::kConnectionKey, database::kConnectionValueName, value);
  if (!st) {
    std::fprintf(c.err, "%s\n", st.text().c_str());
    return kExitStopped;
  }
  std::fprintf(c.out, "Bağlantı ayarı yazıldı: %s\n", reg_file.c_str());
  return kExitOk;
}

}  // namespace burs::cli
