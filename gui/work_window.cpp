#include "gui/work_window.h"

#include <QCloseEvent>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include "gui/qt_frontend.h"

namespace burs::qt {

WorkWindow::WorkWindow(QtFrontend& frontend, const Look& look, Work work, QWidget* parent)
    : QDialog(parent), frontend_(frontend), work_(std::move(work)) {
  setObjectName(look.object_name);
  setWindowTitle(look.caption);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 2);
  progress_ = new QProgressBar(this);
  progress_->setObjectName(look.progress_name);
  progress_->setRange(0, look.progress_max);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  layout->addWidget(progress_);
  layout->addWidget(make_status_bar(this, look.zones, zones_));
  setMinimumWidth(420);
}

void WorkWindow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (started_) return;
  started_ = true;
  QTimer::singleShot(0, this, [this] { run(); });
}

void WorkWindow::run() {
  running_ = true;
  QWidget* prompt_parent = frontend_.parent();
  frontend_.set_parent(this);
  {
    WidgetWindow window(this, zones_, progress_);
    work_(window, frontend_);
  }
  frontend_.set_parent(prompt_parent);
  running_ = false;
  finished_ = true;
  // The work's close has closed the window; when it was not shown yet, it is
  // closed here.
  done(QDialog::Accepted);
}

void WorkWindow::closeEvent(QCloseEvent* e) {
  if (running_) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

void WorkWindow::reject() {
  if (!running_) QDialog::reject();
}

}  // namespace burs::qt
