#pragma once

// "PUAN AYRINTISI": the score receipt of one stored result. The student's
// number, name, unit and department and the stored total above the 37
// criteria, each with the answer as stored, its words, the points and the
// running total; when the stored total is not the one the answers give, both
// totals and their difference in words. "PDF" saves the receipt as a PDF
// page under a new name in the working directory and opens it.

#include <QDialog>
#include <functional>
#include <string>

#include "evaluation/score_receipt.h"
#include "gui/qt_frontend.h"
#include "records/clock.h"

class QLabel;
class QTableWidget;

namespace burs::qt {

class ReceiptWindow : public QDialog {
  Q_OBJECT

 public:
  // `dir`: where the PDF goes (the current directory when empty).
  ReceiptWindow(evaluation::Receipt receipt, QtFrontend& ui, std::string dir, QWidget* parent = nullptr);
  ~ReceiptWindow() override;

  // The time that names the file and dates the page (empty: the computer's).
  Clock clock;

  QTableWidget* table() const { return table_; }
  // Saves the PDF and opens it through the front end's opener, as "PDF"
  // does (a page that could not be opened is said with its full path); the
  // name written, or "" when
  // the saving failed (the message box said why).
  std::string save_pdf();

 private:
  evaluation::Receipt receipt_;
  QtFrontend& ui_;
  std::string dir_;
  QTableWidget* table_;
  QLabel* saved_;
  PromptParent prompt_parent_;
};

}  // namespace burs::qt
