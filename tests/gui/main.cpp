// Test main of the Qt tests: one QApplication for every test, on the
// offscreen platform unless another one is asked for, and a watchdog for
// modal windows left open.
//
// A test answers a modal box from a timer that fires inside the box's own
// event loop. When an assertion fails there, the answer never comes and the
// box would wait for ever; the watchdog closes it, so that the test ends
// with its failure. A modal window that stays open without an answer for
// far longer than any test takes fails the test and is closed likewise.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// How long a modal window may stay open unanswered: a guard against hangs,
// not a timing. BURS_TEST_MODAL_BOUND_MS sets another bound (the watchdog's
// own test uses a short one).
std::chrono::milliseconds modal_bound() {
  bool ok = false;
  const int ms = qEnvironmentVariableIntValue("BURS_TEST_MODAL_BOUND_MS", &ok);
  return std::chrono::milliseconds(ok && ms > 0 ? ms : 20000);
}

std::string describe(const QWidget* w) {
  std::string s = w->metaObject()->className();
  s += " \"" + w->objectName().toStdString() + "\" titled \"" + w->windowTitle().toStdString() + "\"";
  if (const auto* box = qobject_cast<const QMessageBox*>(w)) s += ": " + box->text().toStdString();
  return s;
}

// Closes every modal window still open, the innermost first. A dialog ends
// with done(), which a window busy with its work does not refuse.
void close_modal_widgets() {
  for (int i = 0; i < 100; ++i) {
    QWidget* w = QApplication::activeModalWidget();
    if (!w) return;
    if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->done(QDialog::Rejected);
    if (QApplication::activeModalWidget() == w) w->hide();
    if (QApplication::activeModalWidget() == w) return;
  }
}

class ModalWatchdog : public ::testing::EmptyTestEventListener {
 public:
  explicit ModalWatchdog(std::chrono::milliseconds bound) : bound_(bound) {}

  void OnTestStart(const ::testing::TestInfo&) override {
    failed_ = false;
    watched_ = nullptr;
  }

  // After a fatal failure nothing of the test is left to answer a box: every
  // modal window is closed now and whenever one opens later in the test.
  void OnTestPartResult(const ::testing::TestPartResult& result) override {
    if (!result.fatally_failed()) return;
    failed_ = true;
    if (QThread::currentThread() == qApp->thread()) close_modal_widgets();
  }

  // Called a few times a second from the event loop that a modal window runs.
  void check() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
      watched_ = nullptr;
      return;
    }
    if (failed_) {
      close_modal_widgets();
      return;
    }
    const Clock::time_point now = Clock::now();
    if (modal != watched_) {
      watched_ = modal;
      since_ = now;
      return;
    }
    if (now - since_ < bound_) return;
    ADD_FAILURE() << describe(modal) << " stayed open unanswered for "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(bound_).count()
                  << " ms; the watchdog closed it";
    failed_ = true;
    close_modal_widgets();
  }

 private:
  const std::chrono::milliseconds bound_;
  std::atomic<bool> failed_ = false;
  QPointer<QWidget> watched_;
  Clock::time_point since_{};
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  // Tests open and close windows of their own; closing the last one must not
  // end anything.
  QApplication::setQuitOnLastWindowClosed(false);

  auto* watchdog = new ModalWatchdog(modal_bound());
  ::testing::UnitTest::GetInstance()->listeners().Append(watchdog);  // owned by GoogleTest
  QTimer watch;
  watch.setInterval(250);
  QObject::connect(&watch, &QTimer::timeout, [watchdog] { watchdog->check(); });
  watch.start();

  const int result = RUN_ALL_TESTS();
  // GoogleTest keeps its listeners until the program ends: the watchdog must
  // not outlive the application.
  ::testing::UnitTest::GetInstance()->listeners().Release(watchdog);
  delete watchdog;
  return result;
}
