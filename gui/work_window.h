#pragma once

// A working window without buttons: a progress bar and a status bar. Its
// work runs as soon as the window is on the screen, cannot be interrupted,
// and the window closes itself when the work ends.

#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

#include "ui/window.h"

class QLabel;
class QProgressBar;

namespace burs::qt {

class QtFrontend;

class WorkWindow : public QDialog {
  Q_OBJECT

 public:
  struct Look {
    QString object_name;
    QString caption;
    QString progress_name;
    int progress_max;
    int zones;
  };
  using Work = std::function<void(ui::Window&, ui::Frontend&)>;

  WorkWindow(QtFrontend& frontend, const Look& look, Work work, QWidget* parent = nullptr);

  bool finished() const { return finished_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  void run();

  QtFrontend& frontend_;
  Work work_;
  QProgressBar* progress_ = nullptr;
  std::vector<QLabel*> zones_;
  bool started_ = false;
  bool running_ = false;
  bool finished_ = false;
};

}  // namespace burs::qt
