#include "ui/captioned_group_box.h"

#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

namespace velmira {

namespace {

constexpr int kCaptionLeft = 8;  // where the caption's gap in the frame begins
constexpr int kCaptionPadding = 2;

}  // namespace

CaptionedGroupBox::CaptionedGroupBox(QWidget* parent) : QGroupBox(parent) {}

// An etched frame whose top line runs through the middle of the caption, broken
// where the caption stands.
void CaptionedGroupBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const QRect caption(kCaptionLeft, 0, metrics.horizontalAdvance(title()) + 2 * kCaptionPadding, metrics.height());
    const int top = title().isEmpty() ? 0 : caption.center().y();

    painter.save();
    if (!title().isEmpty()) painter.setClipRegion(QRegion(rect()) - caption);
    qDrawShadeRect(&painter, rect().adjusted(0, top, 0, 0), palette(), true, 1, 0);
    painter.restore();

    style()->drawItemText(&painter, caption.adjusted(kCaptionPadding, 0, 0, 0),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, palette(), isEnabled(), title(),
                          QPalette::WindowText);
}

}  // namespace velmira
