#include "gui/window_procedures.h"

#include "gui/directory_browser_window.h"
#include "gui/evaluation_window.h"
#include "gui/search_screen_window.h"
#include "gui/text_listing_window.h"
#include "gui/work_windows.h"

namespace burs::qt {

WindowProcedures all_window_procedures() {
  WindowProcedures w;
  w.evaluation = open_evaluation_window;
  w.search = run_search_screen;
  w.browser = run_directory_browser;
  w.transfer = open_transfer_window;
  w.text_listing = open_text_listing_window;
  w.ascii_export = open_ascii_export_window;
  // Each window adds its procedure here.
  return w;
}

}  // namespace burs::qt
