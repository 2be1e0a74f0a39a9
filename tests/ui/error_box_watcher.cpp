/*
 * Polls every 5 ms for a visible modal QMessageBox, records its title, text, icon, buttons, text
 * format and the object names of the other visible top-level windows in boxes, then presses OK, or
 * rejects a box that has no OK button.
 */
#include "tests/ui/error_box_watcher.h"

#include <QAbstractButton>
#include <QApplication>

using namespace velmira;

ErrorBoxWatcher::ErrorBoxWatcher()
{
    connect(&timer_, &QTimer::timeout, this, &ErrorBoxWatcher::Poll);
    timer_.start(5);
}

void ErrorBoxWatcher::Poll()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    ShownBox shown{box->windowTitle(), box->text(), box->icon(), box->standardButtons(), box->textFormat(), {}};
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window != box && window->isVisible()) shown.other_windows << window->objectName();
    boxes.append(shown);
    if (QAbstractButton* ok = box->button(QMessageBox::Ok))
        ok->click();
    else
        box->reject();
}
