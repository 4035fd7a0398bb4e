#pragma once

#include <string_view>

#include "ui/window.h"

namespace burs {

// Shows the stop prompt. When the user ends the program it sets
// `end_requested` (the program's Program::end_requested), the one sign of
// that choice: the caller then returns at once, as does every caller above
// it, up to the front end, which ends the program.
void stop_prompt(bool& end_requested, ui::Prompts& prompts, std::string_view text);

}  // namespace burs
