/*
 * Drives the ranked transfer from a modal dialog's own event loop. Showing the dialog queues run()
 * once, and run() lends the dialog to the front end as parent while the transfer works. The flag
 * running_ blocks closing until the transfer has returned.
 */
#include "ui/qt/transfer_window.h"

#include <QCloseEvent>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include "outputs/ranked_transfer.h"
#include "ui/qt/qt_frontend.h"

namespace burs::qt {

TransferWindow::TransferWindow(Program& p, QtFrontend& frontend, QWidget* parent)
    : QDialog(parent), p_(p), frontend_(frontend) {
  setObjectName("transfer_window");
  setWindowTitle("DEGERLENDIRME");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 2);
  progress_ = new QProgressBar(this);
  progress_->setObjectName("progress");
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  layout->addWidget(progress_);
  layout->addWidget(make_status_bar(this, 3, zones_));
  setMinimumWidth(420);
}

void TransferWindow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A dialog hidden and shown again gets another show event; without this test the transfer would
  // run twice.
  if (started_) return;
  started_ = true;
  QTimer::singleShot(0, this, [this] { run(); });
}

void TransferWindow::run() {
  running_ = true;
  QWidget* prompt_parent = frontend_.parent();
  frontend_.set_parent(this);
  WidgetWindow window(this, zones_, progress_);
  outputs::RankedTransfer transfer(p_, window, frontend_);
  transfer.opened();
  frontend_.set_parent(prompt_parent);
  // Cleared before done(), so that the guards no longer hold the dialog open when it is to end.
  running_ = false;
  finished_ = true;
  // The transfer's close event has closed the window; when it was not shown
  // yet, it is closed here.
  done(QDialog::Accepted);
}

void TransferWindow::closeEvent(QCloseEvent* e) {
  if (running_) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

void TransferWindow::reject() {
  if (!running_) QDialog::reject();
}

void open_transfer_window(Program& p, QtFrontend& frontend, QWidget* parent) {
  TransferWindow window(p, frontend, parent);
  // exec() returns only after the dialog has ended, so the local window outlives its run.
  window.exec();
}

}  // namespace burs::qt
