// A grid of the network panel: cells edited in place as in a spreadsheet.
// Typing on a cell starts editing that cell with the typed character, and so
// do a double-click and F2; a key never moves to another cell by its text, and
// a click on the current cell does not open a delayed editor. A cell too narrow
// for its text shows the text's start, clipped, and the whole text as its tool
// tip.
#pragma once

#include <QTableWidget>

namespace velmira {

class NetworkGrid : public QTableWidget {
    Q_OBJECT

public:
    NetworkGrid(int rows, int columns, QWidget* parent = nullptr);

    // Does nothing: the text of a key belongs in the current cell.
    void keyboardSearch(const QString& search) override;

protected:
    bool viewportEvent(QEvent* event) override;
};

}  // namespace velmira
