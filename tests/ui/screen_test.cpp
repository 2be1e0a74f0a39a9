// The window on a real X display: after a run, the chart shows its background,
// the aqua bars and the yellow line as pixels on the screen. Run with
// "--screenshot FILE [--splitter HEIGHT]" it saves the window after a run with
// a fixed seed instead, the network panel HEIGHT pixels high if given; with
// "--grab FILE [WxH]" it saves the screen (or its top left corner of that
// size), whatever program shows on it.
#include <QAction>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QSplitter>
#include <QtTest>

#include "tests/ui/window_driver.h"
#include "ui/application.h"

using namespace velmira;
using namespace velmira_test;

namespace {

constexpr uint32_t kSeed = 1;

QImage ShowAndRun(TForm1& form, int network_height)
{
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return QImage();
    if (network_height > 0) {
        const int total = Splitter(form)->height() - Splitter(form)->handleWidth();
        Splitter(form)->setSizes({total - network_height, network_height});
    }
    SeedWindow(form, kSeed);
    QTest::mouseClick(Button(form, "btnModeling"), Qt::LeftButton);
    QTest::qWait(300);  // let the X server receive the new frame
    return form.screen()->grabWindow(form.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

int CountColour(const QImage& image, QRect area, QRgb colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++count;
    return count;
}

}  // namespace

class ScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "needs an X display"); }

    void runPaintsBackgroundBarsAndLine()
    {
        TForm1 form;
        const QImage image = ShowAndRun(form, 0);
        QVERIFY(!image.isNull());
        const QRect chart(Chart(form)->mapTo(&form, QPoint(0, 0)), Chart(form)->size());
        const int area = chart.width() * chart.height();
        // The background shows around and through the plot; the bars fill a
        // good part of it; the line is thin but long.
        QVERIFY(CountColour(image, chart, qRgb(128, 128, 192)) > area / 5);
        QVERIFY(CountColour(image, chart, qRgb(0, 255, 255)) > area / 10);
        QVERIFY(CountColour(image, chart, qRgb(255, 255, 0)) > 200);
        // Nothing of the chart leaks outside its area: the parameter panel has none of it.
        const QRect panel(Panel(form, "GroupBox1")->mapTo(&form, QPoint(0, 0)), Panel(form, "GroupBox1")->size());
        QCOMPARE(CountColour(image, panel, qRgb(0, 255, 255)), 0);
    }

    // Under a window manager the window's frame, not only its client area,
    // stands centred on the desktop when the window first shows.
    // The window's shortcuts work while a field has the focus, though on X a
    // line edit takes Ctrl+E for its own end-of-line key.
    void shortcutsWorkFromEveryField()
    {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QAction* exact = form.findChild<QAction*>("ExactReliability");
        QVERIFY(exact);
        for (const char* name : {"edit_ntests", "edit_frtie", "edit_repair_speed", "edit_jstart"}) {
            QLineEdit* field = Field(form, name);
            field->setFocus();
            QTRY_VERIFY(field->hasFocus());
            field->setCursorPosition(0);
            const bool before = exact->isChecked();
            QTest::keyClick(field, Qt::Key_E, Qt::ControlModifier);
            QVERIFY2(exact->isChecked() != before, name);
            QCOMPARE(field->cursorPosition(), 0);  // the field did not take the key
        }
        // Keys no action has stay the field's: Ctrl+A still selects all.
        QLineEdit* field = Field(form, "edit_ntests");
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(field->selectedText(), field->text());
    }

    void frameIsCentredUnderAWindowManager()
    {
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty()) QSKIP("needs the openbox window manager");
        QProcess manager;
        manager.start(openbox, {});
        QVERIFY(manager.waitForStarted());
        QTest::qWait(1500);  // until it manages the screen
        {
            TForm1 form;
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QTRY_VERIFY(form.frameGeometry().height() > form.height());  // framed
            const QPoint centre = form.screen()->availableGeometry().center();
            QTRY_VERIFY2((form.frameGeometry().center() - centre).manhattanLength() <= 2,
                         qPrintable(QString("frame %1,%2 %3 x %4, centre of the desktop %5,%6")
                                        .arg(form.frameGeometry().left()).arg(form.frameGeometry().top())
                                        .arg(form.frameGeometry().width()).arg(form.frameGeometry().height())
                                        .arg(centre.x()).arg(centre.y())));
        }
        manager.terminate();
        manager.waitForFinished();
    }
};

int main(int argc, char* argv[])
{
    Application application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // "--grab FILE": the whole screen as it is, for looking at another program's windows.
    const int grab = static_cast<int>(arguments.indexOf(QStringLiteral("--grab")));
    if (grab > 0 && grab + 1 < arguments.size()) {
        // "WxH" after the file: only the screen's top left corner of that size.
        const QStringList size = grab + 2 < arguments.size() ? arguments[grab + 2].split('x') : QStringList();
        const int width = size.size() == 2 ? size[0].toInt() : -1, height = size.size() == 2 ? size[1].toInt() : -1;
        return QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, width, height).save(arguments[grab + 1]) ? 0 : 1;
    }
    const int save = static_cast<int>(arguments.indexOf(QStringLiteral("--screenshot")));
    if (save > 0 && save + 1 < arguments.size()) {
        const int splitter = static_cast<int>(arguments.indexOf(QStringLiteral("--splitter")));
        const int height = splitter > 0 && splitter + 1 < arguments.size() ? arguments[splitter + 1].toInt() : 0;
        TForm1 form;
        const QImage image = ShowAndRun(form, height);
        return !image.isNull() && image.save(arguments[save + 1]) ? 0 : 1;
    }
    ScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "screen_test.moc"
