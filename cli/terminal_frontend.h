#pragma once

// The batch tool's front end: message boxes and stop prompts go to standard
// error as lines; when standard error is a terminal, the status zones and the
// progress bar of the open window show there as one line redrawn in place a
// few times a second.

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/window.h"

namespace burs::cli {

class TerminalFrontend : public ui::Frontend {
 public:
  // `go_on`: answer stop prompts by going on, as the user would; otherwise
  // a stop prompt ends the command.
  TerminalFrontend(std::FILE* err, bool go_on, bool live);
  void message(std::string_view text) override;
  // Shows the first of a run's repeated warnings and silences the rest: the
  // command ends with a summary line instead.
  bool message_offering_silence(std::string_view text) override;
  ui::StopAnswer stop(std::string_view text) override;
  std::unique_ptr<ui::Window> open_progress_window(std::string_view caption, int progress_min, int progress_max,
                                                   int zones) override;
  // A window for the command's own logic (zones and progress on the line).
  std::unique_ptr<ui::Window> open_window(std::string_view caption);

  // The program whose jobs a stop signal (SIGTERM, SIGINT, SIGHUP) ends
  // (its Program::end_requested): at the next redraw, or prompt, it is set,
  // as by "end" at a stop prompt.
  void watch(bool& end_requested) { end_requested_ = &end_requested; }
  // True once a stop signal has come (the watched program is then told to
  // end). Messages and stop prompts are then no longer shown: the tool ends
  // with one line that says what was kept.
  bool stopping();

  bool live() const { return live_; }
  // Clears the live line before other output.
  void clear_line();
  void draw_line(const std::string& line, bool force);

 private:
  std::FILE* err_;
  bool go_on_;
  bool live_;
  bool line_shown_ = false;
  bool* end_requested_ = nullptr;
  std::chrono::steady_clock::time_point last_draw_{};
};

}  // namespace burs::cli
