/*
 * Turns the exception being handled into a message and shows it in a modal critical box over the
 * active window; ShowCurrentException chains the two, adding a full stop.
 */
#include "ui/error_display.h"

#include <exception>

#include <QApplication>
#include <QMessageBox>

#include "core/exception.h"
#include "ui/application.h"

namespace velmira {

QString WithFullStop(const QString& message)
{
    if (message.isEmpty() || message.back() <= QLatin1Char('.')) return message;
    return message + QLatin1Char('.');
}

QString CurrentErrorMessage()
{
    try {
        // A bare rethrow lets the catch clauses sort the current exception; called outside a catch
        // block it ends in std::terminate.
        throw;
    } catch (const std::exception& error) {
        return QString::fromStdString(error.what());
    } catch (...) {
        return QStringLiteral("An unknown error occurred");
    }
}

void ShowErrorBox(const QString& message)
{
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(), message, QMessageBox::Ok, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.setTextFormat(Qt::PlainText);  // a message may quote whatever the user typed
    box.exec();
}

void ShowCurrentException() { ShowErrorBox(WithFullStop(CurrentErrorMessage())); }

}  // namespace velmira
