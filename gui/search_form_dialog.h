#pragma once

// The form that opens over the result list for one insertion, correction or
// deletion: number, score, first name and surname, "KABUL" and "İPTAL".

#include <QDialog>

#include "lookup/result_list_view.h"

class QLineEdit;

namespace burs::qt {

class SearchFormDialog : public QDialog {
  Q_OBJECT

 public:
  SearchFormDialog(lookup::FormAction action, const lookup::FormEntries& entries, QWidget* parent = nullptr);
  ~SearchFormDialog() override;

  // The entries as they stand, number and score with leading zeros.
  lookup::FormEntries entries() const;

  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* number_;
  QLineEdit* score_;
  QLineEdit* first_name_;
  QLineEdit* surname_;
  // "Gerekçe" of a DÜZELT or SİL: optional, kept in the journal; none for EKLE.
  QLineEdit* reason_ = nullptr;
};

}  // namespace burs::qt
