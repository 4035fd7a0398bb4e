#pragma once

// The life cycle shared by the report windows (the spreadsheet listings and
// the full ASCII export): the window opens and loads its data inside that
// event, the Excel button builds, the exit button posts the close event, and
// the close event resets GLO:I, lets the listing clean up and closes the
// window. The progress step shows activity while a listing loads.

#include "state/program.h"
#include "ui/progress_step.h"
#include "ui/window.h"

namespace burs::reports {

class ReportWindow {
 public:
  // `window`: the report window's progress bar and status zones.
  ReportWindow(Program& p, ui::Window& window);
  virtual ~ReportWindow() = default;
  ReportWindow(const ReportWindow&) = delete;
  ReportWindow& operator=(const ReportWindow&) = delete;

  // Window opened: GLO:I and the progress bar to 0, then the listing's load.
  // A close posted during the load (or the user ending the program at a stop
  // prompt) is handled when the load has returned.
  void opened();
  // Excel button accepted: the listing's build.
  void excel();
  // Exit button accepted: posts the close event.
  void exit();
  // Close event: GLO:I to 0, the listing's clean-up, the window closes.
  // A second close event does nothing.
  void close_event();
  bool closed() const { return closed_; }

  // Once per record the loader has taken: the bar goes up by 1 (back to 0 at
  // 60), zone 1 shows GLO:I, the window is redrawn.
  void progress_step();
  int progress() const { return progress_.value(); }

 protected:
  // Runs once, inside the open event.
  virtual void load() = 0;
  // Runs each time the Excel button is accepted.
  virtual void build() {}
  // Runs in the close event, before the window closes.
  virtual void clean_up() {}

  // Asks for the close event once the current event has been handled.
  void post_close() { close_posted_ = true; }

  Program& p_;
  ui::Window& window_;

 private:
  void handle_posted_close();

  ui::ProgressStep progress_{window_};
  bool close_posted_ = false;
  bool closed_ = false;
};

}  // namespace burs::reports
