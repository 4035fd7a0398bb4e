#pragma once

// The Qt face of the ui interfaces: message boxes, the stop prompt, working
// windows with a status bar and a progress bar.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gui/file_opener.h"
#include "gui/qt_text.h"
#include "ui/window.h"

class QLabel;
class QSocketNotifier;
class QProgressBar;
class QDialog;
class QTimer;

namespace burs::qt {

// Repaints no more often than a screen shows them (about 30 a second).
class RedrawClock {
 public:
  // True when a repaint is due now; the next is then due an interval later.
  bool take();
  bool due() const;

 private:
  std::chrono::steady_clock::time_point last_{};
};

// ui::Window over widgets that a dialog owns: status zones (labels, zone 1
// first), a progress bar (may be null) and named controls (QLabel or
// QLineEdit). What is set is kept and handed to the widgets only when they
// are repainted: by redraw() when it is due (at most about 30 times a
// second), and otherwise as soon as the event loop runs again or a prompt
// opens, so that what was set last is always shown.
class WidgetWindow : public ui::Window {
 public:
  WidgetWindow(QWidget* window, std::vector<QLabel*> zones, QProgressBar* progress);
  ~WidgetWindow() override;
  WidgetWindow(const WidgetWindow&) = delete;
  WidgetWindow& operator=(const WidgetWindow&) = delete;

  void add_field(std::string name, QWidget* control);
  void set_zone(int zone, std::string_view text) override;
  void set_progress(int value) override;
  void set_field(std::string_view control, std::string_view text) override;
  void redraw() override;
  void close() override;
  // Whether redraw() would repaint now rather than skip.
  bool redraw_due() const { return clock_.due(); }
  // Hands what was set to the widgets now (they repaint from the event loop).
  void flush();
  // flush() of every WidgetWindow: before a prompt covers them.
  static void flush_all();

 private:
  struct Text {
    std::string text;
    bool dirty = false;
  };
  struct Control {
    QPointer<QWidget> widget;
    Text value;
  };
  void changed();

  QPointer<QWidget> window_;
  std::vector<QPointer<QLabel>> zones_;
  std::vector<Text> zone_texts_;
  QPointer<QProgressBar> progress_;
  int progress_value_ = 0;
  bool progress_dirty_ = false;
  std::map<std::string, Control, std::less<>> fields_;
  bool dirty_ = false;
  RedrawClock clock_;
  // Hands what is still unshown to the widgets when the event loop runs.
  std::unique_ptr<QTimer> late_flush_;
};

// A handler of a window that shows at once what it set, when it returns.
std::function<void()> shown_after(WidgetWindow& window, std::function<void()> handler);

// For a window's destructor: no signal of the window's widgets reaches the
// window any more. QWidget deletes a window's children only after the
// window's own class is gone, and as they go (hidden, resized, losing focus)
// they still signal; a handler of the window would then run on half of it.
void disconnect_children(QObject* window);

// A status bar of `zones` zones (QLabels with objectName "zone1", ...), for
// dialogs to put at their bottom.
QWidget* make_status_bar(QWidget* parent, int zones, std::vector<QLabel*>& out);

class QtFrontend : public ui::Frontend {
 public:
  // `parent`: the window that prompts are modal to.
  explicit QtFrontend(QWidget* parent = nullptr);
  void set_parent(QWidget* parent) { parent_ = parent; }
  QWidget* parent() const { return parent_; }

  void message(std::string_view text) override;
  // The message box with the check box ui::kSilenceText (object name
  // "silence"); true when the user ticked it.
  bool message_offering_silence(std::string_view text) override;
  // Offers "Programı Bitir" and "Devam Et"; neither is the default, so
  // Enter alone answers nothing. Escape goes on.
  ui::StopAnswer stop(std::string_view text) override;
  // "Evet" and "Hayır" (object names "yes", "no"); the keyboard starts on
  // "Hayır", the default, and Escape answers it too.
  bool ask(std::string_view text) override;
  std::unique_ptr<ui::Window> open_progress_window(std::string_view caption, int progress_min, int progress_max,
                                                   int zones) override;

  // Opens the files the windows have written (a workbook, a receipt's PDF
  // page); empty: nothing is opened. The desktop program sets
  // desktop_file_opener().
  FileOpener open_file;

  // Tests: answer the next prompts without showing them. Each message box
  // and stop prompt is also recorded in `seen`.
  std::vector<ui::StopAnswer> scripted_stops;
  std::vector<bool> scripted_answers;  // of ask(); "Hayır" when empty
  bool scripted = false;               // when true, prompts are not shown
  std::vector<std::string> seen;

 private:
  QPointer<QWidget> parent_;
};

// While it lives, a stop signal (SIGTERM, SIGINT, SIGHUP; caught by
// files::catch_stop_signals()) ends the program as "end" at a stop prompt
// does: the signal wakes the event loop (also the one a working window runs
// as it redraws), the work under way is told to end (end_requested) and
// stops at its next record, and every window closes; the frame closes once
// the work has returned. Prompts are no longer shown from then on.
class StopSignalWatch {
 public:
  // `end_requested`: the program's Program::end_requested.
  explicit StopSignalWatch(bool& end_requested);
  ~StopSignalWatch();
  StopSignalWatch(const StopSignalWatch&) = delete;
  StopSignalWatch& operator=(const StopSignalWatch&) = delete;

 private:
  std::unique_ptr<QSocketNotifier> notifier_;
};

// The handling of one event (QApplication::notify: `deliver`) when memory
// runs out in it (std::bad_alloc out of a window's work): the unwinding has
// discarded what was half-written; the user is told in Turkish, the work
// is told to end (end_requested), every window closes, and `ran_out` is
// set for the program's exit status. Returns what `deliver` returned, or
// false.
bool deliver_catching_memory(const std::function<bool()>& deliver, bool& end_requested, QtFrontend& frontend,
                             bool& ran_out);

// The message then.
inline constexpr std::string_view kOutOfMemoryText =
    "Bellek yetersiz: iş yarıda kaldı; yarım kalan dosya bırakılmadı. Program kapanıyor.";

// Prompts open over `window` while this object lives; afterwards over the
// window they opened over before.
class PromptParent {
 public:
  PromptParent(QtFrontend& frontend, QWidget* window);
  ~PromptParent();
  PromptParent(const PromptParent&) = delete;
  PromptParent& operator=(const PromptParent&) = delete;

 private:
  QtFrontend& frontend_;
  QPointer<QWidget> previous_;
};

}  // namespace burs::qt
