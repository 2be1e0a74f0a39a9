// Proves that the leak check sees the window code. Every leak a window test
// could find happens in a slot or an event handler, with Qt's meta-call and
// event delivery on the stack, so a suppression matching a frame that Qt puts
// on every such stack would hide them all. This program runs like a window
// test, inside the program's Application with a window shown, and its button
// calls a slot that forgets one record of ours on purpose. Under the
// sanitizers CTest passes it only when LeakSanitizer, reading the suite's
// suppressions, reports that record from that slot and no other memory
// (tests/ui/CMakeLists.txt).
#include <array>
#include <cstdint>

#include <QPushButton>
#include <QWidget>
#include <QtTest>

#include "tests/ui/ui_test_main.h"

namespace {

// What the slot forgets: 64 bytes, the size the expected report names.
struct ForgottenRecord {
    std::array<std::int64_t, 8> values;
};
static_assert(sizeof(ForgottenRecord) == 64, "the expected leak report names 64 bytes");

// Each record passes through here and is cleared again at once: stores the
// optimiser must keep, so the allocation stays in the program, and no pointer
// to the record is left behind for the leak check to find.
ForgottenRecord* volatile last_record = nullptr;

}  // namespace

class LeakProbe : public QObject {
    Q_OBJECT

public:
    int records_forgotten = 0;

public slots:
    // Kept out of line so that its name is a frame of the allocation's stack
    // in a build without debug information.
    [[gnu::noinline]] void ForgetOneRecord()
    {
        auto* record = new ForgottenRecord{};
        record->values.fill(++records_forgotten);
        last_record = record;
        last_record = nullptr;
    }

private slots:
    void initTestCase() { velmira_test::QuietOffscreenNotes(); }

    void clickingTheButtonForgetsOneRecord()
    {
        QWidget window;
        window.resize(200, 80);
        auto* button = new QPushButton(QStringLiteral("Forget"), &window);
        connect(button, &QPushButton::clicked, this, &LeakProbe::ForgetOneRecord);
        velmira_test::ShowActive(window);

        QTest::mouseClick(button, Qt::LeftButton);

        QCOMPARE(records_forgotten, 1);
        QVERIFY(last_record == nullptr);
    }
};

VELMIRA_UI_TEST_MAIN(LeakProbe)

#include "leak_probe_test.moc"
