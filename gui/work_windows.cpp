#include "gui/work_windows.h"

#include "outputs/ascii_export.h"
#include "outputs/ranked_transfer.h"

namespace burs::qt {

WorkWindow::Job transfer_job(Program& p) {
  return {{"transfer_window", "DEGERLENDIRME", "progress", 100, 3},
          [&p](ui::Window& window, ui::Frontend& ui) { outputs::RankedTransfer(p, window, ui).opened(); }};
}

WorkWindow::Job ascii_export_job(Program& p) {
  return {{"ascii_export_window", "ASCII DOSYASI", "PB", 100, 3}, [&p](ui::Window& window, ui::Frontend& ui) {
            outputs::AsciiExport report(p, window, ui);
            report.opened();
            // Closes the window if the export has not (it always posts its close).
            report.close_event();
          }};
}

void open_transfer_window(Program& p, QtFrontend& frontend, QWidget* parent) {
  WorkWindow(frontend, transfer_job(p), parent).exec();
}

void open_ascii_export_window(Program& p, QtFrontend& frontend, QWidget* parent) {
  WorkWindow(frontend, ascii_export_job(p), parent).exec();
}

}  // namespace burs::qt
