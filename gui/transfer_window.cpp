#include "gui/transfer_window.h"

#include "outputs/ranked_transfer.h"

namespace burs::qt {

TransferWindow::TransferWindow(Program& p, QtFrontend& frontend, QWidget* parent)
    : WorkWindow(frontend, {"transfer_window", "DEGERLENDIRME", "progress", 100, 3},
                 [&p](ui::Window& window, ui::Frontend& ui) { outputs::RankedTransfer(p, window, ui).opened(); },
                 parent) {}

void open_transfer_window(Program& p, QtFrontend& frontend, QWidget* parent) {
  TransferWindow window(p, frontend, parent);
  window.exec();
}

}  // namespace burs::qt
