// The program's life as a user sees it: start-up shows the main window with
// the About dialog hidden, F1 opens the dialog and "ОК" closes it, Alt+X ends
// the program with exit code 0.
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "ui/abfUnit.h"
#include "ui/mfUnit.h"
#include "ui/startup.h"
#include "tests/ui/ui_test_main.h"

using namespace velmira;

namespace {

// Holds what the About dialog showed while it was open. The checks run after RunVelmira returns,
// when the dialog is already closed, so the values are gathered during the run and compared
// afterwards.
struct AboutSeen {
    bool modal = false;
    QString title;
    QRect geometry;
    bool fixed_size = false;
    bool without_minimise_or_maximise = false;
    QString ok_text;
    bool ok_has_focus = false;
    QString credit;
};

// Runs from a timer while F1's modal dialog spins its own event loop. It reads the dialog's state,
// then clicks the OK button, which ends that loop so the pending keyClick can return.
AboutSeen LookAtAboutAndClose()
{
    AboutSeen seen;
    // Modal counts only if the dialog is both the active modal widget and visible; either alone
    // could be a leftover from an earlier showing.
    seen.modal = QApplication::activeModalWidget() == form_about && form_about->isVisible();
    seen.title = form_about->windowTitle();
    seen.geometry = QRect(form_about->pos(), form_about->size());
    // Equal minimum and maximum sizes mean the user cannot resize the dialog.
    seen.fixed_size = form_about->minimumSize() == form_about->maximumSize();
    const Qt::WindowFlags flags = form_about->windowFlags();
    seen.without_minimise_or_maximise = !(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    seen.ok_text = form_about->btn_ok->text();
    seen.ok_has_focus = QApplication::focusWidget() == form_about->btn_ok;
    seen.credit = form_about->StaticText1->text() + form_about->StaticText2->text();
    // The click comes last because afterwards the dialog is hidden and focus moves, so no later
    // read would see the open dialog.
    QTest::mouseClick(form_about->btn_ok, Qt::LeftButton);
    return seen;
}

}  // namespace

class StartUpTest : public QObject {
    Q_OBJECT

private slots:
    // Must run here, after the test library has installed its own message handler, so the filter
    // wraps that handler rather than being replaced by it.
    void initTestCase() { velmira_test::QuietOffscreenNotes(); }

    // In a Russian locale Qt's own file dialogs and buttons speak Russian, as
    // the window does; where Qt has no translation its texts stay English.
    void qtDialogsSpeakTheUsersLanguage()
    {
        auto* application = qobject_cast<Application*>(QCoreApplication::instance());
        // Returns true when Qt's translations for the locale were loaded. With the C locale it
        // returns false, and buttons created afterwards go back to English.
        QVERIFY(application->UseQtTranslations(QLocale(QLocale::Russian, QLocale::Russia)));
        QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Save);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), "Отмена");
        QCOMPARE(buttons.button(QDialogButtonBox::Save)->text(), "Сохранить");
        QFileDialog dialog;
        // Only the non-native dialog builds Qt widgets, so only then can the label be found by its
        // object name.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        const auto* name = dialog.findChild<QLabel*>("fileNameLabel");
        QVERIFY(name);
        QCOMPARE(name->text(), "&Имя файла:");

        QVERIFY(!application->UseQtTranslations(QLocale::c()));
        QDialogButtonBox english(QDialogButtonBox::Cancel);
        QCOMPARE(english.button(QDialogButtonBox::Cancel)->text(), "Cancel");
    }

    void programRunsUntilAltX()
    {
        bool main_shown = false;
        bool about_hidden = false;
        QList<AboutSeen> about;
        QList<bool> about_closed;
        bool still_open_after_alt_x = true;

        // Fires once RunVelmira's event loop is running. Any step that fails calls exit, so the
        // run still ends and the checks below report which flag is wrong.
        QTimer::singleShot(0, [&] {
            main_shown = Form1 && Form1->isVisible();
            about_hidden = form_about && !form_about->isVisible();
            if (!main_shown || !about_hidden) return QApplication::exit();
            Form1->activateWindow();
            if (!QTest::qWaitForWindowActive(Form1)) return QApplication::exit();
            // Two rounds show that the dialog opens again after it has been closed.
            for (int i = 0; i < 2; ++i) {
                // The timer must be set before keyClick, because keyClick blocks inside the
                // dialog's modal loop until the dialog closes.
                QTimer::singleShot(20, [&] { about << LookAtAboutAndClose(); });
                QTest::keyClick(Form1, Qt::Key_F1);  // returns when the dialog has closed
                about_closed << !form_about->isVisible();
                // Form1 must be active again so that the next key reaches it rather than a closing
                // dialog.
                if (!QTest::qWaitForWindowActive(Form1)) return QApplication::exit();
            }
            QTest::keyClick(Form1, Qt::Key_X, Qt::AltModifier);
            still_open_after_alt_x = Form1->isVisible();
        });
        // Should the window not close, the test must still end.
        QTimer::singleShot(20000, [] { QApplication::exit(); });

        // Returns the application's exit code. Alt+X is expected to end the program with 0.
        const int code = RunVelmira(*qobject_cast<Application*>(QCoreApplication::instance()));

        QCOMPARE(code, 0);
        QVERIFY(main_shown);
        QVERIFY(about_hidden);
        QCOMPARE(about.size(), 2);
        QCOMPARE(about_closed, QList<bool>({true, true}));
        for (const AboutSeen& seen : about) {
            QVERIFY(seen.modal);
            QCOMPARE(seen.title, "О программе");
            // Position and size are compared together: x 247, y 192, width 294, height 89.
            QCOMPARE(seen.geometry, QRect(247, 192, 294, 89));
            QVERIFY(seen.fixed_size);
            QVERIFY(seen.without_minimise_or_maximise);
            QCOMPARE(seen.ok_text, QString::fromUtf16(u"\u041E\u041A"));  // Cyrillic, not Latin "OK"
            QVERIFY(seen.ok_has_focus);
            QVERIFY(!seen.credit.isEmpty());
        }
        // The flag starts as true, so an early bail-out above also fails this check.
        QVERIFY(!still_open_after_alt_x);
    }
};

// Builds main, which creates the program's Application and points settings at a temporary folder
// before the tests run.
VELMIRA_UI_TEST_MAIN(StartUpTest)
#include "startup_test.moc"
