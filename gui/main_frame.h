#pragma once

// The main frame: menu bar, toolbar, four status-bar zones with the clock,
// and the background picture. Every other window is opened from here as a
// window procedure and runs to its end before the frame handles its next
// event.

#include <QMainWindow>
#include <memory>
#include <string_view>

#include "app/frame_logic.h"
#include "gui/window_procedures.h"
#include "state/program.h"

class QLabel;
class QTimer;

namespace burs::qt {

class QtFrontend;
class FrameZones;
class WindowManagerCloseFilter;

// The question of a close request while a window or its work is open.
inline constexpr std::string_view kWorkRunningText =
    "Açık bir pencere ya da süren bir iş var; program o bitmeden kapanamaz. Pencere kapanınca ya da iş bitince "
    "program kendiliğinden kapansın mı?";

class MainFrame : public QMainWindow {
  Q_OBJECT

 public:
  // `clock` defaults to the computer's local time.
  MainFrame(Program& p, QtFrontend& frontend, WindowProcedures procedures, Clock clock = {}, QWidget* parent = nullptr);
  ~MainFrame() override;

  // Status zone 1 to 4.
  QLabel* zone(int n) const;

  // The timer event: date, time and weekday into zones 2 to 4.
  void tick();
  // "Dizin".
  void choose_directory();
  // Runs a window procedure; an empty one does nothing. When the user ended
  // the program inside it, the frame closes.
  void run(const WindowProcedure& procedure);
  // Zone 1 says what a window that has closed by itself wrote.
  void show_outcome(const std::string& text);
  // A request to close the frame (its close control, the window manager's
  // or the session's). While a window or its work is open the frame stays:
  // a question says so and offers to close the program when that ends.
  void request_close();
  // The program closes as soon as the open window or work has ended.
  bool closes_when_done() const { return close_when_done_; }

 signals:
  // The frame has closed and its files with it: the program ends.
  void closed();

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void build_menus();
  void build_toolbar();
  void build_status_bar();
  void show_hint(const QString& hint);
  void end_program();

  Program& p_;
  QtFrontend& frontend_;
  WindowProcedures procedures_;
  std::unique_ptr<FrameZones> zones_;
  std::unique_ptr<FrameLogic> logic_;
  QTimer* timer_ = nullptr;
  // The window manager's close requests while a window blocks the frame.
  std::unique_ptr<WindowManagerCloseFilter> window_manager_close_;
  bool running_ = false;          // a window procedure is running
  bool close_when_done_ = false;  // the user asked to close once it ends
  bool asking_ = false;           // the question of a close request is open
};

}  // namespace burs::qt
