#include "ui/stop_prompt.h"

namespace burs {

bool go_on_after_stop(Program& p, ui::Prompts& prompts, std::string_view text) {
  if (prompts.stop(text) == ui::StopAnswer::GoOn) return true;
  p.end_requested = true;
  return false;
}

}  // namespace burs
