#include "gui/konque_model.h"

#include <string>

#include "gui/qt_text.h"

namespace burs::qt {

namespace {

// The columns P8, P9 and P7 stand in that order, unlike the queue's fields.
constexpr KonQueModel::Column kColumns[] = {
    {"OGRNO", "OGRNO", 20, false},        {"OGRAD", "OGRADI", 20, false},     {"OGRSOY", "OGRSOY", 20, false},
    {"Yerleşim", "AYERLESIM", 20, false}, {"Kal_Yer", "KALYER", 20, false},   {"ANBA", "ANNEBABA", 20, false},
    {"AEngel", "AENGEL", 20, false},      {"BEGT", "BABAEGT", 20, false},     {"BMes", "BABAMESLEK", 20, false},
    {"AEgt", "ANNEEGT", 20, false},       {"AMes", "ANNEMESLEK", 20, false},  {"EV", "EV", 15, false},
    {"SGUV", "SOSGUV", 20, false},        {"KAR", "KARDES", 20, false},       {"K1M", "K1MED", 20, false},
    {"K2M", "K2MED", 20, false},          {"K3M", "K3MED", 20, false},        {"K4M", "K4MED", 20, false},
    {"K5M", "K5MED", 20, false},          {"K6M", "K6MED", 20, false},        {"Gelir", "GELIR", 20, false},
    {"Gelir_Kardeş", "GEL3", 26, true},   {"Gelir_Akraba", "GEL4", 26, true}, {"P1", "PARA1", 15, false},
    {"P2", "PARA2", 16, false},           {"P3", "PARA3", 16, false},         {"P4", "PARA4", 15, false},
    {"P8", "PARA8", 16, false},           {"P9", "PARA9", 15, false},         {"P7", "PARA7", 16, false},
    {"P10", "PARA10", 20, false},         {"Top", "TOPLAM", 20, false},
};

}  // namespace

std::span<const KonQueModel::Column> KonQueModel::columns() { return kColumns; }

KonQueModel::KonQueModel(const KonQueue& queue, QObject* parent) : QAbstractTableModel(parent), queue_(queue) {
  for (const Column& c : kColumns) fields_.push_back(&KONQUE_ENTRY::layout().field(c.field));
}

int KonQueModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shown_; }

int KonQueModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

QVariant KonQueModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= shown_ || static_cast<std::size_t>(index.row()) >= queue_.count()) return {};
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  const KONQUE_ENTRY& e = queue_[static_cast<std::size_t>(index.row())];
  const Field& f = *fields_[static_cast<std::size_t>(index.column())];
  // The field in full, its trailing spaces included.
  return cp1254_to_qstring(std::string_view(reinterpret_cast<const char*>(&e) + f.offset, f.size));
}

QVariant KonQueModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(std::size(kColumns))) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  if (role == Qt::DisplayRole) return QString::fromUtf8(kColumns[section].header);
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
  return {};
}

void KonQueModel::sync() {
  const int n = static_cast<int>(queue_.count());
  if (n < shown_) {
    refresh();
    return;
  }
  if (n == shown_) return;
  beginInsertRows({}, shown_, n - 1);
  shown_ = n;
  endInsertRows();
}

void KonQueModel::refresh() {
  beginResetModel();
  shown_ = static_cast<int>(queue_.count());
  endResetModel();
}

}  // namespace burs::qt
