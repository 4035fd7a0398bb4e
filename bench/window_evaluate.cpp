// The evaluation as the desktop program runs it: the window "DEGERLENDIRME"
// opened on the connection setting of a registry file, every criterion shown
// through the window's throttled redraw, the results stored in "Sonuc.tps" of
// the current directory (created when there is none). The harness runs it
// on the offscreen platform beside the batch tool's "evaluate".
//
//   window_evaluate REGISTRY_FILE

#include <QAbstractItemModel>
#include <QApplication>
#include <QTableView>
#include <cstdio>
#include <string>

#include "app/result_file_opener.h"
#include "database/connection_setting.h"
#include "gui/evaluation_window.h"
#include "gui/qt_frontend.h"
#include "state/program.h"
#include "ui/window.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Kullanım: window_evaluate KAYIT_DOSYASI\n");
    return 2;
  }
  QApplication app(argc, argv);
  burs::Program program;
  program.registry_file = argv[1];
  burs::qt::QtFrontend frontend;
  // A prompt would wait for an answer nobody gives: it is recorded and the
  // run goes on, and the program then says it failed.
  frontend.scripted = true;
  burs::ui::NullWindow frame;
  burs::open_or_create_result_file(program, frame, frontend);
  if (!program.SONUC.is_open()) {
    for (const std::string& s : frontend.seen) std::fprintf(stderr, "%s\n", s.c_str());
    return 1;
  }
  int rows = 0;
  {
    burs::qt::EvaluationWindow window(program, frontend,
                                      burs::database::read_connection_setting(program.registry_file));
    QObject::connect(&window, &burs::qt::EvaluationWindow::run_finished, &app, [&] {
      rows = window.list()->model()->rowCount();
      QApplication::quit();
    });
    window.show();
    QApplication::exec();
  }
  program.SONUC.close();
  std::printf("Listede %d öğrenci\n", rows);
  for (const std::string& s : frontend.seen) std::fprintf(stderr, "%s\n", s.c_str());
  return frontend.seen.empty() ? 0 : 1;
}
