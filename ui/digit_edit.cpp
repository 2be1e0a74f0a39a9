#include "ui/digit_edit.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

namespace velmira {

DigitEdit::DigitEdit(QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(1);
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]?")), this));
}

void DigitEdit::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // The new digit goes in as a replacement of the whole field, through the
    // line edit's own typing, so that undo and the validator see it as usual.
    if (!command && text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9')) selectAll();
    QLineEdit::keyPressEvent(event);
}

}  // namespace velmira
