#pragma once

// The ranked transfer's window "DEGERLENDIRME": a progress bar and a status
// bar, no buttons; it closes itself when the transfer ends.

#include "state/program.h"
#include "gui/work_window.h"

namespace burs::qt {

class TransferWindow : public WorkWindow {
  Q_OBJECT

 public:
  TransferWindow(Program& p, QtFrontend& frontend, QWidget* parent = nullptr);
};

// The window procedure: runs the transfer and returns when the window has
// closed.
void open_transfer_window(Program& p, QtFrontend& frontend, QWidget* parent);

}  // namespace burs::qt
