#pragma once

// "DENETİM": the check before the committee meets. A count per kind of
// finding at the top, the answers that are none of the recognised values
// counted per criterion beside it, then one sortable list of the findings
// (kind, number, name, what was found, stored and current value), sorted by
// a click on a caption or, from the keyboard, by "Sıralama"; from a
// row, "PUAN AYRINTISI" (or F3, or a double click) opens the applicant's
// score receipt. "HESAP TABLOSU" writes the findings as a workbook in the
// working directory and opens it.

#include <QDialog>
#include <functional>
#include <string>

#include "audit/audit.h"
#include "gui/qt_frontend.h"
#include "records/clock.h"
#include "state/program.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QTableWidget;

namespace burs::qt {

class AuditWindow : public QDialog {
  Q_OBJECT

 public:
  AuditWindow(Program& p, QtFrontend& ui, audit::Report report, QWidget* parent = nullptr);
  ~AuditWindow() override;

  QTableWidget* table() const { return table_; }
  // The student number of a row of the list as it is sorted now ("" for none).
  std::string number_at(int row) const;
  // Opens the score receipt of the highlighted row's student; a number not
  // stored is said in a message box.
  void show_receipt();
  // Writes "DENETİM <date> <time>.xlsx" and opens it; the name written, or
  // "" when it could not be written (said in a message box).
  std::string save_workbook();

  Clock clock;  // the time the workbook is named by; local_now when empty

 private:
  Program& p_;
  QtFrontend& ui_;
  audit::Report report_;
  QTableWidget* table_;
  QComboBox* sort_;        // the column the list is sorted by
  QCheckBox* descending_;  // and whether highest first
  QLabel* saved_;
  PromptParent prompt_parent_;
};

// Runs `check` on a thread of its own; from a third of a second on, a
// window over `parent` says what it has read so far (the user can do
// nothing else meanwhile). Its status.
Status run_with_progress(QWidget* parent, const std::function<Status(audit::Progress&)>& check);

// The frame's menu item: runs the check over the applicant table and the
// open result file, then shows the window; a check that cannot run is said
// in a message box.
void run_audit_window(Program& p, QtFrontend& frontend, QWidget* parent);

}  // namespace burs::qt
