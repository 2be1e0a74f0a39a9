// Proves that the thread sanitizer sees the window code. Every race a window
// test could find has a slot or an event handler of ours on one side, with
// Qt's meta-call and event delivery under it, so a suppression matching a
// frame that Qt puts on every such stack would hide them all. This program
// runs like a window test, inside the program's Application with a window
// shown: a std::thread of ours writes a value, and the window's button calls
// a slot that writes the same value, nothing ordering the two writes. With
// the thread sanitizer CTest passes it only when, reading the suite's
// suppressions, it reports that race between that thread and that slot, and
// no other (tests/ui/CMakeLists.txt).
#include <thread>

#include <QPushButton>
#include <QWidget>
#include <QtTest>

#include "tests/ui/ui_test_main.h"

class RaceProbe : public QObject {
    Q_OBJECT

public:
    int slot_calls = 0;  // the window's thread alone reads and writes it

public slots:
    // Both kept out of line, so that their names are frames of the report's
    // stacks in a build without debug information.
    [[gnu::noinline]] void WriteInTheSlot()
    {
        ++slot_calls;
        written_ = 2;
    }

private:
    [[gnu::noinline]] void WriteOnTheThread() { written_ = 1; }

    int written_ = 0;  // the value the two race for

private slots:
    void initTestCase() { velmira_test::QuietOffscreenNotes(); }

    void aThreadAndASlotWriteOneValue()
    {
        QWidget window;
        window.resize(200, 80);
        auto* button = new QPushButton(QStringLiteral("Write"), &window);
        connect(button, &QPushButton::clicked, this, &RaceProbe::WriteInTheSlot);
        velmira_test::ShowActive(window);

        std::thread writer([this] { WriteOnTheThread(); });
        QTest::mouseClick(button, Qt::LeftButton);
        writer.join();

        QCOMPARE(slot_calls, 1);
        QVERIFY(written_ == 1 || written_ == 2);
    }
};

VELMIRA_UI_TEST_MAIN(RaceProbe)

#include "race_probe_test.moc"
