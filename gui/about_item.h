#pragma once

// "HAKKINDA" on the main frame's menu bar: the program's name and version.

class QMainWindow;

namespace burs::qt {

// Adds the item at the end of `frame`'s menu bar; it opens a message box
// with about_text().
void add_about_item(QMainWindow& frame);

}  // namespace burs::qt
