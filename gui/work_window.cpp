#include "gui/work_window.h"

#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "gui/list_view.h"
#include "gui/qt_frontend.h"

namespace burs::qt {

WorkWindow::WorkWindow(QtFrontend& frontend, Job job, QWidget* parent)
    : RunOnShowDialog(frontend, job.look, parent), work_(std::move(job.work)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 2);
  layout->addWidget(progress());
  layout->addWidget(status_bar());
  setMinimumWidth(std::max(420, caption_width(this)));
}

void WorkWindow::opened() { work_(window(), frontend()); }

// The work's close has closed the window; when it was not shown yet, it is
// closed here.
void WorkWindow::opening_finished() { done(QDialog::Accepted); }

}  // namespace burs::qt
