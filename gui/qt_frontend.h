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

#include "gui/qt_text.h"
#include "ui/window.h"

class QLabel;
class QProgressBar;
class QDialog;

namespace burs::qt {

// ui::Window over widgets that a dialog owns: status zones (labels, zone 1
// first), a progress bar (may be null) and named controls (QLabel or
// QLineEdit). redraw() repaints zones and bar at most about 30 times a second.
class WidgetWindow : public ui::Window {
 public:
  WidgetWindow(QWidget* window, std::vector<QLabel*> zones, QProgressBar* progress);
  void add_field(std::string name, QWidget* control);
  void set_zone(int zone, std::string_view text) override;
  void set_progress(int value) override;
  void set_field(std::string_view control, std::string_view text) override;
  void redraw() override;
  void close() override;
  // Whether redraw() would repaint now rather than skip.
  bool redraw_due() const;

 private:
  QPointer<QWidget> window_;
  std::vector<QPointer<QLabel>> zones_;
  QPointer<QProgressBar> progress_;
  std::map<std::string, QPointer<QWidget>, std::less<>> fields_;
  std::chrono::steady_clock::time_point last_redraw_{};
};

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
  // Offers "Programı Bitir" and "Devam Et".
  ui::StopAnswer stop(std::string_view text) override;
  std::unique_ptr<ui::Window> open_progress_window(std::string_view caption, int progress_min, int progress_max,
                                                   int zones) override;

  // Tests: answer the next prompts without showing them. Each message box
  // and stop prompt is also recorded in `seen`.
  std::vector<ui::StopAnswer> scripted_stops;
  bool scripted = false;  // when true, prompts are not shown
  std::vector<std::string> seen;

 private:
  QPointer<QWidget> parent_;
};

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
