// The standard error display: its texts, its box, and the errors that reach it
// from event handlers and from start-up.
#include <stdexcept>

#include <QMainWindow>
#include <QtTest>

#include "core/exception.h"
#include "tests/ui/error_box_watcher.h"
#include "tests/ui/ui_test_main.h"
#include "ui/error_display.h"
#include "ui/mfUnit.h"

using namespace velmira;

namespace {

// The three kinds of thrown value: the project's Exception, a standard library error, and a plain
// int that is no exception class at all.
enum class Raised { VelmiraException, StandardError, Integer };

// An object whose event handler does some work, then fails.
class FailingHandler : public QObject {
public:
    FailingHandler(Raised raised, QString message) : raised_(raised), message_(std::move(message)) {}
    int work_done = 0;

protected:
    // Only QEvent::User is taken: each one counts as work done and then throws the chosen value
    // out of the handler, so the test can see whether dispatch catches it; every other event goes
    // to QObject.
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User) return QObject::event(event);
        ++work_done;
        switch (raised_) {
        case Raised::VelmiraException:
            throw Exception(message_.toStdString());
        case Raised::StandardError:
            throw std::runtime_error(message_.toStdString());
        case Raised::Integer:
            throw 42;
        }
        return true;
    }

private:
    Raised raised_;
    QString message_;
};

// The constructor names the window before it throws, so the window would appear among
// other_windows if it were left visible.
class WindowThatCannotBeBuilt : public QMainWindow {
public:
    WindowThatCannotBeBuilt()
    {
        setObjectName(QStringLiteral("WindowThatCannotBeBuilt"));
        throw Exception("The window cannot be built");
    }
};

// The result of the cast is dereferenced, so these tests need the running application object to be
// an Application.
Application& App() { return *qobject_cast<Application*>(QCoreApplication::instance()); }

}  // namespace

Q_DECLARE_METATYPE(Raised)

class ErrorDisplayTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { velmira_test::QuietOffscreenNotes(); }

    void fullStop_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // The rows give the rule: a full stop is added after a final letter (Cyrillic included),
        // digit, '/' or ':', and never after other punctuation, a space, or an empty message.
        QTest::newRow("empty stays empty") << "" << "";
        QTest::newRow("letter") << "No path" << "No path.";
        QTest::newRow("digit") << "node 5" << "node 5.";
        QTest::newRow("cyrillic letter") << "Ошибка" << "Ошибка.";
        QTest::newRow("full stop") << "Done." << "Done.";
        QTest::newRow("exclamation") << "Stop!" << "Stop!";
        QTest::newRow("comma") << "and," << "and,";
        QTest::newRow("hyphen") << "1 -" << "1 -";
        QTest::newRow("parenthesis") << "(0 to 9)" << "(0 to 9)";
        QTest::newRow("space") << "trailing " << "trailing ";
        QTest::newRow("apostrophe") << "'abc'" << "'abc'";
        QTest::newRow("slash sorts after the stop") << "a/" << "a/.";
        QTest::newRow("colon sorts after the stop") << "a:" << "a:.";
    }

    void fullStop()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(WithFullStop(message), shown);
    }

    void title_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        // The title is the file name without its last extension, its first character kept as it is
        // and the rest lower-cased: "VELMIRA" becomes "Velmira", "my.Tool.exe" becomes "my.tool".
        QTest::newRow("lower case") << "/usr/bin/velmira" << "velmira";
        QTest::newRow("upper case") << "/opt/tools/VELMIRA" << "Velmira";
        QTest::newRow("extension") << "C:/Programs/Velmira.EXE" << "Velmira";
        QTest::newRow("only the last extension") << "/x/my.Tool.exe" << "my.tool";
        QTest::newRow("non-latin") << "/x/ÉCOLE" << "École";
        QTest::newRow("relative") << "velmira_ui_tests" << "velmira_ui_tests";
        QTest::newRow("none") << "" << "";
    }

    void title()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(ApplicationTitleFor(path), title);
    }

    void errorInAHandlerIsShownAndTheLoopGoesOn_data()
    {
        QTest::addColumn<Raised>("raised");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("message") << Raised::VelmiraException << "No path joins node 0 and node 8" << "No path joins node 0 and node 8.";
        QTest::newRow("message with its stop") << Raised::VelmiraException << "Refused." << "Refused.";
        QTest::newRow("empty message") << Raised::VelmiraException << "" << "";
        // The box uses plain text, so markup in a message is shown literally, with only the full
        // stop added.
        QTest::newRow("markup stays text") << Raised::VelmiraException << "'<b>1</b>' is not a valid integer value"
                                           << "'<b>1</b>' is not a valid integer value.";
        QTest::newRow("another kind of error") << Raised::StandardError << "not ours" << "not ours.";
        // A thrown value that is no exception class gets a fixed generic message.
        QTest::newRow("not an exception class") << Raised::Integer << "" << "An unknown error occurred.";
    }

    void errorInAHandlerIsShownAndTheLoopGoesOn()
    {
        QFETCH(Raised, raised);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        FailingHandler handler(raised, message);
        ErrorBoxWatcher watcher;
        QEvent event(QEvent::User);
        // The box is modal and opens inside this call; the watcher's timer fires in the box's own
        // loop, records it and closes it, so by the time sendEvent returns true, one record
        // already exists.
        QVERIFY(QCoreApplication::sendEvent(&handler, &event));
        QCOMPARE(handler.work_done, 1);
        QCOMPARE(watcher.boxes.size(), 1);
        QCOMPARE(watcher.boxes[0].text, shown);
        QCOMPARE(watcher.boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(watcher.boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(watcher.boxes[0].format, Qt::PlainText);
        // The title is derived from the test executable's name.
        QCOMPARE(watcher.boxes[0].title, "velmira_ui_error_display_test");

        // The program goes on: the next event is handled again.
        QCoreApplication::sendEvent(&handler, &event);
        QCOMPARE(handler.work_done, 2);
        QCOMPARE(watcher.boxes.size(), 2);
    }

    void startUpFailureShowsOneBoxAndNoWindow()
    {
        WindowThatCannotBeBuilt* window = nullptr;
        ErrorBoxWatcher watcher;
        // Start-up fails inside the window's constructor: Run still returns 0 after one box, with
        // no other window visible, the out pointer left null and no main form set.
        const int code = App().Run([&] { App().CreateForm(window); });
        QCOMPARE(code, 0);
        QCOMPARE(watcher.boxes.size(), 1);
        QCOMPARE(watcher.boxes[0].text, "The window cannot be built.");
        QCOMPARE(watcher.boxes[0].other_windows, QStringList());
        QCOMPARE(window, nullptr);
        QCOMPARE(App().MainForm(), nullptr);
    }

    // Started last: the application keeps the window it created until the end.
    void failureAfterTheMainWindowKeepsItHidden()
    {
        ErrorBoxWatcher watcher;
        const int code = App().Run([] {
            App().CreateForm(Form1);
            // A non-Exception error thrown after the main window exists is still shown, its
            // message given a full stop.
            throw std::logic_error("not an Exception");
        });
        QCOMPARE(code, 0);
        QCOMPARE(watcher.boxes.size(), 1);
        QCOMPARE(watcher.boxes[0].text, "not an Exception.");
        QCOMPARE(watcher.boxes[0].other_windows, QStringList());
        QVERIFY(Form1 != nullptr);
        QCOMPARE(App().MainForm(), Form1);
        // The window stays the main form but is never shown.
        QVERIFY(!Form1->isVisible());
    }
};

VELMIRA_UI_TEST_MAIN(ErrorDisplayTest)
#include "error_display_test.moc"
