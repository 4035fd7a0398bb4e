/*
 * Moves the bar and sets the count before one redraw.
 */
#include "ui/progress_step.h"

#include <string>

namespace burs::ui {

void ProgressStep::step(std::int64_t count) {
  advance();
  window_.set_zone(1, std::to_string(count));
  window_.redraw();
}

}  // namespace burs::ui
