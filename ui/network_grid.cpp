#include "ui/network_grid.h"

#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

namespace velmira {

NetworkGrid::NetworkGrid(int rows, int columns, QWidget* parent) : QTableWidget(rows, columns, parent)
{
    // A click on the selected cell would open its editor only after the
    // double-click interval; a key typed meanwhile could not start editing, and
    // the editor opened late on whatever cell was current by then.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
}

void NetworkGrid::keyboardSearch(const QString&) {}

bool NetworkGrid::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip) return QTableWidget::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString text = index.data().toString();
    const QRect cell = visualRect(index);
    // The cell keeps a margin on either side of its text, and the grid line
    // takes a pixel of it.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int room = cell.width() - 2 * margin - (showGrid() ? 1 : 0);
    if (index.isValid() && fontMetrics().horizontalAdvance(text) >= room)
        QToolTip::showText(help->globalPos(), text, viewport(), cell);
    else
        QToolTip::hideText();
    return true;
}

}  // namespace velmira
