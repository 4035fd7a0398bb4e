#include <QApplication>
#include <QIcon>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/frame_logic.h"
#include "files/stop_signal.h"
#include "gui/about_item.h"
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
  void watch(bool& end_requested, burs::qt::QtFrontend& frontend) {
    end_requested_ = &end_requested;
    frontend_ = &frontend;
  }
  void unwatch() { frontend_ = nullptr; }
  bool ran_out_of_memory() const { return ran_out_; }
  bool notify(QObject* receiver, QEvent* e) override {
    if (!end_requested_ || !frontend_) return QApplication::notify(receiver, e);
    return burs::qt::deliver_catching_memory([&] { return QApplication::notify(receiver, e); }, *end_requested_,
                                             *frontend_, ran_out_);
  }

 private:
  bool* end_requested_ = nullptr;
  burs::qt::QtFrontend* frontend_ = nullptr;
  bool ran_out_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  // --help and --version are answered before Qt starts, so they need no display.
  const burs::DesktopCommandLine early = burs::read_desktop_command_line({argv + std::min(argc, 1), argv + argc});
  if (early.help || early.version) {
    std::fputs(early.help ? burs::desktop_usage().c_str() : ("burs " + burs::program_version() + "\n").c_str(), stdout);
    return 0;
  }
  // SIGTERM, SIGINT and SIGHUP end the program as "end" at a stop prompt
  // does: the work under way stops at its next record, the windows close and
  // the result file is closed.
  burs::files::catch_stop_signals();
  ProgramApplication app(argc, argv);
  QApplication::setApplicationName("burs");
  QApplication::setApplicationVersion(QString::fromStdString(burs::program_version()));
  QApplication::setWindowIcon(burs::qt::program_icon());
  if (QIcon::themeName().isEmpty() || QIcon::themeName() == "hicolor") QIcon::setThemeName("Adwaita");
  // The words Qt left (it takes its own, such as -platform).
  std::vector<std::string> words;
  for (const QString& w : QApplication::arguments().mid(1)) words.push_back(w.toStdString());
  const burs::DesktopCommandLine command_line = burs::read_desktop_command_line(words);
  if (!command_line.error.empty()) {
    std::fprintf(stderr, "%s\n%s", command_line.error.c_str(), burs::desktop_usage().c_str());
    return 2;
  }

  burs::Program program;
  // (Absolute: "Dizin" changes the current directory.)
  if (!command_line.registry.empty()) program.registry_file = std::filesystem::absolute(command_line.registry).string();
  {
    burs::qt::QtFrontend frontend;
    frontend.open_file = burs::qt::desktop_file_opener();
    app.watch(program.end_requested, frontend);
    burs::qt::MainFrame frame(program, frontend, burs::qt::all_window_procedures());
    burs::qt::add_about_item(frame);
    frontend.set_parent(&frame);
    // The program ends with the frame, whatever other windows are still up.
    QObject::connect(&frame, &burs::qt::MainFrame::closed, &app, [] { QApplication::exit(0); });
    const burs::qt::StopSignalWatch stop_signals(program.end_requested);
    frame.show();
    // Without a connection setting, zone 1 says where it goes from the start.
    if (const std::string text = burs::missing_setting_zone_text(program.registry_file); !text.empty()) {
      frame.show_outcome(text);
    }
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
