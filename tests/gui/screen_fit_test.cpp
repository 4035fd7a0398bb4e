#include "gui/screen_fit.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QScreen>
#include <QTest>

namespace burs::qt {
namespace {

// A window gets the size it asks for where the screen has room, and is kept
// inside the screen's free area where it has not, wherever it was placed.
TEST(ScreenFit, BoundsTheWindowToTheFreeAreaOfItsScreen) {
  struct Case {
    const char* what;
    QSize wanted;
    QPoint placed;  // (-1, -1): not placed
    bool keeps_size;
  };
  const Case cases[] = {
      {"smaller than the screen", {300, 200}, {-1, -1}, true},
      {"taller and wider than the screen", {5000, 4000}, {-1, -1}, false},
      {"placed past the screen's corner", {300, 200}, {5000, 5000}, true},
      {"placed before the screen's corner", {300, 200}, {-400, -300}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QDialog window;
    if (c.placed != QPoint(-1, -1)) window.move(c.placed);
    fit_to_screen(&window, c.wanted);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect area = window.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(window.frameGeometry()));
    if (c.keeps_size) {
      EXPECT_EQ(window.size(), c.wanted);
    }
    // A second showing keeps the size the window has now (the user's).
    window.hide();
    window.resize(250, 150);
    window.show();
    EXPECT_EQ(window.size(), QSize(250, 150));
  }
}

}  // namespace
}  // namespace burs::qt
