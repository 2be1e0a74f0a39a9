/*
 * Replaces QSplitter's handles with ones painted as a raised bevel. The splitter creates each
 * handle through createHandle, and the handle fills its contents rectangle with the button colour,
 * then draws a light line on one long edge and a dark one on the other.
 */
#include "ui/bevelled_splitter.h"

#include <QPainter>
#include <QSplitterHandle>

namespace velmira {

namespace {

class BevelledHandle : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // A thin handle grabs beyond its edges but shows only its contents.
        const QRect area = contentsRect();
        painter.fillRect(area, palette().button());
        // A vertical splitter stacks its panels, so its handles lie across, light on top and dark
        // below; otherwise light left and dark right.
        const bool across = orientation() == Qt::Vertical;
        painter.setPen(palette().light().color());
        across ? painter.drawLine(area.topLeft(), area.topRight()) : painter.drawLine(area.topLeft(), area.bottomLeft());
        painter.setPen(palette().dark().color());
        across ? painter.drawLine(area.bottomLeft(), area.bottomRight())
               : painter.drawLine(area.topRight(), area.bottomRight());
    }
};

}  // namespace

QSplitterHandle* BevelledSplitter::createHandle() { return new BevelledHandle(orientation(), this); }

}  // namespace velmira
