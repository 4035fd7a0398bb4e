#pragma once

// The window manager's close requests for a window that a modal window is
// blocking. Qt drops those without a word (a blocked window gets no close
// event); on X11 this filter catches them first and hands them to the
// window's handler, which can say why it stays open.

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <functional>

class QWidget;

namespace burs::qt {

class WindowManagerCloseFilter : public QAbstractNativeEventFilter {
 public:
  // `requested` runs from the event loop for each close request that the
  // window manager sends `window` while a modal window blocks it. Installs
  // itself on the application where it runs on X11; elsewhere it does
  // nothing.
  WindowManagerCloseFilter(QWidget* window, std::function<void()> requested);
  ~WindowManagerCloseFilter() override;
  WindowManagerCloseFilter(const WindowManagerCloseFilter&) = delete;
  WindowManagerCloseFilter& operator=(const WindowManagerCloseFilter&) = delete;

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

 private:
  QPointer<QWidget> window_;
  std::function<void()> requested_;
  bool installed_ = false;
  std::uint32_t protocols_ = 0;      // the atom WM_PROTOCOLS
  std::uint32_t delete_window_ = 0;  // the atom WM_DELETE_WINDOW
};

}  // namespace burs::qt
