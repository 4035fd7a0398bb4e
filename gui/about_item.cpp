#include "gui/about_item.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>

#include "app/command_line.h"

namespace burs::qt {

void add_about_item(QMainWindow& frame) {
  QAction* about = frame.menuBar()->addAction(QString::fromUtf8("&HAKKINDA"));
  about->setObjectName("item_hakkinda");
  about->setStatusTip(QString::fromUtf8("Programın sürümü"));
  QObject::connect(about, &QAction::triggered, &frame, [&frame] {
    QMessageBox::about(&frame, QString::fromUtf8("Hakkında"), QString::fromStdString(about_text()));
  });
}

}  // namespace burs::qt
