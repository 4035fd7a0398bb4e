#pragma once

// Windows sized to the screen they open on: a window asks for the size it
// would like, and when it is shown it gets that size, or less where the
// screen's free area (without panels, with room for the window's frame) is
// smaller, and stays inside that area.

#include <QSize>

class QWidget;

namespace burs::qt {

// From now on, each time `window` is shown, its size is bounded to the free
// area of the screen it opens on and it is moved inside it. `wanted` (when
// valid) is the size it takes on showing before that bound.
void fit_to_screen(QWidget* window, QSize wanted = {});

// The largest size of a window's inside (without its frame) on the screen
// `window` is on.
QSize room_on_screen(const QWidget* window);

}  // namespace burs::qt
