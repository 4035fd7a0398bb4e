/*
 * Turns an End answer into the caller's flag.
 */
#include "ui/stop_prompt.h"

namespace burs {

void stop_prompt(bool& end_requested, ui::Prompts& prompts, std::string_view text) {
  // GoOn leaves an earlier true standing.
  if (prompts.stop(text) == ui::StopAnswer::End) end_requested = true;
}

}  // namespace burs
