#pragma once

// The outputs that run in a working window without buttons: the window runs
// the job as soon as it is on the screen and closes itself when it ends.

#include <string>

#include "gui/work_window.h"
#include "state/program.h"

namespace burs::qt {

// The ranked transfer, window "DEGERLENDIRME": a progress bar and a status
// bar. `outcome`, when given, gets what was written, in words
// ("SSONUC.tps: 1000 kayıt yazıldı").
WorkWindow::Job transfer_job(Program& p, std::string* outcome = nullptr);
// The full export, window "ASCII DOSYASI": a progress bar and a status bar.
WorkWindow::Job ascii_export_job(Program& p, std::string* outcome = nullptr);

// The window procedures: run the job and return when the window has closed.
// The window closes by itself as soon as the job ends; zone 1 of the frame
// (the parent, when it is the main frame) then says what was written.
void open_transfer_window(Program& p, QtFrontend& frontend, QWidget* parent);
void open_ascii_export_window(Program& p, QtFrontend& frontend, QWidget* parent);

}  // namespace burs::qt
