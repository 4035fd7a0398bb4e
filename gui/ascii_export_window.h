#pragma once

// The full export's window "ASCII DOSYASI": a progress bar, no buttons; it
// closes itself when the export ends.

#include "state/program.h"
#include "gui/work_window.h"

namespace burs::qt {

class AsciiExportWindow : public WorkWindow {
  Q_OBJECT

 public:
  AsciiExportWindow(Program& p, QtFrontend& frontend, QWidget* parent = nullptr);
};

// The window procedure: runs the export and returns when the window has
// closed.
void open_ascii_export_window(Program& p, QtFrontend& frontend, QWidget* parent);

}  // namespace burs::qt
