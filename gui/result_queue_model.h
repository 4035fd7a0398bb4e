#pragma once

// The result queue SONUCQUE as a table of five columns, read in place: the
// model holds no copy of the entries. reload() after every change of the
// queue; until then the model keeps the row count it last told its views.

#include <QAbstractTableModel>

#include "records/list_records.h"

namespace burs::qt {

class ResultQueueModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit ResultQueueModel(const SonucQueue& queue, QObject* parent = nullptr);

  void reload();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  static constexpr int kColumns = 5;
  // Column widths in dialog units (a quarter of the average character width).
  static int width_units(int column);
  // Characters a column shows of its field at most.
  static int shown_chars(int column);

 private:
  const SonucQueue& queue_;
  int rows_ = 0;
};

}  // namespace burs::qt
