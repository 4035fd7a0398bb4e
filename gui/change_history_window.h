#pragma once

// "DEĞİŞİKLİK GEÇMİŞİ": the journal of changes, newest first, filtered by a
// student number, with the chain's state at the bottom. Each entry shows its
// number in the journal (the one the chain's state names) and its time as
// the office reads it; the highlighted entry's whole change and reason are
// shown below the list.

#include <QDialog>

#include "gui/qt_frontend.h"
#include "state/program.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

namespace burs::qt {

class ChangeHistoryWindow : public QDialog {
 public:
  ChangeHistoryWindow(Program& p, QtFrontend& ui, QWidget* parent = nullptr);
  QTableWidget* table() const { return table_; }
  QLabel* chain() const { return chain_; }
  QPlainTextEdit* detail() const { return detail_; }
  // Shows the entries of `number` (digits), or every entry when empty.
  void show_number(const QString& number);

 private:
  Program& p_;
  QtFrontend& ui_;
  QLineEdit* filter_;
  QTableWidget* table_;
  QPlainTextEdit* detail_;
  QLabel* chain_;
  // The highlighted entry shown whole in detail_.
  void show_detail();
};

}  // namespace burs::qt
