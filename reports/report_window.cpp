#include "reports/report_window.h"

namespace burs::reports {

ReportWindow::ReportWindow(Program& p, ui::Window& window) : p_(p), window_(window) {}

void ReportWindow::opened() {
  p_.GLO.I = 0;
  progress_.reset();
  window_.redraw();
  load();
  handle_posted_close();
}

void ReportWindow::excel() {
  if (closed_) return;
  build();
  handle_posted_close();
}

void ReportWindow::exit() {
  post_close();
  handle_posted_close();
}

void ReportWindow::close_event() {
  if (closed_) return;
  closed_ = true;
  p_.GLO.I = 0;
  clean_up();
  window_.close();
}

void ReportWindow::progress_step() { progress_.step(p_.GLO.I); }

void ReportWindow::handle_posted_close() {
  // When the user has ended the program the window closes as well, so that
  // its procedure returns and the frame can end the program.
  if (close_posted_ || p_.end_requested) close_event();
}

}  // namespace burs::reports
