#pragma once

// The main frame's pictures, drawn in code: the program's icon, the toolbar
// icons and the background below the toolbar.

#include <QIcon>
#include <QPainter>
#include <QRect>

namespace burs::qt {

QIcon program_icon();
// A directory tree ("Dizin").
QIcon directory_tree_icon();
// A magnifying glass ("Arama"); the desktop's own when its theme has one.
QIcon search_icon();
// A door with an arrow leaving it (the exit button); the desktop's own when
// its theme has one.
QIcon exit_icon();

// Fills `area` with the frame's background: a gradient with the two title
// lines of the university.
void paint_background(QPainter& painter, const QRect& area);

}  // namespace burs::qt
