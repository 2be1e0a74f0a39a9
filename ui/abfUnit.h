// The About dialog: a credit line and an "ОК" button. Created once at start-up
// and shown modally from the main window's menu as often as the user asks; it
// changes nothing.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace velmira {

class Tform_about : public QDialog {
    Q_OBJECT

public:
    explicit Tform_about(QWidget* parent = nullptr);

    QPushButton* btn_ok;
    QLabel* StaticText1;
    QLabel* StaticText2;
    QLabel* VersionText;  // the program's version, beside the credit line

public slots:
    void btn_okClick();
};

// The one About dialog, set while it exists.
extern Tform_about* form_about;

}  // namespace velmira
