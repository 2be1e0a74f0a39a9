// The application object. It shows every error that escapes an event handler
// with the standard error display and lets the loop go on; it creates and owns
// the program's forms, the first of them being the main window; and it runs
// start-up so that an error escaping it is shown the same way. Qt's own texts
// (file dialogs, standard buttons) speak the user's language where Qt has a
// translation for it. The process's exit code is 0 however the program ends.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QApplication>
#include <QLocale>
#include <QString>
#include <QTranslator>

namespace velmira {

class Application : public QApplication {
    Q_OBJECT

public:
    Application(int& argc, char** argv);
    ~Application() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // Qt's own texts in the language of locale, or untranslated where Qt has
    // no translation for it; returns whether a translation was found.
    bool UseQtTranslations(const QLocale& locale);

    // Creates a form, hidden, and sets reference to it until the application
    // destroys it. A constructor that throws leaves reference as it was.
    template <typename Form>
    void CreateForm(Form*& reference)
    {
        auto form = std::make_unique<Form>();
        reference = form.get();
        Adopt(std::move(form), [&reference] { reference = nullptr; });
    }

    // Calls create_forms, shows the main window and runs the message loop until
    // it closes. An error escaping any of it is shown and ends the run. Returns 0.
    int Run(const std::function<void()>& create_forms);

    QWidget* MainForm() const { return main_form_; }

private:
    struct OwnedForm {
        std::unique_ptr<QWidget> form;
        std::function<void()> forget;
    };
    void Adopt(std::unique_ptr<QWidget> form, std::function<void()> forget);

    std::vector<OwnedForm> forms_;
    QTranslator qt_translations_;
    QWidget* main_form_ = nullptr;
};

// The program's name as the executable at path gives it: the file name without
// folder and extension, every letter after the first in lower case.
QString ApplicationTitleFor(const QString& path);
// The title of the running program, which heads every error box.
QString ApplicationTitle();

}  // namespace velmira
