#include "ui/window_placement.h"

#include <algorithm>

#include <QScreen>
#include <QWidget>

namespace velmira {

namespace {

constexpr int kGap = 8;  // pixels between the two frames

// v within [low, high], low winning where the range is empty.
int Within(int v, int low, int high) { return std::max(low, std::min(v, high)); }

}  // namespace

QPoint PlaceBeside(const QRect& owner, const QSize& size, const QRect& available)
{
    const int right = owner.right() + 1 + kGap;
    const int left = owner.left() - kGap - size.width();
    int x;
    if (right + size.width() <= available.right() + 1)
        x = right;
    else if (left >= available.left())
        x = left;
    else
        x = available.right() + 1 - size.width();
    x = Within(x, available.left(), available.right() + 1 - size.width());
    const int y = Within(owner.top(), available.top(), available.bottom() + 1 - size.height());
    return {x, y};
}

void MoveBeside(QWidget& window, const QWidget& owner)
{
    const QScreen* screen = owner.screen();
    if (!screen) return;
    // The frame's size includes the title bar a window manager adds; before
    // the first show, the widget's own size is what is known.
    const QSize frame = window.frameGeometry().size().expandedTo(window.size());
    window.move(PlaceBeside(owner.frameGeometry(), frame, screen->availableGeometry()));
}

}  // namespace velmira
