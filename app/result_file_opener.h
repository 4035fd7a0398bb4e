#pragma once

#include <string>

#include "state/program.h"
#include "ui/window.h"

namespace burs {

// Opens the result file "Sonuc.tps" in the working directory (p.workdir), or creates it
// when there is none. The messages pass through zone 1 of `frame`, which is
// left holding one space; failures are shown in a message box. In a folder
// that cannot be written an existing file is opened for reading only, so
// that the office can still read its results. The outcome is kept in
// p.result_file.
void open_or_create_result_file(Program& p, ui::Window& frame, ui::Prompts& prompts);

// Why the result file cannot be written, in words for the screen: no folder
// chosen yet, the file in use by another program, a folder that cannot be
// written (the file then open for reading only, or not at all), or the
// failure of its open. "" when it is open for writing.
std::string result_file_problem(const Program& p);

}  // namespace burs
