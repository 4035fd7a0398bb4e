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

int main(int argc, char** argv) {
  // SIGTERM, SIGINT and SIGHUP end the program as "end" at a stop prompt
  // does: the work under way stops at its next record, the windows close and
  // the result file is closed.
  burs::files::catch_stop_signals();
  QApplication app(argc, argv);
  QApplication::setApplicationName("burs");
  QApplication::setWindowIcon(burs::qt::program_icon());
  if (QIcon::themeName().isEmpty() || QIcon::themeName() == "hicolor") QIcon::setThemeName("Adwaita");

  burs::Program program;
  {
    burs::qt::QtFrontend frontend;
    frontend.open_file = burs::qt::desktop_file_opener();
    burs::qt::MainFrame frame(program, frontend, burs::qt::all_window_procedures());
    frontend.set_parent(&frame);
    // The program ends with the frame, whatever other windows are still up.
    QObject::connect(&frame, &burs::qt::MainFrame::closed, &app, [] { QApplication::exit(0); });
    const burs::qt::StopSignalWatch stop_signals(program);
    frame.show();
    app.exec();
  }
  burs::empty_queues(program);
  if (const int signal = burs::files::stop_signal(); signal != 0) {
    const std::string line = program.close_files_after_stop(burs::files::stop_signal_name(signal));
    std::fprintf(stderr, "%s\n", line.c_str());
    return 128 + signal;
  }
  return 0;
}
