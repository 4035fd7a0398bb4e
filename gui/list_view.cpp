#include "gui/list_view.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>

namespace burs::qt {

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

}  // namespace burs::qt
