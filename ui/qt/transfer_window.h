#pragma once

// The ranked transfer's window "DEGERLENDIRME": a progress bar and a status
// bar, no buttons. The transfer runs as soon as the window is on the screen
// and the window closes itself when it ends.

#include <QDialog>
#include <vector>

#include "state/program.h"

class QLabel;
class QProgressBar;

namespace burs::qt {

class QtFrontend;

class TransferWindow : public QDialog {
  Q_OBJECT

 public:
  TransferWindow(Program& p, QtFrontend& frontend, QWidget* parent = nullptr);

  bool finished() const { return finished_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  void run();

  Program& p_;
  QtFrontend& frontend_;
  QProgressBar* progress_ = nullptr;
  std::vector<QLabel*> zones_;
  bool started_ = false;
  bool running_ = false;
  bool finished_ = false;
};

// The window procedure: runs the transfer and returns when the window has
// closed.
void open_transfer_window(Program& p, QtFrontend& frontend, QWidget* parent);

}  // namespace burs::qt
