#include "gui/list_view.h"

#include <QScrollBar>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>
#include <string>
#include <vector>

#include "records/cp1254.h"
#include "records/turkish_case.h"

namespace burs::qt {

int full_text_width(const QFontMetrics& fm, int chars) {
  int widest = 0;
  for (QChar c : QString::fromUtf8("ABCÇDEFGĞHIİJKLMNOÖPQRSŞTUÜVWXYZ"))
    widest = std::max(widest, fm.horizontalAdvance(c));
  return widest * chars;
}

int caption_width(const QWidget* window) {
  QFont bold = window->font();
  bold.setBold(true);
  const QFontMetrics fm(bold);
  // The icon on the left, three buttons on the right, and their margins.
  return fm.horizontalAdvance(window->windowTitle()) + 5 * fm.height() + 40;
}

void ListView::keyboardSearch(const QString& search) {
  QAbstractItemModel* m = model();
  if (!m || search.isEmpty()) {
    typed_.clear();
    return;
  }
  if (!since_.isValid() || since_.elapsed() > QApplication::keyboardInputInterval()) typed_.clear();
  since_.start();
  // The same letter again steps on to the next row it begins.
  if (!(typed_.size() == 1 && search == typed_)) typed_ += search;
  const int rows = m->rowCount(rootIndex());
  const int columns = m->columnCount(rootIndex());
  if (rows == 0 || columns == 0) return;
  const QModelIndex current = currentIndex();
  const int first_column = current.isValid() ? current.column() : 0;
  const int from = (current.isValid() ? current.row() : 0) + (typed_.size() == 1 ? 1 : 0);
  const std::string prefix = from_utf8(typed_.toStdString());
  std::vector<int> order{first_column};
  for (int c = 0; c < columns; ++c) {
    if (c != first_column && !isColumnHidden(c)) order.push_back(c);
  }
  for (int column : order) {
    for (int i = 0; i < rows; ++i) {
      const int row = (from + i) % rows;
      const QModelIndex index = m->index(row, column, rootIndex());
      const std::string text = from_utf8(index.data(Qt::DisplayRole).toString().trimmed().toStdString());
      if (!turkish_starts_with_folded(text, prefix)) continue;
      setCurrentIndex(m->index(row, current.isValid() ? current.column() : 0, rootIndex()));
      scrollTo(currentIndex());
      return;
    }
  }
}

void setup_list_view(QTableView* list, QAbstractItemModel* model, const ListLook& look) {
  list->setObjectName("list");
  list->setModel(model);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setShowGrid(look.grid);
  list->setWordWrap(false);
  list->setTextElideMode(look.elide);
  list->verticalHeader()->hide();
  list->verticalHeader()->setDefaultSectionSize(QFontMetrics(list->font()).height() + 4);
  list->horizontalHeader()->setHighlightSections(false);
}

int width_of_all_columns(const QTableView& table) {
  int width = 4 * table.frameWidth() + table.verticalScrollBar()->sizeHint().width();
  const int columns = table.model() ? table.model()->columnCount() : 0;
  for (int c = 0; c < columns; ++c) width += table.columnWidth(c);
  return width;
}

}  // namespace burs::qt
