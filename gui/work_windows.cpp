#include "gui/work_windows.h"

#include <filesystem>

#include "gui/main_frame.h"
#include "outputs/ascii_export.h"
#include "outputs/ranked_transfer.h"

namespace burs::qt {

namespace {

// What a job wrote, for the frame once its window has gone.
std::string outcome_text(const std::string& file, std::int64_t written, const char* unit, int failures) {
  std::string text = file + ": " + std::to_string(written) + " " + unit + " yazıldı";
  if (failures > 0) text += ", " + std::to_string(failures) + " hata bildirildi";
  return text;
}

void tell_frame(QWidget* parent, const std::string& outcome) {
  if (auto* frame = qobject_cast<MainFrame*>(parent); frame && !outcome.empty()) frame->show_outcome(outcome);
}

}  // namespace

WorkWindow::Job transfer_job(Program& p, std::string* outcome) {
  return {{"transfer_window", "DEGERLENDIRME", "progress", 100, 3},
          [&p, outcome](ui::Window& window, ui::Frontend& ui) {
            outputs::RankedTransfer transfer(p, window, ui);
            transfer.opened();
            if (outcome && !p.end_requested)
              *outcome = outcome_text(std::filesystem::path(p.RAPOR.file_name()).filename().string(),
                                      transfer.written(), "kayıt", transfer.failures());
          }};
}

WorkWindow::Job ascii_export_job(Program& p, std::string* outcome) {
  return {{"ascii_export_window", "ASCII DOSYASI", "PB", 100, 3}, [&p, outcome](ui::Window& window, ui::Frontend& ui) {
            outputs::AsciiExport report(p, window, ui);
            report.opened();
            // Closes the window if the export has not (it always posts its close).
            report.close_event();
            if (outcome && !p.end_requested)
              *outcome =
                  outcome_text(std::string(outputs::kAsciiFileName), report.written(), "satır", report.failures());
          }};
}

void open_transfer_window(Program& p, QtFrontend& frontend, QWidget* parent) {
  std::string outcome;
  WorkWindow(frontend, transfer_job(p, &outcome), parent).exec();
  tell_frame(parent, outcome);
}

void open_ascii_export_window(Program& p, QtFrontend& frontend, QWidget* parent) {
  std::string outcome;
  WorkWindow(frontend, ascii_export_job(p, &outcome), parent).exec();
  tell_frame(parent, outcome);
}

}  // namespace burs::qt
