#include "gui/result_queue_model.h"

#include <algorithm>

#include <string_view>

#include "gui/qt_text.h"

namespace burs::qt {

namespace {

struct ColumnDef {
  const char* header;
  int width;  // dialog units
  int shown;  // characters shown
  bool centred_header;
};

constexpr ColumnDef kColumnDefs[ResultQueueModel::kColumns] = {
    {"ÖGR NO", 47, 11, false}, {"ÖGR ADI", 65, 15, false}, {"ÖGRSOYADI", 60, 30, false},
    {"NOTU", 25, 4, true},     {"OKULU", 29, 60, true},
};

std::string_view field_of(const SONUCQUE_ENTRY& e, int column) {
  switch (column) {
    case 0:
      return e.OGRNO.view();
    case 1:
      return e.OGRADI.view();
    case 2:
      return e.OGRSOY.view();
    case 3:
      return e.TOPLAM.view();
    default:
      return e.RPTKOD.view();
  }
}

}  // namespace

ResultQueueModel::ResultQueueModel(const SonucQueue& queue, QObject* parent)
    : QAbstractTableModel(parent), queue_(queue), rows_(static_cast<int>(queue.count())) {}

void ResultQueueModel::reload() {
  beginResetModel();
  rows_ = static_cast<int>(queue_.count());
  endResetModel();
}

int ResultQueueModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int ResultQueueModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

int ResultQueueModel::width_units(int column) {
  return column >= 0 && column < kColumns ? kColumnDefs[column].width : 0;
}

int ResultQueueModel::shown_chars(int column) {
  if (column < 0 || column >= kColumns) return 0;
  const SONUCQUE_ENTRY e;
  return static_cast<int>(std::min<std::size_t>(field_of(e, column).size(), kColumnDefs[column].shown));
}

QVariant ResultQueueModel::data(const QModelIndex& index, int role) const {
  // The queue may change under a view that has not been told yet (a load
  // redraws its own window as it goes): rows beyond the queue show nothing.
  if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= queue_.count()) return {};
  const int column = index.column();
  if (column < 0 || column >= kColumns) return {};
  const std::string_view field = field_of(queue_[static_cast<std::size_t>(index.row())], column);
  const std::string_view shown = rtrim(field.substr(0, static_cast<std::size_t>(kColumnDefs[column].shown)));
  if (role == Qt::DisplayRole) return cp1254_to_qstring(shown);
  // A unit text longer than the column shows it whole in its tooltip.
  if (role == Qt::ToolTipRole && rtrim(field).size() > shown.size()) return cp1254_to_qstring(rtrim(field));
  return {};
}

QVariant ResultQueueModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumns) return {};
  if (role == Qt::DisplayRole) return QString::fromUtf8(kColumnDefs[section].header);
  if (role == Qt::TextAlignmentRole) {
    return QVariant::fromValue(
        Qt::Alignment((kColumnDefs[section].centred_header ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter));
  }
  return {};
}

}  // namespace burs::qt
