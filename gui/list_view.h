#pragma once

// The windows' lists: table views of one look.

#include <QElapsedTimer>
#include <QString>
#include <QTableView>
#include <Qt>

class QAbstractItemModel;
class QFontMetrics;

namespace burs::qt {

// A list whose type-ahead matches by the Turkish case rules: "i" finds
// "İsmail" and not "Ilgaz". Keys typed in quick succession make one prefix;
// it is looked for in the current column, then in the others, from the
// current row on (a single letter from the next row, so that pressing it
// again steps through the rows it begins).
class ListView : public QTableView {
 public:
  explicit ListView(QWidget* parent = nullptr) : QTableView(parent) {}
  void keyboardSearch(const QString& search) override;

 private:
  QString typed_;
  QElapsedTimer since_;
};

// The width that shows every column of `table` whole, with its frame and
// its vertical scroll bar.
int width_of_all_columns(const QTableView& table);

// Where one window's list differs from the others'.
struct ListLook {
  bool grid = false;
  Qt::TextElideMode elide = Qt::ElideRight;
};

// The width that shows `chars` characters of a name in full, whatever its
// letters: each counted as wide as the widest capital of the alphabet.
int full_text_width(const QFontMetrics& fm, int chars);

// The narrowest a window may be for the window manager to show its whole
// caption: the caption in a bold face of the window's font, with room for
// the title bar's icon and buttons.
int caption_width(const QWidget* window);

// Sets `list` up as the windows' lists are, over `model`: named "list", whole
// rows selected one at a time, nothing edited in place, no row headers, rows
// a line of its font high, no word wrap, column headers that do not light up
// with the selection. A list with a header of its own gets it before.
void setup_list_view(QTableView* list, QAbstractItemModel* model, const ListLook& look = {});

}  // namespace burs::qt
