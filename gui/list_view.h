#pragma once

// The windows' lists: table views of one look.

#include <Qt>

class QAbstractItemModel;
class QTableView;

namespace burs::qt {

// Where one window's list differs from the others'.
struct ListLook {
  bool grid = false;
  Qt::TextElideMode elide = Qt::ElideRight;
};

// Sets `list` up as the windows' lists are, over `model`: named "list", whole
// rows selected one at a time, nothing edited in place, no row headers, rows
// a line of its font high, no word wrap, column headers that do not light up
// with the selection. A list with a header of its own gets it before.
void setup_list_view(QTableView* list, QAbstractItemModel* model, const ListLook& look = {});

}  // namespace burs::qt
