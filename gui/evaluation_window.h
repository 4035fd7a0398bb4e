#pragma once

// The evaluation window "DEGERLENDIRME": the list of applicants read, the
// count field, a progress bar and three status zones. The run starts as soon
// as the window has opened and cannot be interrupted; afterwards the window
// shows the list until the user closes it.

#include <string>

#include "gui/run_on_show_dialog.h"
#include "state/program.h"

class QTableView;

namespace burs::qt {

class KonQueModel;
class QtFrontend;

class EvaluationWindow : public RunOnShowDialog {
  Q_OBJECT

 public:
  // `connection`: the decoded connection text, read before the window shows.
  EvaluationWindow(Program& p, QtFrontend& frontend, std::string connection, QWidget* parent = nullptr);
  ~EvaluationWindow() override;

  QTableView* list() const { return list_; }

 signals:
  void run_finished();

 protected:
  void opened() override;
  void opening_finished() override;

 private:
  Program& p_;
  std::string connection_;
  KonQueModel* model_ = nullptr;
  QTableView* list_ = nullptr;
};

// The window procedure: reads the connection setting, opens the window and
// returns when the user has closed it.
void open_evaluation_window(Program& p, QtFrontend& frontend, QWidget* parent);

}  // namespace burs::qt
