#pragma once

// A window whose redraw runs a hook after passing everything on to the
// window it wraps: tests use it to fail a file part-way through a load.

#include <functional>
#include <string_view>

#include "ui/window.h"

namespace burs::test {

class HookedWindow : public ui::Window {
 public:
  explicit HookedWindow(ui::Window& inner) : inner_(inner) {}
  void set_zone(int zone, std::string_view t) override { inner_.set_zone(zone, t); }
  void set_progress(int value) override { inner_.set_progress(value); }
  void set_field(std::string_view control, std::string_view t) override { inner_.set_field(control, t); }
  void redraw() override {
    inner_.redraw();
    if (on_redraw) on_redraw();
  }
  void close() override { inner_.close(); }
  std::function<void()> on_redraw;

 private:
  ui::Window& inner_;
};

}  // namespace burs::test
