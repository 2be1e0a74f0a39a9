// Where a window of its own goes beside the window that opened it: to its
// right where the screen has room, else to its left, else as far right as
// fits; always wholly inside the screen's available area where it fits in it.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace velmira {

// owner: the opener's frame; size: the new window's frame; available: the
// screen's area without panels. Returns the new frame's top left corner.
QPoint PlaceBeside(const QRect& owner, const QSize& size, const QRect& available);

// Moves window beside owner on owner's screen.
void MoveBeside(QWidget& window, const QWidget& owner);

}  // namespace velmira
