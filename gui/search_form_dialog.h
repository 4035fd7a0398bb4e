#pragma once

// The form that opens over the result list for one insertion, correction or
// deletion: number, score, first name and surname, "KABUL" and "İPTAL". The
// deletion form says in its caption that it deletes, starts in "Gerekçe" and
// deletes only on "KABUL" itself: a click, Alt+K, or Space or Enter on it.

#include <QDialog>

#include "lookup/result_list_view.h"

class QLineEdit;

namespace burs::qt {

class SearchFormDialog : public QDialog {
  Q_OBJECT

 public:
  // `check` runs at "KABUL": the form closes only when it agrees.
  SearchFormDialog(lookup::FormAction action, const lookup::FormEntries& entries, lookup::FormCheck check = {},
                   QWidget* parent = nullptr);
  ~SearchFormDialog() override;

  // The entries as they stand, number and score with leading zeros.
  lookup::FormEntries entries() const;

  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QLineEdit* number_;
  QLineEdit* score_;
  QLineEdit* first_name_;
  QLineEdit* surname_;
  // "Gerekçe" of a DÜZELT or SİL: optional, kept in the journal; none for EKLE.
  QLineEdit* reason_ = nullptr;
  lookup::FormAction action_;
  lookup::FormCheck check_;
};

}  // namespace burs::qt
