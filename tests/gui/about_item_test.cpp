/*
 * Triggers the about action with a timer already waiting to read and close the box, then looks for
 * program_version() in its text.
 */
#include "gui/about_item.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>

#include "app/command_line.h"

namespace burs::qt {
namespace {

// "HAKKINDA" on the menu bar opens a box that names this build's version.
TEST(AboutItem, TheBoxNamesTheVersion) {
  QMainWindow frame;
  add_about_item(frame);
  frame.show();
  QAction* about = frame.findChild<QAction*>("item_hakkinda");
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(frame.menuBar()->actions().contains(about));
  QString said;
  // Queued before trigger(), which does not return while the modal box is open; accept() is what
  // lets it return.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    said = box->text();
    box->accept();
  });
  about->trigger();
  EXPECT_TRUE(said.contains(QString::fromStdString("Sürüm " + program_version()))) << said.toStdString();
}

}  // namespace
}  // namespace burs::qt
