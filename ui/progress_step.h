#pragma once

// The progress step of the working windows: per record handled the bar goes
// up by 1 and back to 0 when it reaches the cycle, so it shows activity, not
// a share of the work.

#include <cstdint>

#include "ui/window.h"

namespace burs::ui {

class ProgressStep {
 public:
  // The cycle: 60, and the evaluation run's 100.
  static constexpr int kCycle = 60;
  static constexpr int kEvaluationCycle = 100;

  explicit ProgressStep(Window& window, int cycle = kCycle) : window_(window), cycle_(cycle) {}

  // Back to 0 (the caller redraws when it is time).
  void reset() {
    value_ = 0;
    window_.set_progress(value_);
  }
  // One record more: the bar, then the window redrawn.
  void step() {
    advance();
    window_.redraw();
  }
  // One record more, and the count in zone 1.
  void step(std::int64_t count);

  int value() const { return value_; }

 private:
  void advance() {
    if (++value_ >= cycle_) value_ = 0;
    window_.set_progress(value_);
  }

  Window& window_;
  int cycle_;
  int value_ = 0;
};

}  // namespace burs::ui
