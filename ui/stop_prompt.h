#pragma once

#include <string_view>

#include "state/program.h"
#include "ui/window.h"

namespace burs {

// Shows the stop prompt; returns true when the user goes on. When the user
// ends the program it sets end_requested and returns false: the caller then
// returns at once.
bool go_on_after_stop(Program& p, ui::Prompts& prompts, std::string_view text);

}  // namespace burs
