#include "app/frame_logic.h"

#include <filesystem>
#include <system_error>

#include "app/result_file_opener.h"
#include "database/connection_setting.h"
#include "database/registry.h"
#include "records/calendar.h"
#include "store/backup.h"
#include "store/replacement.h"
#include "store/verify.h"

namespace burs {

void empty_queues(Program& p) {
  p.FIL.clear();
  p.KONQUE.clear();
  p.SONUCQUE.clear();
  p.SONUC1QUE.clear();
}

std::string current_directory_text() {
  std::error_code ec;
  std::string path = std::filesystem::current_path(ec).string();
  if (ec) return "";
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

std::string missing_setting_zone_text(const std::string& registry_file) {
  if (database::connection_setting_exists(registry_file)) return "";
  const std::string files = registry_file.empty()
                                ? database::user_registry_file() + " ya da " + database::system_registry_file()
                                : registry_file;
  return "Veritabanı bağlantı ayarı yok. Ayar şu dosyaya yazılır: " + files +
         " (nasıl yazılacağı: /usr/share/doc/burs/SETTINGS.md)." + database::unread_setting_files_text(registry_file);
}

FrameLogic::FrameLogic(Program& p, ui::Window& frame, ui::Prompts& prompts, Clock clock)
    : p_(p), frame_(frame), prompts_(prompts), clock_(clock ? std::move(clock) : Clock(local_now)) {}

void FrameLogic::tick() {
  const LocalTime now = clock_();
  const DayNumber today = day_number(now.year, now.month, now.day);
  weekday_ = weekday_name(today);
  frame_.set_zone(2, format_date(today));
  frame_.set_zone(3, format_time(now));
  frame_.set_zone(4, weekday_);
}

void FrameLogic::choose_directory(const std::function<void()>& browser) {
  if (browser) browser();
  if (p_.end_requested) return;
  open_or_create_result_file(p_, frame_, prompts_);
  // The folder, and beside it why its results cannot be written.
  const std::string problem = result_file_problem(p_);
  frame_.set_zone(1, current_directory_text() + (problem.empty() ? "" : "   " + problem));
  frame_.redraw();
}

void FrameLogic::back_up() {
  // A new name in the working directory, never one that is taken: the
  // backup is one file beside the result file, to be carried elsewhere.
  const LocalTime now = clock_();
  store::BackupCopied copied;
  std::string written;
  const Status s = store::save_under_first_free_name(
      "", [&](int copy) { return store::backup_file_name(now, copy); }, written,
      [&](const std::string& name) { return store::back_up_result_file("Sonuc.tps", name, copied); });
  if (!s) {
    prompts_.message(with_file(s));
    return;
  }
  std::string said = "Yedek yazıldı: " + written + " (" + std::to_string(copied.results) +
                     " sonuç, değişiklik günlüğünde " + std::to_string(copied.journal.entries) + " kayıt)";
  // A broken chain is copied as it is: the backup says so, as the file would.
  if (!copied.journal.sound()) said += ' ' + copied.journal.text();
  frame_.set_zone(1, said);
  frame_.redraw();
}

void FrameLogic::verify() {
  const store::Verdict v = store::verify_files("");
  std::string report;
  for (const std::string& line : v.lines) report += (report.empty() ? "" : "\n") + line;
  prompts_.message(report);
  frame_.set_zone(1, v.lines.empty() ? std::string() : v.lines.back());
  frame_.redraw();
}

void FrameLogic::close() { p_.close_files(); }

}  // namespace burs
