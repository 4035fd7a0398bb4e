#include "gui/run_on_show_dialog.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include "gui/qt_frontend.h"
#include "gui/screen_fit.h"

namespace burs::qt {

RunOnShowDialog::RunOnShowDialog(QtFrontend& frontend, const Look& look, QWidget* parent)
    : QDialog(parent), frontend_(frontend) {
  setObjectName(look.object_name);
  setWindowTitle(look.caption);
  if (!look.progress_name.isEmpty()) {
    progress_ = new QProgressBar(this);
    progress_->setObjectName(look.progress_name);
    progress_->setRange(0, look.progress_max);
    progress_->setValue(0);
    progress_->setTextVisible(false);
  }
  std::vector<QLabel*> zones;
  status_bar_ = make_status_bar(this, look.zones, zones);
  window_ = std::make_unique<WidgetWindow>(this, std::move(zones), progress_);
  fit_to_screen(this);
}

RunOnShowDialog::~RunOnShowDialog() = default;

void RunOnShowDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (started_) return;
  started_ = true;
  // The work starts once the window is on the screen.
  QTimer::singleShot(0, this, [this] {
    run([this] { opened(); });
    finished_ = true;
    opening_finished();
  });
}

bool RunOnShowDialog::run(const std::function<void()>& work) {
  if (running_) return false;
  running_ = true;
  {
    PromptParent prompts(frontend_, this);
    work();
  }
  // What the work set last shows now, not only when the event loop runs.
  window_->flush();
  running_ = false;
  return true;
}

void RunOnShowDialog::closeEvent(QCloseEvent* e) {
  if (running_) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

void RunOnShowDialog::reject() {
  if (!running_) QDialog::reject();
}

}  // namespace burs::qt
