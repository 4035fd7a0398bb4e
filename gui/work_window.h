#pragma once

// A working window without buttons: a progress bar and a status bar. Its
// work runs as soon as the window is on the screen, cannot be interrupted,
// and the window closes itself when the work ends.

#include <functional>

#include "gui/run_on_show_dialog.h"
#include "ui/window.h"

namespace burs::qt {

class WorkWindow : public RunOnShowDialog {
  Q_OBJECT

 public:
  using Work = std::function<void(ui::Window&, ui::Frontend&)>;
  struct Job {
    Look look;
    Work work;
  };

  WorkWindow(QtFrontend& frontend, Job job, QWidget* parent = nullptr);

 protected:
  void opened() override;
  void opening_finished() override;

 private:
  Work work_;
};

}  // namespace burs::qt
