#pragma once

// The outputs that run in a working window without buttons: the window runs
// the job as soon as it is on the screen and closes itself when it ends.

#include "gui/work_window.h"
#include "state/program.h"

namespace burs::qt {

// The ranked transfer, window "DEGERLENDIRME": a progress bar and a status
// bar.
WorkWindow::Job transfer_job(Program& p);
// The full export, window "ASCII DOSYASI": a progress bar and a status bar.
WorkWindow::Job ascii_export_job(Program& p);

// The window procedures: run the job and return when the window has closed.
void open_transfer_window(Program& p, QtFrontend& frontend, QWidget* parent);
void open_ascii_export_window(Program& p, QtFrontend& frontend, QWidget* parent);

}  // namespace burs::qt
