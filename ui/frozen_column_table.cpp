#include "ui/frozen_column_table.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

namespace velmira {

FrozenColumnTable::FrozenColumnTable(int rows, int columns, QWidget* parent)
    : QTableWidget(rows, columns, parent), frozen_(new QTableView(this))
{
    setHorizontalScrollMode(ScrollPerPixel);
    frozen_->setObjectName(QStringLiteral("FrozenColumn"));
    frozen_->setModel(model());
    frozen_->setSelectionModel(selectionModel());
    frozen_->setFocusPolicy(Qt::NoFocus);  // a click gives the table the focus, and the keys
    frozen_->setFrameShape(QFrame::NoFrame);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollMode(verticalScrollMode());
    frozen_->verticalHeader()->hide();
    frozen_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    frozen_->horizontalHeader()->setSortIndicatorShown(true);
    frozen_->horizontalHeader()->setSectionsClickable(true);
    HideOtherColumns();
    viewport()->stackUnder(frozen_);

    // Up and down together, either way.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(), &QScrollBar::setValue);
    connect(frozen_->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    // The same heights, the same first column's width.
    connect(verticalHeader(), &QHeaderView::sectionResized, frozen_,
            [this](int row, int, int height) { frozen_->setRowHeight(row, height); });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (column != 0) return;
        frozen_->setColumnWidth(0, width);
        PlaceFrozenView();
    });
    connect(frozen_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (column == 0) setColumnWidth(0, width);
    });
    // One sort order, whichever header was clicked.
    connect(horizontalHeader(), &QHeaderView::sortIndicatorChanged, frozen_->horizontalHeader(),
            &QHeaderView::setSortIndicator);
    connect(frozen_->horizontalHeader(), &QHeaderView::sortIndicatorChanged, horizontalHeader(),
            &QHeaderView::setSortIndicator);
    connect(model(), &QAbstractItemModel::columnsInserted, this, &FrozenColumnTable::HideOtherColumns);
    frozen_->show();
    PlaceFrozenView();
}

FrozenColumnTable::~FrozenColumnTable() = default;

void FrozenColumnTable::HideOtherColumns()
{
    for (int column = 1; column < model()->columnCount(); ++column) frozen_->setColumnHidden(column, true);
    frozen_->setColumnWidth(0, columnWidth(0));
}

// Over the first column, from the header's top to the viewport's bottom.
void FrozenColumnTable::PlaceFrozenView()
{
    const int left = frameWidth() + (verticalHeader()->isVisible() ? verticalHeader()->width() : 0);
    frozen_->setGeometry(left, frameWidth(), columnWidth(0), horizontalHeader()->height() + viewport()->height());
}

void FrozenColumnTable::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid()) return;
    const int sideways = horizontalScrollBar()->value();
    QTableWidget::scrollTo(index, hint);
    if (index.column() == 0) {
        horizontalScrollBar()->setValue(sideways);
        return;
    }
    // A cell half under the first column comes out from under it.
    const int hidden = columnWidth(0) - visualRect(index).left();
    if (hidden > 0) horizontalScrollBar()->setValue(horizontalScrollBar()->value() - hidden);
}

// The view over the first column behaves as the table does, as it is set up
// by the time it is shown: its selection, its editing, its look.
void FrozenColumnTable::showEvent(QShowEvent* event)
{
    frozen_->setSelectionBehavior(selectionBehavior());
    frozen_->setSelectionMode(selectionMode());
    frozen_->setEditTriggers(editTriggers());
    frozen_->setShowGrid(showGrid());
    frozen_->setGridStyle(gridStyle());
    frozen_->setWordWrap(wordWrap());
    frozen_->setTextElideMode(textElideMode());
    frozen_->setAlternatingRowColors(alternatingRowColors());
    QTableWidget::showEvent(event);
    PlaceFrozenView();
}

void FrozenColumnTable::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    PlaceFrozenView();
}

void FrozenColumnTable::updateGeometries()
{
    QTableWidget::updateGeometries();
    PlaceFrozenView();
}

}  // namespace velmira
