#include "ui/qt/window_procedures.h"

#include "ui/qt/directory_browser_window.h"
#include "ui/qt/evaluation_window.h"

namespace burs::qt {

WindowProcedures all_window_procedures() {
  WindowProcedures w;
  w.evaluation = open_evaluation_window;
  w.browser = run_directory_browser;
  // Each window adds its procedure here.
  return w;
}

}  // namespace burs::qt
