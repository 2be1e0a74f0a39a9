/*
 * Keeps a control filling its parent's rectangle less an inset, as the parent resizes. The aligner
 * is a child of the control, so it lives and dies with it, and it watches the parent's resize
 * events.
 */
#include "ui/client_align.h"

#include <QEvent>
#include <QWidget>

namespace velmira {

namespace {

class ClientAligner : public QObject {
public:
    ClientAligner(QWidget* control, QMargins inset) : QObject(control), control_(control), inset_(inset)
    {
        // The control must already have a parent widget.
        control->parentWidget()->installEventFilter(this);
        Fit();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) Fit();
        // Events pass on, so the parent still handles its own resize.
        return QObject::eventFilter(watched, event);
    }

private:
    void Fit() { control_->setGeometry(control_->parentWidget()->rect().marginsRemoved(inset_)); }

    QWidget* control_;
    QMargins inset_;
};

}  // namespace

void AlignClient(QWidget* control, QMargins inset) { new ClientAligner(control, inset); }

}  // namespace velmira
