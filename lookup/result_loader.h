#pragma once

#include "state/program.h"
#include "ui/window.h"

namespace burs::lookup {

// Opens the window "QUEUE DOLDURMA EKRANI", loads every result through NOKEY
// into SONUCQUE (emptied first), sets GLO:I to the number loaded and closes
// the window. Returns false when the user ended the program at a stop prompt.
bool load_result_queue(Program& p, ui::Frontend& ui);

}  // namespace burs::lookup
