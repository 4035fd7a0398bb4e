#pragma once

#include "state/program.h"
#include "ui/window.h"

namespace burs {

// Opens the result file "Sonuc.tps" in the current directory, or creates it
// when there is none. The messages pass through zone 1 of `frame`, which is
// left holding one space; failures are shown in a message box.
void open_or_create_result_file(Program& p, ui::Window& frame, ui::Prompts& prompts);

}  // namespace burs
