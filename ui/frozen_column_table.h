// A table whose first column stays in view when the others scroll sideways: a
// second view over the first column shows the same items, the same
// selection, the same rows at the same height, scrolled up and down with the
// table, and its header's section is the first column's (a click sorts, a
// drag of its edge resizes the column).
#pragma once

#include <QTableWidget>

class QTableView;

namespace velmira {

class FrozenColumnTable : public QTableWidget {
    Q_OBJECT

public:
    FrozenColumnTable(int rows, int columns, QWidget* parent = nullptr);
    ~FrozenColumnTable() override;

    // The view over the first column, for what the table's own views get
    // too: a style, a look.
    QTableView* FrozenView() const { return frozen_; }

    // The first column stays where it is; the table only scrolls up or down to it.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;

private:
    void HideOtherColumns();
    void PlaceFrozenView();

    QTableView* frozen_ = nullptr;
};

}  // namespace velmira
