#pragma once

// The evaluation window "DEGERLENDIRME": the list of applicants read, the
// count field, a progress bar and three status zones. The run starts as soon
// as the window has opened and cannot be interrupted; afterwards the window
// shows the list until the user closes it, and below it, where the run
// passed over applicants (a number it will not store, a number read twice),
// a second list that names each one.

#include <string>
#include <vector>

#include "evaluation/evaluation_run.h"
#include "gui/run_on_show_dialog.h"
#include "state/program.h"

class QLabel;
class QTableView;
class QTableWidget;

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
  // The applicants the run passed over: number as read, name, what happened.
  QTableWidget* passed_over() const { return passed_over_; }

 signals:
  void run_finished();

 protected:
  void opened() override;
  void opening_finished() override;

 private:
  void show_passed_over(const std::vector<evaluation::PassedOver>& passed_over);

  Program& p_;
  std::string connection_;
  KonQueModel* model_ = nullptr;
  QTableView* list_ = nullptr;
  QLabel* passed_over_caption_ = nullptr;
  QTableWidget* passed_over_ = nullptr;
};

// The window procedure: reads the connection setting, opens the window and
// returns when the user has closed it.
void open_evaluation_window(Program& p, QtFrontend& frontend, QWidget* parent);

}  // namespace burs::qt
