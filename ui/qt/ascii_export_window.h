#pragma once

// The full ASCII export's report window "ASCII DOSYASI": the progress bar as
// its only control, and a status bar. The export (after the result queue's
// load) runs as soon as the window is on the screen; the window closes itself
// when it ends.

#include <QDialog>
#include <vector>

#include "state/program.h"

class QLabel;
class QProgressBar;

namespace burs::qt {

class QtFrontend;

class AsciiExportWindow : public QDialog {
  Q_OBJECT

 public:
  AsciiExportWindow(Program& p, QtFrontend& frontend, QWidget* parent = nullptr);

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

// The window procedure: runs the export and returns when the window has
// closed.
void open_ascii_export_window(Program& p, QtFrontend& frontend, QWidget* parent);

}  // namespace burs::qt
