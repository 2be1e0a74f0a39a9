// A field for one decimal digit: it holds a single digit 0 to 9 or nothing and
// refuses every other character. A digit typed anywhere in the field replaces
// the one there, as in a one-place masked field.
#pragma once

#include <QLineEdit>

namespace velmira {

class DigitEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit DigitEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace velmira
