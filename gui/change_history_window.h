#pragma once

// "DEĞİŞİKLİK GEÇMİŞİ": the journal of changes, newest first, filtered by a
// student number, with the chain's state at the bottom.

#include <QDialog>

#include "gui/qt_frontend.h"
#include "state/program.h"

class QLabel;
class QLineEdit;
class QTableWidget;

namespace burs::qt {

class ChangeHistoryWindow : public QDialog {
 public:
  ChangeHistoryWindow(Program& p, QtFrontend& ui, QWidget* parent = nullptr);
  QTableWidget* table() const { return table_; }
  QLabel* chain() const { return chain_; }
  // Shows the entries of `number` (digits), or every entry when empty.
  void show_number(const QString& number);

 private:
  Program& p_;
  QtFrontend& ui_;
  QLineEdit* filter_;
  QTableWidget* table_;
  QLabel* chain_;
};

}  // namespace burs::qt
