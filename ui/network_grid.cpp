#include "ui/network_grid.h"

#include <QHelpEvent>
#include <QRegularExpression>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace velmira {

namespace {

const QString kEllipsis = QStringLiteral("…");

// The shortened forms of text, longest first: a number's mantissa loses
// digits from its end before its exponent would; a text without an exponent
// loses characters from its end, but never a digit before the decimal
// separator, which would make a smaller number of it.
QStringList Shortenings(const QString& text)
{
    QStringList forms;
    const int exponent = text.lastIndexOf(QRegularExpression(QStringLiteral("[eE]")));
    const QString head = exponent > 0 ? text.left(exponent) : text;
    const QString tail = exponent > 0 ? text.mid(exponent) : QString();
    int keep = 1;
    if (head.front().isDigit() || head.front() == QLatin1Char('-') || head.front() == QLatin1Char('+')) {
        const int separator = head.indexOf(QRegularExpression(QStringLiteral("[.,]")));
        keep = separator < 0 ? head.size() : separator + 1;
    }
    for (int length = head.size() - 1; length >= keep; --length) forms << head.left(length) + kEllipsis + tail;
    return forms;
}

// Shows each cell's text as the grid fits it to the cell.
class FittingDelegate : public QStyledItemDelegate {
public:
    explicit FittingDelegate(NetworkGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = grid_->FittedText(option->text, option->rect.width());
    }

private:
    NetworkGrid* grid_;
};

}  // namespace

NetworkGrid::NetworkGrid(int rows, int columns, QWidget* parent) : QTableWidget(rows, columns, parent)
{
    // A click on the selected cell would open its editor only after the
    // double-click interval; a key typed meanwhile could not start editing, and
    // the editor opened late on whatever cell was current by then.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    setItemDelegate(new FittingDelegate(this));
}

// The cell keeps a margin on either side of its text, and the grid line
// takes a pixel of it.
int NetworkGrid::TextRoom(int cell_width) const
{
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return cell_width - 2 * margin - (showGrid() ? 1 : 0);
}

QString NetworkGrid::FittedText(const QString& text, int width) const
{
    const int room = TextRoom(width);
    if (text.isEmpty() || fontMetrics().horizontalAdvance(text) < room) return text;
    for (const QString& form : Shortenings(text))
        if (fontMetrics().horizontalAdvance(form) < room) return form;
    return text;  // not even the shortest form fits: the start shows, clipped
}

QString NetworkGrid::ShownText(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    return cell ? FittedText(cell->text(), visualItemRect(cell).width()) : QString();
}

void NetworkGrid::keyboardSearch(const QString&) {}

bool NetworkGrid::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip) return QTableWidget::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString text = index.data().toString();
    const QRect cell = visualRect(index);
    if (index.isValid() && fontMetrics().horizontalAdvance(text) >= TextRoom(cell.width()))
        QToolTip::showText(help->globalPos(), text, viewport(), cell);
    else
        QToolTip::hideText();
    return true;
}

}  // namespace velmira
