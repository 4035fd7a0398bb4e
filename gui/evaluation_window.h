#pragma once

// The evaluation window "DEGERLENDIRME": the list of applicants read, the
// count field, a progress bar and three status zones. The run starts as soon
// as the window has opened and cannot be interrupted; afterwards the window
// shows the list until the user closes it.

#include <QDialog>
#include <memory>
#include <string>

#include "state/program.h"

class QLabel;
class QProgressBar;
class QTableView;

namespace burs::qt {

class KonQueModel;
class QtFrontend;

class EvaluationWindow : public QDialog {
  Q_OBJECT

 public:
  // `connection`: the decoded connection text, read before the window shows.
  EvaluationWindow(Program& p, QtFrontend& frontend, std::string connection, QWidget* parent = nullptr);
  ~EvaluationWindow() override;

  bool running() const { return running_; }
  bool finished() const { return finished_; }
  QTableView* list() const { return list_; }
  // Ignored while the run goes on.
  void reject() override;

 signals:
  void run_finished();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void run();

  Program& p_;
  QtFrontend& frontend_;
  std::string connection_;
  KonQueModel* model_ = nullptr;
  QTableView* list_ = nullptr;
  QLabel* count_ = nullptr;
  QProgressBar* progress_ = nullptr;
  std::vector<QLabel*> zones_;
  bool started_ = false;
  bool running_ = false;
  bool finished_ = false;
};

// The window procedure: reads the connection setting, opens the window and
// returns when the user has closed it.
void open_evaluation_window(Program& p, QtFrontend& frontend, QWidget* parent);

}  // namespace burs::qt
