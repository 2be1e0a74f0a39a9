/*
 * Wraps QApplication so that errors escaping event handlers or start-up are shown by
 * ShowCurrentException instead of ending the process. Forms handed over through CreateForm are
 * owned in creation order, the first becoming the main window, and destroyed in reverse while each
 * caller's pointer is cleared.
 */
#include "ui/application.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QWidget>

#include "ui/error_display.h"

namespace velmira {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) { UseQtTranslations(QLocale::system()); }

bool Application::UseQtTranslations(const QLocale& locale)
{
    // Removed first, so that when loading fails no translator stays installed.
    removeTranslator(&qt_translations_);
    if (!qt_translations_.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    installTranslator(&qt_translations_);
    return true;
}

Application::~Application()
{
    // The last created goes first and the main window last; each pointer is cleared before its
    // form is destroyed, and all of this before QApplication's own destructor runs.
    while (!forms_.empty()) {
        forms_.back().forget();
        forms_.pop_back();
    }
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentException();
    }
    return true;  // the error was the handler's answer to the event
}

int Application::Run(const std::function<void()>& create_forms)
{
    try {
        create_forms();
        // With no form created there is nothing to show and no loop runs.
        if (main_form_) {
            main_form_->show();
            exec();
        }
    } catch (...) {
        ShowCurrentException();
    }
    return 0;
}

void Application::Adopt(std::unique_ptr<QWidget> form, std::function<void()> forget)
{
    if (!main_form_) main_form_ = form.get();
    forms_.push_back({std::move(form), std::move(forget)});
}

QString ApplicationTitleFor(const QString& path)
{
    const QString name = QFileInfo(path).completeBaseName();
    // "/opt/MYTOOL.x86.exe" gives "Mytool.x86", since completeBaseName drops only the last suffix.
    return name.left(1) + name.mid(1).toLower();
}

QString ApplicationTitle()
{
    // Empty before the application object exists.
    return QCoreApplication::instance() ? ApplicationTitleFor(QCoreApplication::applicationFilePath()) : QString();
}

}  // namespace velmira
