#include "gui/screen_fit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace burs::qt {

namespace {

// The frame a window manager puts around a window before the window has one
// to measure: a title bar and thin borders.
constexpr QMargins kFrameAllowance(4, 30, 4, 4);

QMargins frame_of(const QWidget* window) {
  if (const QWindow* handle = window->windowHandle(); handle && window->isVisible()) {
    const QMargins m = handle->frameMargins();
    if (!m.isNull()) return m;
  }
  return kFrameAllowance;
}

QRect free_area(const QWidget* window) {
  const QScreen* screen = window->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

class ScreenFit : public QObject {
 public:
  ScreenFit(QWidget* window, QSize wanted) : QObject(window), window_(window), wanted_(wanted) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Show) fit();
    return QObject::eventFilter(watched, event);
  }

 private:
  void fit() {
    const QRect area = free_area(window_);
    if (area.isEmpty()) return;
    const QMargins frame = frame_of(window_);
    const QSize room = area.size().shrunkBy(frame);
    QSize size = wanted_.isValid() ? wanted_ : window_->size();
    wanted_ = {};  // later showings keep the size the user gave it
    size = size.boundedTo(room).expandedTo(window_->minimumSize());
    if (size != window_->size()) window_->resize(size);
    // Inside the free area, frame and all. A window's position is that of
    // its frame. A main window that was never placed is left to the window
    // manager, which places it inside the screen; a dialog has already been
    // placed over its parent, for its size before this one.
    if (!window_->testAttribute(Qt::WA_Moved) && window_->windowType() != Qt::Dialog) return;
    QRect outer(window_->pos(), size.grownBy(frame));
    if (outer.right() > area.right()) outer.moveRight(area.right());
    if (outer.bottom() > area.bottom()) outer.moveBottom(area.bottom());
    if (outer.left() < area.left()) outer.moveLeft(area.left());
    if (outer.top() < area.top()) outer.moveTop(area.top());
    if (outer.topLeft() != window_->pos()) window_->move(outer.topLeft());
  }

  QPointer<QWidget> window_;
  QSize wanted_;
};

}  // namespace

void fit_to_screen(QWidget* window, QSize wanted) {
  if (wanted.isValid()) window->resize(wanted);
  window->installEventFilter(new ScreenFit(window, wanted));
}

QSize room_on_screen(const QWidget* window) { return free_area(window).size().shrunkBy(frame_of(window)); }

}  // namespace burs::qt
