#include "gui/qt_frontend.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <new>

#include <unistd.h>

#include "files/stop_signal.h"

namespace burs::qt {

namespace {

// Repaints come no faster than a screen shows them.
constexpr std::chrono::milliseconds kRedrawInterval{33};

// A progress window that the front end opened: it owns its dialog.
class ProgressWindow : public WidgetWindow {
 public:
  ProgressWindow(QDialog* dialog, std::vector<QLabel*> zones, QProgressBar* progress)
      : WidgetWindow(dialog, std::move(zones), progress), dialog_(dialog) {}
  ~ProgressWindow() override { delete dialog_.data(); }

 private:
  QPointer<QDialog> dialog_;
};

// The windows alive now, for flush_all(); windows live on the GUI thread only.
std::vector<WidgetWindow*>& live_windows() {
  static std::vector<WidgetWindow*> windows;
  return windows;
}

// Has a window draw its focus from the moment it shows, as after a Tab
// press (showing a window clears that, and styles then hide the focus).
class KeyboardFocusShown : public QObject {
 public:
  explicit KeyboardFocusShown(QWidget* window) : window_(window) { window->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == window_ && e->type() == QEvent::Show) window_->setAttribute(Qt::WA_KeyboardFocusChange);
    return false;
  }

 private:
  QWidget* window_;
};

}  // namespace

bool RedrawClock::due() const {
  return last_ == std::chrono::steady_clock::time_point{} ||
         std::chrono::steady_clock::now() - last_ >= kRedrawInterval;
}

bool RedrawClock::take() {
  if (!due()) return false;
  last_ = std::chrono::steady_clock::now();
  return true;
}

WidgetWindow::WidgetWindow(QWidget* window, std::vector<QLabel*> zones, QProgressBar* progress)
    : window_(window), progress_(progress), late_flush_(std::make_unique<QTimer>()) {
  for (QLabel* z : zones) zones_.emplace_back(z);
  zone_texts_.resize(zones_.size());
  if (progress_) progress_value_ = progress_->value();
  late_flush_->setSingleShot(true);
  late_flush_->setInterval(0);
  QObject::connect(late_flush_.get(), &QTimer::timeout, [this] { flush(); });
  live_windows().push_back(this);
}

WidgetWindow::~WidgetWindow() { std::erase(live_windows(), this); }

void WidgetWindow::add_field(std::string name, QWidget* control) { fields_[std::move(name)].widget = control; }

void WidgetWindow::changed() {
  dirty_ = true;
  if (!late_flush_->isActive()) late_flush_->start();
}

void WidgetWindow::set_zone(int zone, std::string_view text) {
  if (zone < 1 || zone > static_cast<int>(zones_.size())) return;
  Text& t = zone_texts_[static_cast<std::size_t>(zone - 1)];
  t.text.assign(text);
  t.dirty = true;
  changed();
}

void WidgetWindow::set_progress(int value) {
  if (!progress_) return;
  progress_value_ = value;
  progress_dirty_ = true;
  changed();
}

void WidgetWindow::set_field(std::string_view control, std::string_view text) {
  auto it = fields_.find(control);
  if (it == fields_.end()) return;
  it->second.value.text.assign(text);
  it->second.value.dirty = true;
  changed();
}

void WidgetWindow::flush() {
  if (!dirty_) return;
  dirty_ = false;
  late_flush_->stop();
  for (std::size_t i = 0; i < zones_.size(); ++i) {
    Text& t = zone_texts_[i];
    if (t.dirty && zones_[i]) zones_[i]->setText(to_qstring(t.text));
    t.dirty = false;
  }
  // A progress bar would paint itself at once when its value changes (a
  // pass over the window of its own): it is handed the value only here, and
  // painted with the rest.
  if (progress_dirty_ && progress_) {
    progress_->setUpdatesEnabled(false);
    progress_->setValue(progress_value_);
    progress_->setUpdatesEnabled(true);  // asks for the paint
  }
  progress_dirty_ = false;
  for (auto& [name, control] : fields_) {
    if (!control.value.dirty) continue;
    control.value.dirty = false;
    if (auto* label = qobject_cast<QLabel*>(control.widget.data())) {
      label->setText(to_qstring(control.value.text));
    } else if (auto* edit = qobject_cast<QLineEdit*>(control.widget.data())) {
      edit->setText(to_qstring(control.value.text));
    }
  }
}

void WidgetWindow::flush_all() {
  for (WidgetWindow* w : live_windows()) w->flush();
}

void WidgetWindow::redraw() {
  if (!clock_.take()) return;
  // The values go to their widgets, and those that changed ask to be
  // painted; the events then paint them all in one pass over the window,
  // shown once, rather than each widget painted and shown on its own. User
  // input waits until the work is done.
  flush();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WidgetWindow::close() {
  if (window_) window_->close();
}

std::function<void()> shown_after(WidgetWindow& window, std::function<void()> handler) {
  return [&window, handler = std::move(handler)] {
    handler();
    window.flush();
  };
}

void disconnect_children(QObject* window) {
  for (QObject* child : window->findChildren<QObject*>()) QObject::disconnect(child, nullptr, window, nullptr);
}

QWidget* make_status_bar(QWidget* parent, int zones, std::vector<QLabel*>& out) {
  auto* bar = new QFrame(parent);
  bar->setObjectName("status_bar");
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(3);
  out.clear();
  for (int i = 1; i <= zones; ++i) {
    auto* label = new QLabel(bar);
    label->setObjectName(QString("zone%1").arg(i));
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumWidth(60);
    label->setTextFormat(Qt::PlainText);
    // Zone 3 and later carry the longest texts (the file or record in work).
    layout->addWidget(label, i >= 3 ? 2 : 1);
    out.push_back(label);
  }
  return bar;
}

QtFrontend::QtFrontend(QWidget* parent) : parent_(parent) {}

PromptParent::PromptParent(QtFrontend& frontend, QWidget* window) : frontend_(frontend), previous_(frontend.parent()) {
  frontend_.set_parent(window);
}

PromptParent::~PromptParent() { frontend_.set_parent(previous_); }

void QtFrontend::message(std::string_view text) {
  WidgetWindow::flush_all();
  seen.emplace_back(text);
  // After a stop signal the program ends without waiting on anyone.
  if (scripted || files::stop_signal() != 0) return;
  QMessageBox box(QMessageBox::Warning, QString::fromUtf8("Uyarı"), to_qstring(text), QMessageBox::Ok, parent_);
  box.setObjectName("message_box");
  box.exec();
}

bool QtFrontend::message_offering_silence(std::string_view text) {
  WidgetWindow::flush_all();
  seen.emplace_back(text);
  if (files::stop_signal() != 0) return true;
  if (scripted) return false;
  QMessageBox box(QMessageBox::Warning, QString::fromUtf8("Uyarı"), to_qstring(text), QMessageBox::Ok, parent_);
  box.setObjectName("message_box");
  auto* silence = new QCheckBox(to_qstring(ui::kSilenceText));
  silence->setObjectName("silence");
  box.setCheckBox(silence);  // the box owns it
  box.exec();
  return silence->isChecked();
}

ui::StopAnswer QtFrontend::stop(std::string_view text) {
  WidgetWindow::flush_all();
  seen.emplace_back(text);
  if (files::stop_signal() != 0) return ui::StopAnswer::End;
  if (scripted) {
    if (scripted_stops.empty()) return ui::StopAnswer::GoOn;
    const ui::StopAnswer answer = scripted_stops.front();
    scripted_stops.erase(scripted_stops.begin());
    return answer;
  }
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8("Hata"), to_qstring(text), QMessageBox::NoButton, parent_);
  box.setObjectName("stop_prompt");
  QPushButton* end = box.addButton(QString::fromUtf8("Programı Bitir"), QMessageBox::DestructiveRole);
  // Not in the accept role: a message box makes its first such button the
  // default when none is.
  QPushButton* go_on = box.addButton(QString::fromUtf8("Devam Et"), QMessageBox::RejectRole);
  end->setObjectName("end");
  go_on->setObjectName("go_on");
  // Neither answer is the default: Enter, pressed on through a run of
  // message boxes, must not end the program nor go on with work that failed
  // (going on after a failed open reads every applicant again).
  for (QPushButton* b : {end, go_on}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  box.setEscapeButton(go_on);
  // The keyboard starts on "Devam Et", drawn as focused: no key press ends
  // the program unless the user has moved to "Programı Bitir" first.
  go_on->setFocus(Qt::TabFocusReason);
  KeyboardFocusShown shown(&box);
  box.exec();
  return box.clickedButton() == end ? ui::StopAnswer::End : ui::StopAnswer::GoOn;
}

bool QtFrontend::ask(std::string_view text) {
  WidgetWindow::flush_all();
  seen.emplace_back(text);
  if (scripted) {
    if (scripted_answers.empty()) return false;
    const bool answer = scripted_answers.front();
    scripted_answers.erase(scripted_answers.begin());
    return answer;
  }
  QMessageBox box(QMessageBox::Question, QString::fromUtf8("Soru"), to_qstring(text), QMessageBox::NoButton, parent_);
  box.setObjectName("question_box");
  QPushButton* yes = box.addButton(QString::fromUtf8("Evet"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QString::fromUtf8("Hayır"), QMessageBox::NoRole);
  yes->setObjectName("yes");
  no->setObjectName("no");
  box.setDefaultButton(no);
  box.setEscapeButton(no);
  no->setFocus(Qt::TabFocusReason);
  KeyboardFocusShown shown(&box);
  box.exec();
  return box.clickedButton() == yes;
}

std::unique_ptr<ui::Window> QtFrontend::open_progress_window(std::string_view caption, int progress_min,
                                                             int progress_max, int zones) {
  // The window of the work that opened it is its parent, and it is modal to
  // that window: a window manager then keeps it above that window, even when
  // that one is modal itself, and the user cannot start other work in it.
  QWidget* parent = parent_ ? parent_.data() : QApplication::activeModalWidget();
  auto* dialog = new QDialog(parent);
  dialog->setObjectName("progress_window");
  dialog->setWindowTitle(to_qstring(caption));
  dialog->setWindowModality(Qt::WindowModal);
  dialog->setMinimumWidth(480);
  auto* layout = new QVBoxLayout(dialog);
  auto* progress = new QProgressBar(dialog);
  progress->setObjectName("progress");
  progress->setRange(progress_min, progress_max);
  progress->setValue(progress_min);
  progress->setTextVisible(false);
  layout->addWidget(progress);
  std::vector<QLabel*> labels;
  if (zones > 0) layout->addWidget(make_status_bar(dialog, zones, labels));
  dialog->show();
  auto window = std::make_unique<ProgressWindow>(dialog, std::move(labels), progress);
  window->redraw();
  return window;
}

StopSignalWatch::StopSignalWatch(bool& end_requested) {
  const int fd = files::stop_signal_fd();
  if (fd < 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this, &end_requested, fd] {
    char bytes[16];
    while (::read(fd, bytes, sizeof bytes) > 0) {
    }
    notifier_->setEnabled(false);
    end_requested = true;
    QApplication::closeAllWindows();
  });
}

StopSignalWatch::~StopSignalWatch() = default;

bool deliver_catching_memory(const std::function<bool()>& deliver, bool& end_requested, QtFrontend& frontend,
                             bool& ran_out) {
  try {
    return deliver();
  } catch (const std::bad_alloc&) {
  }
  // Said once: a later event that runs out too only ends the program.
  const bool first = !ran_out;
  ran_out = true;
  end_requested = true;
  if (first) frontend.message(kOutOfMemoryText);
  QApplication::closeAllWindows();
  return false;
}

}  // namespace burs::qt
