/*
 * Runs the export inside a modal dialog. exec() shows it, the first show event queues run(), and
 * run() does the whole export in one call before done() ends exec(). Meanwhile running_ makes the
 * dialog refuse to close.
 */
#include "ui/qt/ascii_export_window.h"

#include <QCloseEvent>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include "outputs/ascii_export.h"
#include "ui/qt/qt_frontend.h"

namespace burs::qt {

AsciiExportWindow::AsciiExportWindow(Program& p, QtFrontend& frontend, QWidget* parent)
    : QDialog(parent), p_(p), frontend_(frontend) {
  setObjectName("ascii_export_window");
  setWindowTitle("ASCII DOSYASI");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 2);
  progress_ = new QProgressBar(this);
  progress_->setObjectName("PB");
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  layout->addWidget(progress_);
  layout->addWidget(make_status_bar(this, 3, zones_));
  setMinimumWidth(420);
}

void AsciiExportWindow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (started_) return;
  started_ = true;
  // The zero timer lets the show event return first; run() then starts from the event loop.
  QTimer::singleShot(0, this, [this] { run(); });
}

void AsciiExportWindow::run() {
  running_ = true;
  QWidget* prompt_parent = frontend_.parent();
  // The old parent must be back before this dialog, a local of its opener, is destroyed.
  frontend_.set_parent(this);
  WidgetWindow window(this, zones_, progress_);
  outputs::AsciiExport report(p_, window, frontend_);
  report.opened();
  // Closes the window if the export has not (it always posts its close).
  report.close_event();
  frontend_.set_parent(prompt_parent);
  running_ = false;
  finished_ = true;
  done(QDialog::Accepted);
}

void AsciiExportWindow::closeEvent(QCloseEvent* e) {
  if (running_) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

void AsciiExportWindow::reject() {
  // Escape calls reject() without a close event, so closeEvent() alone would not stop it.
  if (!running_) QDialog::reject();
}

void open_ascii_export_window(Program& p, QtFrontend& frontend, QWidget* parent) {
  AsciiExportWindow window(p, frontend, parent);
  window.exec();
}

}  // namespace burs::qt
