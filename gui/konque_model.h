#pragma once

// The evaluation window's list: a table model over KONQUE, one row per entry,
// the 32 columns of the list. The model reads the queue itself; rows appended
// to the queue appear when sync() is called.

#include <QAbstractTableModel>
#include <span>
#include <vector>

#include "records/layout.h"
#include "records/list_records.h"

namespace burs::qt {

class KonQueModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  struct Column {
    const char* header;   // UTF-8
    const char* field;    // KONQUE field shown
    int width;            // dialog units
    bool header_at_edge;  // header starts at the left edge, not two units in
  };
  // The list's columns in their order.
  static std::span<const Column> columns();

  explicit KonQueModel(const KonQueue& queue, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // Shows the entries appended since the last call (all of them again when
  // the queue was emptied meanwhile).
  void sync();
  // Shows the queue as it is now.
  void refresh();

 private:
  const KonQueue& queue_;
  std::vector<const Field*> fields_;  // per column, resolved once
  int shown_ = 0;
};

}  // namespace burs::qt
