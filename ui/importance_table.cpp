#include "ui/importance_table.h"

#include <cmath>

#include <QHeaderView>
#include <QSignalBlocker>

#include "text/number_text.h"

namespace velmira {

namespace {

enum Column { kElement, kKind, kRate, kFirstMeasure, kColumns = kFirstMeasure + kImportanceMeasures };
constexpr int kElementRole = Qt::UserRole + 1;
constexpr int kSignificantDigits = 6;

// Sorts by the number it shows; a value that is not a number sorts first.
class NumberItem : public QTableWidgetItem {
public:
    explicit NumberItem(double value)
        : QTableWidgetItem(std::isnan(value) ? QStringLiteral("—") : FloatToStr(value, kSignificantDigits))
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

ImportanceTable::ImportanceTable(QWidget* parent) : QTableWidget(0, kColumns, parent)
{
    setObjectName(QStringLiteral("ImportanceTable"));
    setHorizontalHeaderLabels(QStringList{QStringLiteral("Элемент"), QStringLiteral("Вид"), QStringLiteral("Интенсивность")}
                              << ImportanceMeasureNames());
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setSortIndicator(kFirstMeasure, Qt::DescendingOrder);
    setSortingEnabled(true);
    connect(this, &QTableWidget::itemSelectionChanged, this, [this] { emit ElementPicked(PickedElement()); });
}

void ImportanceTable::SetRows(const std::vector<ImportanceRow>& rows)
{
    const int picked = PickedElement();
    const QSignalBlocker quiet(this);
    setSortingEnabled(false);
    clearContents();
    setRowCount(static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i);
        auto* name = new QTableWidgetItem(rows[i].name);
        name->setData(kElementRole, row);
        setItem(row, kElement, name);
        setItem(row, kKind, new QTableWidgetItem(rows[i].kind));
        setItem(row, kRate, new NumberItem(rows[i].rate));
        for (int m = 0; m < kImportanceMeasures; ++m) setItem(row, kFirstMeasure + m, new NumberItem(rows[i].measures[size_t(m)]));
    }
    setSortingEnabled(true);
    resizeColumnsToContents();
    PickElement(picked);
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
