#include <QApplication>
#include <QIcon>
#include <cstdio>

#include "app/frame_logic.h"
#include "files/stop_signal.h"
#include "gui/frame_pictures.h"
#include "gui/main_frame.h"
#include "gui/qt_frontend.h"
#include "gui/window_procedures.h"
#include "state/program.h"

namespace {

// Every event goes through here: memory that runs out in a window's work
// ends the program with its Turkish message instead of leaving the event
// loop with an exception.
class ProgramApplication : public QApplication {
 public:
  ProgramApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  void watch(burs::Program& p, burs::qt::QtFrontend& frontend) {
    program_ = &p;
    frontend_ = &frontend;
  }
  void unwatch() { frontend_ = nullptr; }
  bool ran_out_of_memory() const { return ran_out_; }
  bool notify(QObject* receiver, QEvent* e) override {
    if (!program_ || !frontend_) return QApplication::notify(receiver, e);
    return burs::qt::deliver_catching_memory([&] { return QApplication::notify(receiver, e); }, *program_, *frontend_,
                                             ran_out_);
  }

 private:
  burs::Program* program_ = nullptr;
  burs::qt::QtFrontend* frontend_ = nullptr;
  bool ran_out_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  // SIGTERM, SIGINT and SIGHUP end the program as "end" at a stop prompt
  // does: the work under way stops at its next record, the windows close and
  // the result file is closed.
  burs::files::catch_stop_signals();
  ProgramApplication app(argc, argv);
  QApplication::setApplicationName("burs");
  QApplication::setWindowIcon(burs::qt::program_icon());
  if (QIcon::themeName().isEmpty() || QIcon::themeName() == "hicolor") QIcon::setThemeName("Adwaita");

  burs::Program program;
  {
    burs::qt::QtFrontend frontend;
    frontend.open_file = burs::qt::desktop_file_opener();
    app.watch(program, frontend);
    burs::qt::MainFrame frame(program, frontend, burs::qt::all_window_procedures());
    frontend.set_parent(&frame);
    // The program ends with the frame, whatever other windows are still up.
    QObject::connect(&frame, &burs::qt::MainFrame::closed, &app, [] { QApplication::exit(0); });
    const burs::qt::StopSignalWatch stop_signals(program);
    frame.show();
    app.exec();
    app.unwatch();  // the front end goes now
  }
  burs::empty_queues(program);
  if (const int signal = burs::files::stop_signal(); signal != 0) {
    const std::string line = program.close_files_after_stop(burs::files::stop_signal_name(signal));
    std::fprintf(stderr, "%s\n", line.c_str());
    return 128 + signal;
  }
  if (app.ran_out_of_memory()) {
    const std::string line = "Bellek yetersiz: iş yarıda kaldı; " + program.close_files_saying_what_was_kept();
    std::fprintf(stderr, "%s\n", line.c_str());
    return 1;
  }
  return 0;
}
