#pragma once

// The main frame's logic, apart from its widgets: the status-bar clock, the
// "Dizin" command and closing. The frame's status zones are a ui::Window.

#include <functional>
#include <string>

#include "records/clock.h"
#include "records/fields.h"
#include "state/program.h"
#include "ui/window.h"

namespace burs {

// Empties every list queue of the program (start-up does this when the frame
// has closed).
void empty_queues(Program& p);

class FrameLogic {
 public:
  // `frame`: the frame's status zones 1 to 4. `clock` defaults to local_now.
  FrameLogic(Program& p, ui::Window& frame, ui::Prompts& prompts, Clock clock = {});

  // Timer: zone 2 today's date (dd/mm/yyyy), zone 3 the time of day
  // (hh:mm:ss), zone 4 the weekday's name.
  void tick();

  // "Dizin": runs the working-directory browser (when there is one), which
  // sets p.workdir (the current directory when none was ever chosen), opens
  // or creates the result file there, then shows the working directory's
  // path, ending in '/', in zone 1, followed by why the result file cannot
  // be written when it cannot (result_file_problem). Does nothing more when
  // the user ended the program inside the browser.
  void choose_directory(const std::function<void()>& browser);

  // "YEDEKLE": a checked backup of the result file of the working directory
  // (store::back_up_result_file) beside it as "Sonuc yedek <date> <time>.tps",
  // said in zone 1 with what it holds; a failure is a message.
  void back_up();

  // "DOĞRULA": the whole check of the working directory's result and
  // ranking files (store::verify_files), beside the file the program holds
  // open: the report as a message, its last line in zone 1.
  void verify();

  // Closing the frame: closes the applicant table and the result file.
  void close();

  // The weekday name last shown ("" before the first tick).
  const std::string& weekday_shown() const { return weekday_; }

 private:
  Program& p_;
  ui::Window& frame_;
  ui::Prompts& prompts_;
  Clock clock_;
  std::string weekday_;
};

// The current directory's path ending in '/'; "" when it cannot be read.
std::string current_directory_text();

// Zone 1's text at the start when no connection setting is found (read from
// `registry_file` alone when it is not empty, as Program::registry_file):
// which files the setting goes in and where that is described; "" when
// there is a setting.
std::string missing_setting_zone_text(const std::string& registry_file);

}  // namespace burs
