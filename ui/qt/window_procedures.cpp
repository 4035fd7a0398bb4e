#include "ui/qt/window_procedures.h"

namespace burs::qt {

WindowProcedures all_window_procedures() {
  WindowProcedures w;
  // Each window adds its procedure here.
  return w;
}

}  // namespace burs::qt
