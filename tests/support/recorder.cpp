#include "support/recorder.h"

namespace burs::ui {

RecordingWindow::~RecordingWindow() {
  if (!closed_) close();
}

void RecordingWindow::set_zone(int zone, std::string_view text) {
  if (zone >= 0 && zone < static_cast<int>(zones_.size())) zones_[static_cast<std::size_t>(zone)] = text;
  r_.events.push_back({Event::Type::Zone, caption_, zone, {}, std::string(text)});
}

void RecordingWindow::set_progress(int value) {
  progress_ = value;
  r_.events.push_back({Event::Type::Progress, caption_, value, {}, {}});
}

void RecordingWindow::set_field(std::string_view control, std::string_view text) {
  for (auto& [n, v] : fields_) {
    if (n == control) {
      v = text;
      r_.events.push_back({Event::Type::Field, caption_, 0, std::string(control), std::string(text)});
      return;
    }
  }
  fields_.emplace_back(std::string(control), std::string(text));
  r_.events.push_back({Event::Type::Field, caption_, 0, std::string(control), std::string(text)});
}

void RecordingWindow::redraw() { r_.events.push_back({Event::Type::Redraw, caption_, 0, {}, {}}); }

void RecordingWindow::close() {
  if (closed_) return;
  closed_ = true;
  r_.events.push_back({Event::Type::Close, caption_, 0, {}, {}});
}

std::string RecordingWindow::zone(int z) const {
  if (z < 0 || z >= static_cast<int>(zones_.size())) return {};
  return zones_[static_cast<std::size_t>(z)];
}

std::string RecordingWindow::field(std::string_view control) const {
  for (const auto& [n, v] : fields_) {
    if (n == control) return v;
  }
  return {};
}

void Recorder::message(std::string_view text) {
  events.push_back({Event::Type::Message, {}, 0, {}, std::string(text)});
}

bool Recorder::message_offering_silence(std::string_view text) {
  message(text);
  if (silence_answers.empty()) return false;
  const bool ticked = silence_answers.front();
  silence_answers.pop_front();
  return ticked;
}

StopAnswer Recorder::stop(std::string_view text) {
  events.push_back({Event::Type::Stop, {}, 0, {}, std::string(text)});
  if (stop_answers.empty()) return StopAnswer::GoOn;
  const StopAnswer a = stop_answers.front();
  stop_answers.pop_front();
  return a;
}

bool Recorder::ask(std::string_view text) {
  events.push_back({Event::Type::Question, {}, 0, {}, std::string(text)});
  if (ask_answers.empty()) return false;
  const bool yes = ask_answers.front();
  ask_answers.pop_front();
  return yes;
}

std::unique_ptr<Window> Recorder::open_progress_window(std::string_view caption, int, int, int) {
  events.push_back({Event::Type::OpenWindow, std::string(caption), 0, {}, std::string(caption)});
  return std::make_unique<RecordingWindow>(*this, std::string(caption));
}

std::vector<Event> Recorder::of(Event::Type t) const {
  std::vector<Event> out;
  for (const auto& e : events) {
    if (e.type == t) out.push_back(e);
  }
  return out;
}

std::vector<std::string> Recorder::messages() const {
  std::vector<std::string> out;
  for (const auto& e : of(Event::Type::Message)) out.push_back(e.text);
  return out;
}

std::vector<std::string> Recorder::stops() const {
  std::vector<std::string> out;
  for (const auto& e : of(Event::Type::Stop)) out.push_back(e.text);
  return out;
}

std::vector<std::string> Recorder::questions() const {
  std::vector<std::string> out;
  for (const auto& e : of(Event::Type::Question)) out.push_back(e.text);
  return out;
}

std::vector<std::string> Recorder::zone_texts(std::string_view window, int z) const {
  std::vector<std::string> out;
  for (const auto& e : events) {
    if (e.type == Event::Type::Zone && e.window == window && e.zone == z) out.push_back(e.text);
  }
  return out;
}

std::vector<int> Recorder::progress_values(std::string_view window) const {
  std::vector<int> out;
  for (const auto& e : events) {
    if (e.type == Event::Type::Progress && e.window == window) out.push_back(e.zone);
  }
  return out;
}

}  // namespace burs::ui
