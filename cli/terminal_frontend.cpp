#include "cli/terminal_frontend.h"

#include <algorithm>

#include "files/stop_signal.h"

namespace burs::cli {
namespace {

class TerminalWindow : public ui::Window {
 public:
  TerminalWindow(TerminalFrontend& t, std::string caption) : t_(t), caption_(std::move(caption)) {}
  ~TerminalWindow() override { close(); }
  void set_zone(int zone, std::string_view text) override {
    if (zone >= 1 && zone <= static_cast<int>(zones_.size())) zones_[static_cast<std::size_t>(zone - 1)] = text;
  }
  void set_progress(int value) override { progress_ = value; }
  void set_field(std::string_view, std::string_view) override {}
  void redraw() override {
    if (t_.stopping() || !t_.live() || closed_) return;
    std::string line = caption_ + " [" + std::to_string(progress_) + "]";
    for (const auto& z : zones_) {
      if (!z.empty()) line += " | " + z;
    }
    t_.draw_line(line, false);
  }
  void close() override {
    if (closed_) return;
    closed_ = true;
    t_.clear_line();
  }

 private:
  TerminalFrontend& t_;
  std::string caption_;
  std::vector<std::string> zones_ = std::vector<std::string>(4);
  int progress_ = 0;
  bool closed_ = false;
};

}  // namespace

TerminalFrontend::TerminalFrontend(std::FILE* err, bool go_on, bool live) : err_(err), go_on_(go_on), live_(live) {}

bool TerminalFrontend::stopping() {
  if (files::stop_signal() == 0) return false;
  if (end_requested_) *end_requested_ = true;
  return true;
}

void TerminalFrontend::clear_line() {
  if (!line_shown_) return;
  std::fputs("\r\033[K", err_);
  std::fflush(err_);
  line_shown_ = false;
}

void TerminalFrontend::draw_line(const std::string& line, bool force) {
  const auto now = std::chrono::steady_clock::now();
  if (!force && line_shown_ && now - last_draw_ < std::chrono::milliseconds(200)) return;
  last_draw_ = now;
  // Cut to fit a line, never inside a letter's UTF-8 bytes.
  std::size_t n = std::min<std::size_t>(line.size(), 150);
  while (n > 0 && n < line.size() && (static_cast<unsigned char>(line[n]) & 0xC0) == 0x80) --n;
  std::string shown = line.substr(0, n);
  std::fprintf(err_, "\r\033[K%s", shown.c_str());
  std::fflush(err_);
  line_shown_ = true;
}

void TerminalFrontend::message(std::string_view text) {
  if (stopping()) return;
  clear_line();
  std::fprintf(err_, "%.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(err_);
}

bool TerminalFrontend::message_offering_silence(std::string_view text) {
  message(text);
  return true;
}

ui::StopAnswer TerminalFrontend::stop(std::string_view text) {
  if (stopping()) return ui::StopAnswer::End;
  clear_line();
  std::fprintf(err_, "%.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(err_);
  return go_on_ ? ui::StopAnswer::GoOn : ui::StopAnswer::End;
}

std::unique_ptr<ui::Window> TerminalFrontend::open_progress_window(std::string_view caption, int, int, int) {
  return open_window(caption);
}

std::unique_ptr<ui::Window> TerminalFrontend::open_window(std::string_view caption) {
  return std::make_unique<TerminalWindow>(*this, std::string(caption));
}

}  // namespace burs::cli
