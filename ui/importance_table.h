// The table of every element and importance measure that the views of
// vulnerable elements show: one row per element, sortable by each column
// (the most important by I_B first until the user sorts by another, the
// arrow pointing the way the values run), each column of numbers in one
// notation, the element's name in view however far the table scrolls, a
// width the user dragged kept; each row knows the index of its element, so
// that a pick can be shown elsewhere.
#pragma once

#include <array>
#include <vector>

#include <QString>
#include <QStringList>
#include <QSet>

#include "ui/frozen_column_table.h"

namespace velmira {

// I_B, I_C, RAW, RRW, the MTTF were the element never to fail, dMTTF/drate.
constexpr int kImportanceMeasures = 6;
QStringList ImportanceMeasureNames();

struct ImportanceRow {
    QString name;
    QString kind;
    double rate;
    std::array<double, kImportanceMeasures> measures;  // NaN where there is none
};

class ImportanceTable : public FrozenColumnTable {
    Q_OBJECT

public:
    explicit ImportanceTable(QWidget* parent = nullptr);

    // Row i stands for element i; the sort order and the pick stay.
    void SetRows(const std::vector<ImportanceRow>& rows);
    // The elements in the order the table shows them.
    std::vector<size_t> Order() const;
    int PickedElement() const;  // -1: none
    void PickElement(int element);  // selects and scrolls to its row without ElementPicked

signals:
    void ElementPicked(int element);

private:
    void FitColumns();

    QSet<int> sized_by_user_;  // columns whose width the user chose
    bool fitting_columns_ = false;
};

}  // namespace velmira
