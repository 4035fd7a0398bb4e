#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "database/connection_setting.h"
#include "database/demo_data.h"
#include "database/registry.h"
#include "records/result_records.h"

namespace burs::cli {
namespace {

bool parse_count(const std::string& s, int& n) {
  if (s.empty() || s.size() > 7 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  n = std::stoi(s);
  return n >= 1 && n <= database::kDemoApplicantsMax;
}

// Of the stored results in the order of their numbers, one in
// kCorrectEvery has its total corrected by hand.
constexpr std::size_t kCorrectEvery = 1000;
constexpr std::size_t kCorrectFirst = 37;
constexpr std::int32_t kCorrectBy = 10;
constexpr const char* kCorrectReason = "Örnek düzeltme";

// A few stored totals raised by hand, as DÜZELT does (each with its journal
// entry), where the working directory holds a result file; none is made.
int correct_some_totals(Context& c) {
  std::error_code ec;
  if (!std::filesystem::exists(c.program.in_workdir(store::kResultFileName), ec)) {
    std::fputs("Sonuç dosyası yok; elle düzeltilen toplam yok.\n", c.out);
    return kExitOk;
  }
  if (!c.open_result_file()) return kExitStopped;
  std::vector<SON> chosen;  // as read
  std::size_t k = 0;
  Status s = c.program.SONUC.for_each(store::NOKEY, SON{}, [&](const SON& son) {
    if (k++ % kCorrectEvery == kCorrectFirst) chosen.push_back(son);
    return true;
  });
  if (s.is(Code::NoRecord)) s = Status::ok();
  for (std::size_t i = 0; s && i < chosen.size(); ++i) {
    SON raised = chosen[i];
    raised.TOPLAM += kCorrectBy;
    s = c.program.SONUC.correct(chosen[i], raised, kCorrectReason);
  }
  if (s && c.program.local_results()) s = c.program.local_results()->commit();
  if (!s) {
    c.ui.message(with_file(s));
    return kExitStopped;
  }
  std::fprintf(c.out, "Elle düzeltilen toplam: %zu (Sonuc.tps, gerekçe \"%s\")\n", chosen.size(), kCorrectReason);
  return kExitOk;
}

// --changes: the demo database changed in place as if applicants had
// changed things since the evaluation; the connection setting is left as it
// is.
int plant_changes(Context& c) {
  const std::string db_path = c.program.workdir + database::kDemoDatabaseName;
  database::DemoChanges done;
  const Status st = database::change_demo_database(db_path, done);
  if (!st) {
    std::fprintf(c.err, "%s\n", st.text().c_str());
    if (st.is(Code::FileNotFound)) std::fputs("Önce örnek veritabanını yazın: burs-batch demo\n", c.err);
    return kExitStopped;
  }
  std::fprintf(c.out,
               "Örnek başvuru veritabanı değiştirildi: %s\n"
               "  Yanıtları değişen başvuru: %d\n"
               "  Geri çekilen başvuru (HDUR 0): %d\n"
               "  Silinen başvuru: %d\n"
               "  Eklenen etkin başvuru: %d\n",
               db_path.c_str(), done.answers, done.withdrawn, done.deleted, done.added);
  return correct_some_totals(c);
}

}  // namespace

int cmd_demo(Context& c, const std::vector<std::string>& args) {
  const auto words = c.read(args, {{"--applicants", "bir sayı"}, {"--changes"}});
  if (!words) return kExitUsage;
  if (words->has("--changes")) {
    if (words->has("--applicants")) return usage_error(c, "--changes ile --applicants birlikte verilmez");
    return plant_changes(c);
  }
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
  const std::string db_path = c.program.workdir + database::kDemoDatabaseName;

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
