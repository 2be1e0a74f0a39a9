// Watches for the standard error display while a test drives the program:
// every message box that comes up modally is recorded (title, icon, text,
// buttons and the other windows on screen at that moment) and closed with OK.
#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>

namespace velmira {

struct ShownBox {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    Qt::TextFormat format;
    QStringList other_windows;  // object names of the other visible top-level windows
};

class ErrorBoxWatcher : public QObject {
    Q_OBJECT

public:
    ErrorBoxWatcher();
    QList<ShownBox> boxes;

private:
    void Poll();
    QTimer timer_;
};

}  // namespace velmira
