/*
 * Records an End answer; any other leaves the flag unchanged.
 */
#include "ui/stop_prompt.h"

namespace burs {

void stop_prompt(Program& p, ui::Prompts& prompts, std::string_view text) {
  if (prompts.stop(text) == ui::StopAnswer::End) p.end_requested = true;
}

}  // namespace burs
