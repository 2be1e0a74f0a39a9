// A grid of the network panel: cells edited in place as in a spreadsheet.
// Typing on a cell starts editing that cell with the typed character, and so
// do a double-click and F2; a key never moves to another cell by its text, and
// a click on the current cell does not open a delayed editor. A cell too narrow
// for its text shows it shortened with "…" in a way that cannot read as
// another number: a number's exponent stays ("7.1422…E-5"), only digits after
// the decimal separator give way; the whole text is in the tool tip and the
// editor.
#pragma once

#include <QTableWidget>

namespace velmira {

class NetworkGrid : public QTableWidget {
    Q_OBJECT

public:
    NetworkGrid(int rows, int columns, QWidget* parent = nullptr);

    // Does nothing: the text of a key belongs in the current cell.
    void keyboardSearch(const QString& search) override;

    // What the cell shows of its text.
    QString ShownText(int row, int column) const;
    // text as a cell of width pixels shows it.
    QString FittedText(const QString& text, int width) const;

protected:
    bool viewportEvent(QEvent* event) override;

private:
    int TextRoom(int cell_width) const;
};

}  // namespace velmira
