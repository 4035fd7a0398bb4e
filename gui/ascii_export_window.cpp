#include "gui/ascii_export_window.h"

#include "outputs/ascii_export.h"

namespace burs::qt {

AsciiExportWindow::AsciiExportWindow(Program& p, QtFrontend& frontend, QWidget* parent)
    : WorkWindow(frontend, {"ascii_export_window", "ASCII DOSYASI", "PB", 100, 3},
                 [&p](ui::Window& window, ui::Frontend& ui) {
                   outputs::AsciiExport report(p, window, ui);
                   report.opened();
                   // Closes the window if the export has not (it always posts its close).
                   report.close_event();
                 },
                 parent) {}

void open_ascii_export_window(Program& p, QtFrontend& frontend, QWidget* parent) {
  AsciiExportWindow window(p, frontend, parent);
  window.exec();
}

}  // namespace burs::qt
