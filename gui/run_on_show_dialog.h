#pragma once

// A window whose opening work starts as soon as it is on the screen. While
// any of its work runs (the opening, or a later one such as a button's), the
// window cannot be closed and prompts open over it.
//
// It builds what such windows share: the caption, an optional progress bar
// and the status bar, which the window places in its layout, and a
// ui::Window over them to which the window adds its named controls.

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

class QProgressBar;

namespace burs::qt {

class QtFrontend;
class WidgetWindow;

class RunOnShowDialog : public QDialog {
  Q_OBJECT

 public:
  struct Look {
    QString object_name;
    QString caption;
    QString progress_name;  // the progress bar's object name; empty: no bar
    int progress_max = 100;
    int zones = 3;
  };

  ~RunOnShowDialog() override;

  bool running() const { return running_; }
  // The opening work has ended.
  bool finished() const { return finished_; }
  // Ignored while work runs.
  void reject() override;

 protected:
  RunOnShowDialog(QtFrontend& frontend, const Look& look, QWidget* parent);

  // The opening work; runs once, when the window is first shown.
  virtual void opened() = 0;
  // After the opening work, when the window may close again.
  virtual void opening_finished() {}
  // Runs `work` as work of this window. False, without running it, while
  // other work of the window runs.
  bool run(const std::function<void()>& work);

  QtFrontend& frontend() const { return frontend_; }
  QProgressBar* progress() const { return progress_; }
  QWidget* status_bar() const { return status_bar_; }
  // The status zones, the progress bar and the controls added to it.
  WidgetWindow& window() const { return *window_; }

  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  QtFrontend& frontend_;
  QProgressBar* progress_ = nullptr;
  QWidget* status_bar_ = nullptr;
  std::unique_ptr<WidgetWindow> window_;
  bool started_ = false;
  bool running_ = false;
  bool finished_ = false;
};

}  // namespace burs::qt
