#include <QApplication>
#include <QIcon>

#include "app/frame_logic.h"
#include "gui/frame_pictures.h"
#include "gui/main_frame.h"
#include "gui/qt_frontend.h"
#include "gui/window_procedures.h"
#include "state/program.h"

int main(int argc, char** argv) {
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
    frame.show();
    app.exec();
  }
  burs::empty_queues(program);
  return 0;
}
