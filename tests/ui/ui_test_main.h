// The entry point of a window test: the tests run inside the program's own
// Application, so that errors escaping a handler reach the standard error
// display exactly as they do in the program.
#pragma once

#include <QTemporaryDir>
#include <QtTest>

#include "ui/application.h"

namespace velmira_test {

// Shows a window and waits until it is the active one, as a user's window is.
inline void ShowActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) qWarning("the window did not become active");
}

// The offscreen platform cannot pass size hints to a window manager it does
// not have, and says so for every window; the note is noise here.
// Call from initTestCase, after the test library has installed its handler.
inline void QuietOffscreenNotes()
{
    static QtMessageHandler next = nullptr;
    next = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (message.contains(QLatin1String("does not support propagateSizeHints"))) return;
        if (next) next(type, context, message);
    });
}

}  // namespace velmira_test

// Settings (the recent files) go to a folder of the test's own, never the user's.
#define VELMIRA_UI_TEST_MAIN(TestClass)                                   \
    int main(int argc, char* argv[])                                      \
    {                                                                     \
        QTemporaryDir settings;                                           \
        qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());       \
        velmira::Application application(argc, argv);                            \
        TestClass test;                                                   \
        QTEST_SET_MAIN_SOURCE_PATH                                        \
        return QTest::qExec(&test, argc, argv);                           \
    }
