#pragma once

// A front end for tests: records every zone text, progress value, field,
// message and stop prompt in order; stop prompts are answered from a script.

#include <deque>
#include <string>
#include <vector>

#include "ui/window.h"

namespace burs::ui {

struct Event {
  enum class Type { Zone, Progress, Field, Redraw, Close, Message, Stop, OpenWindow, Question };
  Type type;
  std::string window;  // caption of the window the event belongs to ("" for prompts)
  int zone = 0;        // zone number, or progress value
  std::string name;    // control name for Field
  std::string text;
};

class Recorder;

class RecordingWindow : public Window {
 public:
  RecordingWindow(Recorder& r, std::string caption) : r_(r), caption_(std::move(caption)) {}
  ~RecordingWindow() override;
  void set_zone(int zone, std::string_view text) override;
  void set_progress(int value) override;
  void set_field(std::string_view control, std::string_view text) override;
  void redraw() override;
  void close() override;

  // Current state, as a user would see it now.
  std::string zone(int z) const;
  int progress() const { return progress_; }
  std::string field(std::string_view control) const;
  bool closed() const { return closed_; }

 private:
  Recorder& r_;
  std::string caption_;
  std::vector<std::string> zones_ = std::vector<std::string>(8);
  std::vector<std::pair<std::string, std::string>> fields_;
  int progress_ = 0;
  bool closed_ = false;
};

class Recorder : public Frontend {
 public:
  void message(std::string_view text) override;
  // Recorded as a Message; answered from silence_answers.
  bool message_offering_silence(std::string_view text) override;
  StopAnswer stop(std::string_view text) override;
  // Recorded as a Question; answered from ask_answers.
  bool ask(std::string_view text) override;
  std::unique_ptr<Window> open_progress_window(std::string_view caption, int progress_min, int progress_max,
                                               int zones) override;

  // Answers for the next stop prompts, in order; GoOn when the script is empty.
  std::deque<StopAnswer> stop_answers;
  // Answers for the next check boxes of message_offering_silence, in order;
  // not ticked when the script is empty.
  std::deque<bool> silence_answers;
  // Answers for the next questions, in order; "Hayır" when the script is empty.
  std::deque<bool> ask_answers;

  std::vector<Event> events;
  // Only the events of one type, in order.
  std::vector<Event> of(Event::Type t) const;
  std::vector<std::string> messages() const;
  std::vector<std::string> stops() const;
  std::vector<std::string> questions() const;
  // Texts that zone z of the window took, in order.
  std::vector<std::string> zone_texts(std::string_view window, int z) const;
  std::vector<int> progress_values(std::string_view window) const;
};

}  // namespace burs::ui
