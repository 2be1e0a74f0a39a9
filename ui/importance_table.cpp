#include "ui/importance_table.h"

#include <cmath>

#include <QHeaderView>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTableView>

#include "text/number_grammar.h"
#include "text/number_text.h"
#include "ui/sort_order_arrows.h"

namespace velmira {

namespace {

enum Column { kElement, kKind, kRate, kFirstMeasure, kColumns = kFirstMeasure + kImportanceMeasures };
constexpr int kElementRole = Qt::UserRole + 1;
constexpr int kSignificantDigits = 6;

// A number in its column's notation; sorts by the number, a value that is
// not a number first.
class NumberItem : public QTableWidgetItem {
public:
    NumberItem(double value, const ColumnNotation& notation)
        : QTableWidgetItem(std::isnan(value) ? QStringLiteral("—") : FloatToStr(value, notation))
    {
        setData(Qt::UserRole, value);
        setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    bool operator<(const QTableWidgetItem& other) const override
    {
        const double a = data(Qt::UserRole).toDouble(), b = other.data(Qt::UserRole).toDouble();
        if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && !std::isnan(b);
        return a < b;
    }
};

}  // namespace

QStringList ImportanceMeasureNames()
{
    return {QStringLiteral("I_B"), QStringLiteral("I_C"), QStringLiteral("RAW"), QStringLiteral("RRW"),
            QStringLiteral("MTTF без его отказов"), QStringLiteral("∂MTTF/∂λ")};
}

ImportanceTable::ImportanceTable(QWidget* parent) : FrozenColumnTable(0, kColumns, parent)
{
    setObjectName(QStringLiteral("ImportanceTable"));
    setHorizontalHeaderLabels(QStringList{QStringLiteral("Элемент"), QStringLiteral("Вид"), QStringLiteral("Интенсивность")}
                              << ImportanceMeasureNames());
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Each column as wide as its contents until the user drags its edge.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    ShowSortOrderArrows(horizontalHeader());
    ShowSortOrderArrows(FrozenView()->horizontalHeader());
    // A first click on a column of numbers puts the most important first:
    // the largest, or for dMTTF/drate (at most 0) the most negative.
    for (int column = kRate; column < kColumns; ++column)
        horizontalHeaderItem(column)->setData(Qt::InitialSortOrderRole,
                                              column == kColumns - 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
    horizontalHeader()->setSortIndicator(kFirstMeasure, Qt::DescendingOrder);
    setSortingEnabled(true);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        if (!fitting_columns_) sized_by_user_.insert(column);
    });
    connect(this, &QTableWidget::itemSelectionChanged, this, [this] { emit ElementPicked(PickedElement()); });
}

void ImportanceTable::SetRows(const std::vector<ImportanceRow>& rows)
{
    const int picked = PickedElement();
    const QSignalBlocker quiet(this);
    // Each column of numbers in one notation, so that its numbers read alike.
    const auto value = [&rows](size_t i, int column) {
        return column == kRate ? rows[i].rate : rows[i].measures[size_t(column - kFirstMeasure)];
    };
    ColumnNotation notations[kColumns];
    for (int column = kRate; column < kColumns; ++column) {
        std::vector<double> values;
        for (size_t i = 0; i < rows.size(); ++i) values.push_back(value(i, column));
        notations[column] = ChooseColumnNotation(values, kSignificantDigits);
    }
    setSortingEnabled(false);
    clearContents();
    setRowCount(static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i);
        auto* name = new QTableWidgetItem(rows[i].name);
        name->setData(kElementRole, row);
        setItem(row, kElement, name);
        setItem(row, kKind, new QTableWidgetItem(rows[i].kind));
        for (int column = kRate; column < kColumns; ++column)
            setItem(row, column, new NumberItem(value(i, column), notations[column]));
    }
    setSortingEnabled(true);
    FitColumns();
    PickElement(picked);
}

// A column the user has not resized is as wide as its caption and its
// numbers; one the user has keeps its width, from time to time and run to run.
void ImportanceTable::FitColumns()
{
    const QScopedValueRollback fitting(fitting_columns_, true);
    for (int column = 0; column < kColumns; ++column)
        if (!sized_by_user_.contains(column)) resizeColumnToContents(column);
}

std::vector<size_t> ImportanceTable::Order() const
{
    std::vector<size_t> order;
    for (int row = 0; row < rowCount(); ++row) order.push_back(size_t(item(row, kElement)->data(kElementRole).toInt()));
    return order;
}

int ImportanceTable::PickedElement() const
{
    const QList<QTableWidgetItem*> picked = selectedItems();
    return picked.isEmpty() ? -1 : item(picked.first()->row(), kElement)->data(kElementRole).toInt();
}

void ImportanceTable::PickElement(int element)
{
    const QSignalBlocker quiet(this);
    clearSelection();
    for (int row = 0; row < rowCount(); ++row)
        if (item(row, kElement) && item(row, kElement)->data(kElementRole).toInt() == element) {
            selectRow(row);
            scrollToItem(item(row, kElement));
        }
}

}  // namespace velmira
